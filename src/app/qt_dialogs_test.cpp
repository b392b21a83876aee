/*
 * Tests the Qt dialogs on real widgets: each BoxKind's caption, icon, text and button order, the
 * conversion of pipe-separated filters into Qt name filters, and how the save dialog adds
 * extensions and asks before replacing a file. The save tests use Qt's own widget dialog instead
 * of the platform one, so the type box and the replace question can be driven from code.
 * acceptAnswering answers that question through a zero-delay timer. The last test checks that
 * ScriptedDialogs records each call and answers only from its queues.
 */
#include "qt_dialogs.h"

#include "scripted_dialogs.h"

#include "common/messages.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace app {
namespace {

// The expected text differs from the given one only for GeneralError, which gains a final period
// and takes the application title as its caption.
TEST(QtDialogs, EachKindHasItsCaptionIconAndButtons) {
    const struct {
        BoxKind kind;
        const char* caption;
        QMessageBox::Icon icon;
        std::vector<const char*> buttons;
        const char* text;
    } cases[] = {
        {BoxKind::Warning, "警告", QMessageBox::Warning, {"确定"}, "请输入'编号'！"},
        {BoxKind::Information, "信息", QMessageBox::Information, {"确定"}, "请输入'编号'！"},
        {BoxKind::ImportCheck, "导入检查", QMessageBox::Warning, {"确定"}, "请输入'编号'！"},
        {BoxKind::Confirmation, "确认", QMessageBox::Question, {"确定"}, "请输入'编号'！"},
        {BoxKind::Question, "确认", QMessageBox::Question, {"是[&Y]", "否[&N]"}, "请输入'编号'！"},
        {BoxKind::Error, "错误", QMessageBox::Critical, {"确定"}, "请输入'编号'！"},
        {BoxKind::GeneralError, "睿衡达成绩评估系统", QMessageBox::Critical, {"确定"}, "请输入'编号'！."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto box = makeMessageBox(c.kind, "请输入'编号'！", nullptr);
        EXPECT_EQ(box->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text().toStdString(), c.text);
        const QList<QAbstractButton*> buttons = box->buttons();
        ASSERT_EQ(buttons.size(), static_cast<qsizetype>(c.buttons.size()));
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(buttons[static_cast<qsizetype>(i)]->text().toStdString(), c.buttons[i]);
        }
        // With one button, the default and escape buttons are the same OK button; for Question
        // they are Yes and No.
        EXPECT_EQ(box->defaultButton(), buttons.front());
        EXPECT_EQ(box->escapeButton(), buttons.back());
    }
}

TEST(QtDialogs, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(qtFileFilter(messages::kOpenScoresFilter),
              QStringLiteral("成绩工作簿(*.xls *.xlsx *.xlsm *.csv);;Excel 97-2003 工作簿(*.xls);;"
                             "Excel 工作簿(*.xlsx *.xlsm);;CSV 文件(*.csv)"));
    // The first pair shows the space added before a built tail and semicolons turned into spaces;
    // the second keeps a description that already ends with its patterns.
    EXPECT_EQ(qtFileFilter("文本|*.txt;*.csv|所有文件(*.*)|*.*"), QStringLiteral("文本 (*.txt *.csv);;所有文件(*.*)"));
}

// Accepts the save dialog as if its OK button were clicked, answering the replace question (if one is
// asked) with `replace`; returns whether a question was asked.
// A UTF-8 path as Qt's dialogs give it: with / between the names on every system.
QString qtPath(const std::string& path) {
    // On Windows, backslashes in the temporary directory's paths become slashes, so they compare
    // equal to the dialog's selectedFiles.
    return QDir::fromNativeSeparators(QString::fromStdString(path));
}

// The zero timer fires only when an event loop turns. QFileDialog::accept runs the replace
// question's own loop, so the lambda finds that box as the active modal widget. With no question,
// accept returns first and asked stays false.
bool acceptAnswering(QFileDialog& dialog, bool replace) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept, which checks the name
    return asked;
}

