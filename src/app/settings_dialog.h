#pragma once

#include "reports/settings.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace app {

// "评估设置": how absent students are counted (three choices under "缺考"), then the pass,
// excellence and low-score lines and the three weights, each a whole percentage in a box of its
// own, then the analysis workbook's rank cut-offs ("10,20,50,100,200,500"), with "确定", "取消" and
// "恢复默认". "确定" hands the chosen absence rule and the typed texts to `accept`, which stores them and returns true,
// or shows what is wrong and returns false (the dialog then stays open); "恢复默认" puts the defaults into the dialog,
// storing nothing.
class SettingsDialog final : public QDialog {
public:
    using Accept = std::function<bool(reports::AbsenceRule absence, const std::array<std::string, 6>& texts,
                                      const std::string& rankCutoffs)>;
    SettingsDialog(const reports::EvaluationSettings& current, Accept accept, QWidget* parent = nullptr);

    // The boxes, in the order of reports::percentageFields().
    const std::array<QLineEdit*, 6>& boxes() const { return m_boxes; }
    QLineEdit* rankCutoffsBox() const { return m_rankCutoffs; }

private:
    void show(const reports::EvaluationSettings& settings);
    reports::AbsenceRule chosenAbsence() const;
    std::array<QRadioButton*, 3> m_absence{}; // in the order of kAbsenceRules
    std::array<QLineEdit*, 6> m_boxes{};
    QLineEdit* m_rankCutoffs = nullptr;
    Accept m_accept;
};

} // namespace app
