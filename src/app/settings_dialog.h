#pragma once

#include "reports/settings.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

namespace app {

// "评估设置": the pass, excellence and low-score lines and the three weights, each a whole
// percentage in a box of its own, with "确定", "取消" and "恢复默认". "确定" hands the typed texts
// to `accept`, which stores them and returns true, or shows what is wrong and returns false (the
// dialog then stays open); "恢复默认" puts the defaults into the boxes, storing nothing.
class SettingsDialog final : public QDialog {
public:
    using Accept = std::function<bool(const std::array<std::string, 6>& texts)>;
    SettingsDialog(const reports::EvaluationSettings& current, Accept accept, QWidget* parent = nullptr);

    // The boxes, in the order of reports::percentageFields().
    const std::array<QLineEdit*, 6>& boxes() const { return m_boxes; }

private:
    void show(const reports::EvaluationSettings& settings);
    std::array<QLineEdit*, 6> m_boxes{};
    Accept m_accept;
};

} // namespace app