TEST(QtDialogs, ReplacingAnExistingReportIsAskedWithOrWithoutTheExtension) {
    const testing_support::TempDir dir;
    testing_support::writeFile(dir.file("初二班级评估表.xls"), "older report");
    // Both offered names reach the same existing file, because the default suffix completes the
    // bare name before the existence check.
    for (const char* offered : {"初二班级评估表", "初二班级评估表.xls"}) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(offered) + (replace ? ", replaced" : ", kept"));
            const auto dialog = makeSaveDialog(messages::kSaveReportFilter, dir.file(offered), nullptr);
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->open();
            EXPECT_TRUE(acceptAnswering(*dialog, replace)) << "the replace question is asked";
            // Answering No leaves the dialog unaccepted; answering Yes accepts it with the full
            // name.
            EXPECT_EQ(dialog->result() == QDialog::Accepted, replace);
            if (replace) {
                ASSERT_EQ(dialog->selectedFiles().size(), 1);
                EXPECT_EQ(dialog->selectedFiles().front(), qtPath(dir.file("初二班级评估表.xls")));
            }
            dialog->close();
        }
    }
    // The dialog only picks a name, so even after Yes the older report is untouched.
    EXPECT_EQ(testing_support::readFile(dir.file("初二班级评估表.xls")), "older report");
}

TEST(QtDialogs, ANewNameIsAcceptedWithTheDefaultExtension) {
    const testing_support::TempDir dir;
    const auto dialog = makeSaveDialog(messages::kSaveReportFilter, dir.file("初二教师评估表"), nullptr);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->open();
    EXPECT_FALSE(acceptAnswering(*dialog, false)) << "no question for a new file";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(dialog->selectedFiles().front(), qtPath(dir.file("初二教师评估表.xls")));
}

// The chosen filter gives a name without an extension its extension, and replaces the extension
// of the name the dialog shows; an extension typed with the first filter chosen is kept.
TEST(QtDialogs, TheChosenFilterGivesTheExtension) {
    const testing_support::TempDir dir;
    const struct {
        const char* typed;
        int filter; // the filter chosen in the dialog's file type box
        const char* saved;
    } cases[] = {
        {"初二教师评估表", 0, "初二教师评估表.xls"},
        {"初二教师评估表", 1, "初二教师评估表.xlsx"},
        {"初二教师评估表.xls", 1, "初二教师评估表.xlsx"}, // choosing the filter changes the name's extension
        {"初二教师评估表.xlsx", 0, "初二教师评估表.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter));
        const auto dialog =
            makeSaveDialog("报表工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx", dir.file(c.typed), nullptr);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->open();
        // The non-native dialog's file type box is found by its object name; the case stops if it
        // is missing.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        for (int step = 0; step < c.filter; ++step) {
            QTest::keyClick(types, Qt::Key_Down); // as a user changes the type, which Qt reports
        }
        EXPECT_EQ(types->currentIndex(), c.filter);
        // None of the target files exist, so accepting asks nothing.
        EXPECT_FALSE(acceptAnswering(*dialog, false));
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(dialog->selectedFiles().front(), qtPath(dir.file(c.saved)));
        dialog->close();
    }
}

TEST(ScriptedDialogs, RecordsEveryBoxAndAnswersFromItsQueues) {
    ScriptedDialogs dialogs;
    // One answer and one file name are queued. The second question and the save find their queues
    // empty, give false and nullopt, and are listed as unanswered.
    dialogs.answers = {true};
    dialogs.fileNames = {std::string("/tmp/a.xls")};
    Dialogs& shown = dialogs;
    shown.warning("w");
    EXPECT_TRUE(shown.question("q1"));
    EXPECT_FALSE(shown.question("q2"));
    EXPECT_EQ(shown.openFileName("F|*.xls"), std::optional<std::string>("/tmp/a.xls"));
    EXPECT_EQ(shown.saveFileName("F|*.xls", "班级评估表"), std::nullopt);
    shown.generalError("g");
    shown.beep();
    // Each entry joins a label and the shown text with a colon. A save records its filter and
    // offered name joined by a pipe, and beep is counted rather than listed.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"警告:w", "问题:q1", "问题:q2", "打开:F|*.xls",
                                                       "保存:F|*.xls|班级评估表", "出错:g"}));
    EXPECT_EQ(dialogs.unanswered, (std::vector<std::string>{"问题:q2", "保存:F|*.xls|班级评估表"}));
    EXPECT_EQ(dialogs.beeps, 1);
}

} // namespace
} // namespace app
