/*
 * Builds the evaluation-settings dialog: three radio buttons for the absence rule, six digit-only
 * boxes for the percentages, a rank cut-offs box and the "确定", "取消" and "恢复默认" buttons. The
 * constructor fills every widget through show(), which "恢复默认" also calls with a
 * default-constructed EvaluationSettings. "确定" gathers the checked rule and the raw box texts and
 * hands them to the accept callback, and the dialog closes only when that callback returns true.
 * "取消" rejects without calling the callback, so nothing is stored.
 */
#include "settings_dialog.h"

#include "qt_text.h"

#include "about/appearance.h"
#include "common/messages.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace app {

namespace {

// The boxes' object names, in the order of reports::percentageFields().
constexpr std::array<const char*, 6> kBoxNames{"PassEdit",          "ExcellentEdit",  "LowEdit",
                                               "AverageWeightEdit", "PassWeightEdit", "ExcellentWeightEdit"};

// The absence choices in the dialog's order, with their texts and object names.
struct AbsenceChoice {
    reports::AbsenceRule rule;
    const char* text;
    const char* name;
};
// Index i here matches m_absence[i], and both chosenAbsence() and show() rely on that pairing, so
// reordering this table reorders the radio buttons and their meaning together.
constexpr std::array<AbsenceChoice, 3> kAbsenceRules{{
    {reports::AbsenceRule::Refuse, messages::kAbsenceRefuse, "AbsenceRefuseRadio"},
    {reports::AbsenceRule::Exclude, messages::kAbsenceExclude, "AbsenceExcludeRadio"},
    {reports::AbsenceRule::Zero, messages::kAbsenceZero, "AbsenceZeroRadio"},
}};

// The object name is how callers find the button; the screenshot tool, for one, looks up
// "CancelBtn" by name.
QPushButton* actionButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(toQString(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(75, 25);
    return button;
}

} // namespace

SettingsDialog::SettingsDialog(const reports::EvaluationSettings& current, Accept accept, QWidget* parent)
    : QDialog(parent), m_accept(std::move(accept)) {
    // The screenshot tool identifies the open modal dialog by this object name.
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(toQString(messages::kSettingsCaption));
    setFont(about::windowFont());
    auto* absenceBox = new QGroupBox(toQString(messages::kAbsenceLabel), this);
    absenceBox->setObjectName(QStringLiteral("AbsenceGroup"));
    auto* absenceLayout = new QVBoxLayout(absenceBox);
    // The button group makes the three radio buttons mutually exclusive, so at most one rule is
    // checked at a time.
    auto* absenceButtons = new QButtonGroup(this);
    for (std::size_t i = 0; i < kAbsenceRules.size(); ++i) {
        auto* button = new QRadioButton(toQString(kAbsenceRules[i].text), absenceBox);
        button->setObjectName(QString::fromLatin1(kAbsenceRules[i].name));
        absenceButtons->addButton(button);
        absenceLayout->addWidget(button);
        m_absence[i] = button;
    }
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Up to three digits: a typed 150 is refused by name on "确定", not silently cut.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    // All six boxes share the one validator, which is owned by the dialog; kBoxNames and
    // percentageFields() are indexed by the same i.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(kBoxNames[i]));
        box->setValidator(digits);
        box->setFixedWidth(60);
        form->addRow(toQString(reports::percentageFields()[i]) + QStringLiteral("："), box);
        m_boxes[i] = box;
    }
    m_rankCutoffs = new QLineEdit(this);
    m_rankCutoffs->setObjectName(QStringLiteral("RankCutoffsEdit"));
    m_rankCutoffs->setFixedWidth(160);
    form->addRow(toQString(messages::kRankCutoffsField) + QStringLiteral("："), m_rankCutoffs);
    auto* ok = actionButton("OkBtn", messages::kOkAction, this);
    auto* cancel = actionButton("CancelBtn", messages::kCancelAction, this);
    auto* defaults = actionButton("DefaultsBtn", messages::kRestoreDefaults, this);
    // As the default button, "确定" is pressed by Return in any box of the dialog.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(defaults);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(absenceBox);
    layout->addSpacing(4);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // A fixed size constraint sizes the dialog to its contents and stops the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The texts are passed unparsed, and checking them is the callback's job; when it returns
    // false the dialog stays open with the typed texts intact.
    connect(ok, &QPushButton::clicked, this, [this] {
        std::array<std::string, 6> texts;
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            texts[i] = m_boxes[i]->text().toStdString();
        }
        if (m_accept(chosenAbsence(), texts, m_rankCutoffs->text().toStdString())) {
            QDialog::accept();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the widgets are refilled here; the defaults are stored only if "确定" is pressed
    // afterwards.
    connect(defaults, &QPushButton::clicked, this, [this] { show(reports::EvaluationSettings{}); });
    show(current);
}

// Returns the rule of the first checked button, or Refuse when no button is checked.
reports::AbsenceRule SettingsDialog::chosenAbsence() const {
    for (std::size_t i = 0; i < kAbsenceRules.size(); ++i) {
        if (m_absence[i]->isChecked()) {
            return kAbsenceRules[i].rule;
        }
    }
    return reports::AbsenceRule::Refuse;
}

// Copies settings into the widgets without making the dialog visible; each radio button is checked
// only if its rule equals settings.absence.
void SettingsDialog::show(const reports::EvaluationSettings& settings) {
    for (std::size_t i = 0; i < kAbsenceRules.size(); ++i) {
        m_absence[i]->setChecked(kAbsenceRules[i].rule == settings.absence);
    }
    // percentages() yields the six values in the boxes' order, each written as a plain integer.
    const std::array<int, 6> values = reports::percentages(settings);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setText(QString::number(values[i]));
    }
    m_rankCutoffs->setText(toQString(reports::rankCutoffsText(settings.rankCutoffs)));
}

} // namespace app
