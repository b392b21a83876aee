/*
 * Drives the main window through its widgets as a user would and checks the layout, the cascading
 * catalogue lists, the entry panel's modes, editing and deletion, key handling, messages, the
 * progress bar and the settings dialog. Each test calls Window::start first, which builds a
 * catalogue file in a fresh temporary directory and starts the program on it with the scripted
 * dialogs. Widgets are found by object name, and clicks and keys go through QTest. Answers and
 * file names are queued on the scripted dialogs before the click that needs them, and every shown
 * message is recorded as "kind:text" for comparison.
 */
#include "main_window.h"

#include "catalogue_list.h"
#include "scripted_dialogs.h"
#include "sentence_radio_button.h"
#include "startup.h"

#include "catalogue/demo.h"
#include "catalogue/schema.h"
#include "catalogue/settings_table.h"
#include "common/messages.h"
#include "reports/settings.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <algorithm>

namespace app {
namespace {

using catalogue::Level;
using testing_support::TempDir;

// Build the recorded form of a warning and of a confirmation request: the prefix the scripted
// dialogs put before each message text.
std::string warning(const char* text) {
    return std::string("警告:") + text;
}
std::string request(const char* text) {
    return std::string("确认:") + text;
}

// The real window on a catalogue file of its own, started as the program starts it.
class Window : public ::testing::Test {
protected:
    // FourOfEach: schools A to D; A's grades A1 to A4 and C's grade Cg; A1's classes K1 to K4 and A3's
    // class A3k; K1's subjects S1 to S4 and K3's subject K3s. In every list the second item has
    // nothing under it and the third one row.
    enum class Catalogue { Empty, Demo, DemoWithEmptySchool, FourOfEach };

    // Must run before anything touches the window, since `program` is empty until then. Empty and
    // FourOfEach start from a bare catalogue, the other two from the demonstration one.
    void start(Catalogue catalogue) {
        const std::string path = dir.file("Data.mdb");
        if (catalogue == Catalogue::Empty || catalogue == Catalogue::FourOfEach) {
            catalogue::createCatalogue(path);
        } else {
            catalogue::createDemoCatalogue(path);
        }
        // Appends school 03 with no grades, so selecting it must empty every list to its right.
        if (catalogue == Catalogue::DemoWithEmptySchool) {
            catalogue::TDM dm(path);
            dm.XXTable().append();
            dm.XXTable().setFieldValue("XXBH", std::string("03"));
            dm.XXTable().setFieldValue("XXMC", std::string("第三中学"));
            dm.XXTable().post();
        }
        if (catalogue == Catalogue::FourOfEach) {
            buildFourOfEach(path);
        }
        // Shows the window and waits until it is active, so key presses and focus checks act on
        // it.
        program = startProgram(dialogs, path);
        ASSERT_TRUE(program);
        form().show();
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }

    // appendRow returns each new row's id, and the ids are kept in vectors to serve as the XXID,
    // NJID and BJID of the rows below. Traced: school B, grade A2 and class K2 get nothing, while
    // C holds Cg, A3 holds A3k and K3 holds K3s, the one row each third item carries.
    static void buildFourOfEach(const std::string& path) {
        using catalogue::appendRow;
        catalogue::TDM dm(path);
        // Wraps text for the Value type; ids and totals go in as std::int64_t.
        const auto text = [](std::string value) { return catalogue::Value{std::move(value)}; };
        std::vector<std::int64_t> schools;
        for (const char* code : {"A", "B", "C", "D"}) {
            schools.push_back(appendRow(dm.XXTable(), {{"XXBH", text(code)}, {"XXMC", text("校")}}));
        }
        std::vector<std::int64_t> grades;
        for (const char* code : {"A1", "A2", "A3", "A4"}) {
            grades.push_back(
                appendRow(dm.NJTable(), {{"XXID", schools[0]}, {"NJBH", text(code)}, {"NJMC", text("级")}}));
        }
        appendRow(dm.NJTable(), {{"XXID", schools[2]}, {"NJBH", text("Cg")}, {"NJMC", text("级")}});
        std::vector<std::int64_t> classes;
        for (const char* code : {"K1", "K2", "K3", "K4"}) {
            classes.push_back(appendRow(
                dm.BJTable(), {{"XXID", schools[0]}, {"NJID", grades[0]}, {"BJBH", text(code)}, {"BJMC", text("班")}}));
        }
        appendRow(dm.BJTable(),
                  {{"XXID", schools[0]}, {"NJID", grades[2]}, {"BJBH", text("A3k")}, {"BJMC", text("班")}});
        // The first pair fixes the element type as std::pair<std::int64_t, const char*>, so the
        // braced items after it convert to that type.
        for (const auto& [schoolClass, code] : {std::pair{classes[0], "S1"},
                                                {classes[0], "S2"},
                                                {classes[0], "S3"},
                                                {classes[0], "S4"},
                                                {classes[2], "K3s"}}) {
            // Every subject goes under school A and grade A1, where both K1 and K3 lie, with
            // teacher 师 and total 100.
            appendRow(dm.BKTable(), {{"XXID", schools[0]},
                                     {"NJID", grades[0]},
                                     {"BJID", schoolClass},
                                     {"KMMC", text(code)},
                                     {"RKJS", text("师")},
                                     {"KMZF", std::int64_t{100}}});
        }
    }

    TMainForm& form() { return program->mainForm(); }

    // EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning
    // void; a missing widget still fails the test.
    template <typename Widget> Widget* control(const QString& name) {
        auto* widget = form().findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // The four lists are named ListView1 to ListView4, from left to right: schools, grades,
    // classes, subjects.
    CatalogueList* listView(int number) { return control<CatalogueList>(QStringLiteral("ListView%1").arg(number)); }
    QLineEdit* editBox(const char* name) { return control<QLineEdit>(QString::fromLatin1(name)); }
    QPushButton* pushButton(const char* name) { return control<QPushButton>(QString::fromLatin1(name)); }

    // "caption:sub-item 1" of each item.
    std::vector<std::string> items(int number) {
        // For the demonstration schools this gives "1:01" and "2:02": the row number, then the
        // code.
        CatalogueList* list = listView(number);
        std::vector<std::string> result;
        for (int row = 0; row < list->rowCount(); ++row) {
            result.push_back((list->item(row, 0)->text() + QLatin1Char(':') + list->subItem(row, 0)).toStdString());
        }
        return result;
    }
    // std::nullopt when no row is selected.
    std::optional<int> selected(int number) { return listView(number)->selectedRow(); }

    // Clicks the centre of the row's cell in column 1.
    void clickRow(int number, int row) {
        CatalogueList* list = listView(number);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(row, 1)).center());
    }
    // The single click first selects the row. The double click at the same spot then loads it into
    // the boxes, as the editing test checks.
    void doubleClickRow(int number, int row) {
        CatalogueList* list = listView(number);
        const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // A point 5 pixels above the viewport's bottom lies below the rows of these short lists. The
    // click lands on no item and clears the selection.
    void clickEmptyArea(int number) {
        CatalogueList* list = listView(number);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, list->viewport()->height() - 5));
    }
    // Any kind of widget, found by object name and clicked in its centre.
    void click(const char* name) { QTest::mouseClick(control<QWidget>(QString::fromLatin1(name)), Qt::LeftButton); }
    // Empty when no widget has focus, so the comparison fails instead of dereferencing null.
    std::string focusName() {
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName().toStdString() : "";
    }
    // setText sends no key events, so the number boxes' key filtering and beeps play no part here.
    void typeRow(const std::array<const char*, 3>& texts) {
        editBox("Edit11")->setText(QString::fromUtf8(texts[0]));
        editBox("Edit12")->setText(QString::fromUtf8(texts[1]));
        editBox("Edit13")->setText(QString::fromUtf8(texts[2]));
    }
    // The three boxes' texts in order, for comparing against a whole expected row.
    std::array<std::string, 3> entries() {
        return {editBox("Edit11")->text().toStdString(), editBox("Edit12")->text().toStdString(),
                editBox("Edit13")->text().toStdString()};
    }
    // The entry group box's title names the current mode.
    std::string entryCaption() { return control<QGroupBox>(QStringLiteral("GroupBox11"))->title().toStdString(); }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;
};

// One expected widget: its object name, its parent's object name, its geometry in the parent's
// coordinates, and the shown text, or nullptr when the text is not checked.
struct Placed {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* text;
};

TEST_F(Window, EveryControlSitsInItsPlaceWithItsText) {
    start(Catalogue::Empty);
    EXPECT_EQ(form().windowTitle().toStdString(), messages::mainWindowCaption());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("睿衡达成绩评估系统V2.0-[睿衡达项目组]"));
    EXPECT_EQ(form().size(), QSize(855, 504));
    // Equal minimum and maximum sizes keep the window at one size, and it has a minimise button
    // but no maximise button.
    EXPECT_EQ(form().minimumSize(), form().maximumSize());
    EXPECT_TRUE(form().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form().font().pixelSize(), 12);
    // 宋体 at 12 pixels as the window font.
    EXPECT_EQ(form().font().families().value(0), QStringLiteral("宋体"));

    // The expected place of every named control, in the coordinates of its parent.
    const Placed table[] = {
        {"Panel1", "MainForm", {0, 0, 855, 469}, nullptr},
        {"Image1", "Panel1", {7, 9, 101, 452}, nullptr},
        {"Bevel1", "Panel1", {7, 8, 101, 453}, nullptr},
        {"GroupBox01", "Panel1", {114, 3, 147, 215}, "学校列表"},
        {"ListView1", "GroupBox01", {6, 14, 136, 193}, nullptr},
        {"GroupBox02", "Panel1", {259, 3, 147, 215}, "年级列表"},
        {"ListView2", "GroupBox02", {6, 14, 136, 193}, nullptr},
        {"GroupBox03", "Panel1", {404, 3, 221, 215}, "班级列表"},
        {"ListView3", "GroupBox03", {6, 14, 210, 193}, nullptr},
        {"GroupBox04", "Panel1", {623, 3, 226, 215}, "科目列表"},
        {"ListView4", "GroupBox04", {6, 14, 215, 193}, nullptr},
        {"GroupBox11", "Panel1", {114, 219, 735, 40}, "学校录入"},
        {"Label11", "GroupBox11", {20, 16, 60, 12}, "编    号："},
        {"Edit11", "GroupBox11", {78, 12, 123, 20}, ""},
        {"Label12", "GroupBox11", {212, 16, 60, 12}, "学校名称："},
        {"Edit12", "GroupBox11", {270, 12, 91, 20}, ""},
        {"Label13", "GroupBox11", {372, 16, 60, 12}, "参评人数："},
        {"Edit13", "GroupBox11", {430, 12, 91, 20}, ""},
        {"GroupBox21", "Panel1", {114, 259, 735, 46}, ""},
        {"AddBtn", "GroupBox21", {169, 13, 84, 25}, "增加"},
        {"ModiBtn", "GroupBox21", {273, 13, 84, 25}, "修改"},
        {"SaveBtn", "GroupBox21", {377, 13, 84, 25}, "保存"},
        {"DeleBtn", "GroupBox21", {482, 13, 84, 25}, "删除"},
        {"GroupBox31", "Panel1", {114, 307, 735, 87}, "参评人数定义"},
        {"RadioButton1", "GroupBox31", {19, 21, 161, 17}, "参考人数*       %"},
        {"RadioButton2", "GroupBox31", {190, 21, 126, 17}, "参评人数指定到班"},
        {"RadioButton3",
         "GroupBox31",
         {19, 53, 494, 17},
         "参考人数>=      ，参评人数=      ；参考人数<      ，参评人数=参考人数*       %"},
        {"GroupBox41", "Panel1", {114, 395, 735, 46}, ""},
        {"IDataBtn", "GroupBox41", {92, 13, 94, 25}, "导入年级数据"},
        {"EXSBtn", "GroupBox41", {206, 13, 94, 25}, "导出学生成绩表"},
        {"EBJBtn", "GroupBox41", {320, 13, 94, 25}, "导出班级评估表"},
        {"EJSBtn", "GroupBox41", {434, 13, 94, 25}, "导出教师评估表"},
        {"AnalysisBtn", "GroupBox41", {548, 13, 94, 25}, "导出成绩分析表"},
        {"ProgressBar1", "Panel1", {114, 445, 735, 16}, nullptr},
        {"SettingsBtn", "MainForm", {294, 475, 75, 25}, "设置(&S)"},
        {"AboutBtn", "MainForm", {390, 475, 75, 25}, "关于(&A)"},
        {"CloseBtn", "MainForm", {486, 475, 75, 25}, "退出(&C)"},
    };
    for (const Placed& row : table) {
        SCOPED_TRACE(row.name);
        QWidget* widget = control<QWidget>(QString::fromLatin1(row.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), row.parent);
        if (dynamic_cast<SentenceRadioButton*>(widget) != nullptr) {
            // A sentence with boxes in it widens to hold a wider font (Windows' own), never narrows.
            EXPECT_EQ(widget->pos(), row.geometry.topLeft());
            EXPECT_EQ(widget->height(), row.geometry.height());
            EXPECT_GE(widget->width(), row.geometry.width());
        } else {
            EXPECT_EQ(widget->geometry(), row.geometry);
        }
        if (row.text == nullptr) {
            continue;
        }
        // Picks the text by widget kind. Any other kind leaves the text empty, so a row giving
        // text for such a widget fails.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            text = group->title();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            text = line->text();
        }
        EXPECT_EQ(text.toStdString(), row.text);
    }
    // In school mode the third entry box and its label are hidden. RadioButton1 starts checked,
    // and the bar starts at 0 of 100.
    EXPECT_FALSE(control<QWidget>(QStringLiteral("Label13"))->isVisible());
    EXPECT_FALSE(editBox("Edit13")->isVisible());
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked());
    EXPECT_EQ(control<QProgressBar>(QStringLiteral("ProgressBar1"))->value(), 0);
    EXPECT_EQ(control<QProgressBar>(QStringLiteral("ProgressBar1"))->maximum(), 100);
}

TEST_F(Window, ParticipationBoxesFillTheGapsOfTheirSentences) {
    start(Catalogue::Empty);
    const struct {
        const char* radio;
        std::vector<std::pair<const char*, const char*>> blanks; // name, start text
        QRect place;                                             // of the first box
    } sentences[] = {
        {"RadioButton1", {{"Edit21", "100"}}, {98, 19, 72, 20}},
        {"RadioButton3", {{"Edit31", "60"}, {"Edit32", "60"}, {"Edit33", "60"}, {"Edit34", "90"}}, {98, 51, 33, 20}},
    };
    for (const auto& sentence : sentences) {
        SCOPED_TRACE(sentence.radio);
        auto* radio = control<SentenceRadioButton>(QString::fromLatin1(sentence.radio));
        ASSERT_NE(radio, nullptr);
        // pieceSpans gives the start and end x of each text piece in the button's own coordinates.
        // A sentence with n boxes has n + 1 pieces.
        const auto spans = radio->pieceSpans();
        ASSERT_EQ(spans.size(), sentence.blanks.size() + 1);
        for (std::size_t i = 0; i < sentence.blanks.size(); ++i) {
            QLineEdit* box = editBox(sentence.blanks[i].first);
            EXPECT_EQ(box->text().toStdString(), sentence.blanks[i].second);
            // The boxes are siblings of the button, not its children, so their geometry is in the
            // group box's coordinates.
            EXPECT_EQ(box->parentWidget(), radio->parentWidget());
            // The box keeps its place unless the text before it needs the room, and the sentence goes
            // on after it: piece i ends before the box, piece i + 1 starts after it.
            const QRect place = box->geometry().translated(-radio->x(), 0);
            // Only the first box has a fixed place: it may move right, but it keeps its size and
            // top.
            if (i == 0) {
                EXPECT_GE(box->x(), sentence.place.x());
                EXPECT_EQ(box->geometry().size(), sentence.place.size());
                EXPECT_EQ(box->y(), sentence.place.y());
            }
            EXPECT_LT(spans[i].second, place.left());
            EXPECT_GT(spans[i + 1].first, place.right());
            EXPECT_LT(box->geometry().right(), radio->parentWidget()->width());
        }
        // The last piece of text ends inside the group box.
        EXPECT_LT(radio->x() + spans.back().second, radio->parentWidget()->width());
    }
    // The percentage box ends before RadioButton2, the option on the same line, begins.
    EXPECT_LT(editBox("Edit21")->geometry().right(), control<QWidget>(QStringLiteral("RadioButton2"))->x());
}

TEST_F(Window, ListsAreReportsWithTheirColumns) {
    start(Catalogue::Empty);
    // For each list, every column's title and width in pixels.
    const std::vector<std::vector<std::pair<const char*, int>>> columns = {
        {{"序号", 36}, {"编号", 36}, {"学校名称", 60}},
        {{"序号", 36}, {"编号", 36}, {"年级名称", 60}},
        {{"序号", 36}, {"编号", 36}, {"班级名称", 60}, {"参评人数", 60}},
        {{"序号", 36}, {"科目名称", 60}, {"任课教师", 60}, {"总分", 40}},
    };
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE(number);
        CatalogueList* list = listView(number);
        const auto& expected = columns[static_cast<std::size_t>(number - 1)];
        ASSERT_EQ(list->columnCount(), static_cast<int>(expected.size()));
        for (int column = 0; column < list->columnCount(); ++column) {
            EXPECT_EQ(list->horizontalHeaderItem(column)->text().toStdString(),
                      expected[static_cast<std::size_t>(column)].first);
            EXPECT_EQ(list->columnWidth(column), expected[static_cast<std::size_t>(column)].second);
        }
        // Rows are selected whole, one at a time, and never edited in place; changes go through
        // the entry panel.
        EXPECT_TRUE(list->showGrid());
        EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(list->toolTip(), QStringLiteral("双击修改"));
        // Equal active and inactive highlight colours keep a list's selection looking the same
        // after focus moves on to the entry panel.
        EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
                  list->palette().color(QPalette::Active, QPalette::Highlight));
    }
}

TEST_F(Window, EveryColumnTitleAndValueCanBeReadWithAScrollBarShown) {
    start(Catalogue::Empty);
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE(number);
        CatalogueList* list = listView(number);
        const QFontMetrics metrics = list->horizontalHeader()->fontMetrics();
        int total = 0;
        for (int column = 0; column < list->columnCount(); ++column) {
            // The title and a margin on each side; the first column also holds the picture.
            const int needed = metrics.horizontalAdvance(list->horizontalHeaderItem(column)->text()) + 8;
            EXPECT_LE(needed, list->columnWidth(column)) << list->horizontalHeaderItem(column)->text().toStdString();
            total += list->columnWidth(column);
        }
        // The class and subject lists often hold more rows than they show; school and grade lists seldom.
        const int scrollBar = number >= 3 ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
        // Example for list 1: 36 + 36 + 60 = 132 pixels of columns, no scroll bar, plus the frame
        // on both sides, all within its width of 136.
        EXPECT_LE(total + scrollBar + 2 * list->frameWidth(), list->width()) << "no column hidden to the right";
    }
    // The percentage box must show eight digits with a margin.
    QLineEdit* percentage = editBox("Edit21");
    EXPECT_LE(percentage->fontMetrics().horizontalAdvance(QStringLiteral("99999999")) + 8,
              percentage->contentsRect().width())
        << "eight digits in the percentage box";
}

TEST_F(Window, TabOrderFollowsTheLayout) {
    start(Catalogue::Empty);
    const std::vector<std::string> expected{
        "ListView1", "ListView2",   "ListView3",   "ListView4",    "Edit11",   "Edit12",       "AddBtn",
        "ModiBtn",   "SaveBtn",     "DeleBtn",     "RadioButton1", "Edit21",   "RadioButton2", "RadioButton3",
        "Edit31",    "Edit32",      "Edit33",      "Edit34",       "IDataBtn", "EXSBtn",       "EBJBtn",
        "EJSBtn",    "AnalysisBtn", "SettingsBtn", "AboutBtn",     "CloseBtn"};
    std::vector<std::string> order;
    // Walks the focus chain from ListView1 and keeps the widgets that are visible in the window,
    // take Tab focus and belong to this window, so labels and the hidden Edit13 drop out. The walk
    // ends on returning to ListView1, or after 60 entries if the chain never comes back.
    QWidget* widget = listView(1);
    do {
        if (widget->isVisibleTo(&form()) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            widget->window() == &form()) {
            order.push_back(widget->objectName().toStdString());
        }
        widget = widget->nextInFocusChain();
    } while (widget != listView(1) && order.size() < 60);
    EXPECT_EQ(order, expected);
}

TEST_F(Window, StartsWithAnEmptyCatalogueInSchoolMode) {
    start(Catalogue::Empty);
    for (int number = 1; number <= 4; ++number) {
        EXPECT_EQ(listView(number)->rowCount(), 0);
    }
    // Focus starts on the school list with the entry panel in school mode, and no message is
    // shown.
    EXPECT_EQ(focusName(), "ListView1");
    EXPECT_EQ(form().entryMode(), Level::School);
    EXPECT_EQ(entryCaption(), "学校录入");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, StartsWithTheSchoolsListedAndNothingSelected) {
    start(Catalogue::Demo);
    EXPECT_EQ(items(1), (std::vector<std::string>{"1:01", "2:02"}));
    EXPECT_EQ(listView(1)->subItem(0, 1), QStringLiteral("第一中学"));
    // Column 0 of each school carries an icon as well as its row number.
    EXPECT_FALSE(listView(1)->item(0, 0)->icon().isNull());
    EXPECT_EQ(selected(1), std::nullopt);
    for (int number = 2; number <= 4; ++number) {
        EXPECT_EQ(listView(number)->rowCount(), 0);
    }
    EXPECT_EQ(focusName(), "ListView1");
    EXPECT_TRUE(dialogs.shown.empty());
    const QRect screen = form().screen()->geometry();
    // The window is centred horizontally on its screen, or placed at 0 when it is wider than the
    // screen. For example, a frame 861 pixels wide on a 1920-pixel screen starts at (1920 - 861) /
    // 2 = 529.
    EXPECT_EQ(form().frameGeometry().left(), std::max(0, (screen.width() - form().frameGeometry().width()) / 2));
}

TEST_F(Window, SelectionCascadesToTheRight) {
    start(Catalogue::DemoWithEmptySchool);
    // Selecting school 01 lists its one grade, 02, without selecting it.
    clickRow(1, 0);
    EXPECT_EQ(items(2), std::vector<std::string>{"1:02"});
    EXPECT_EQ(selected(2), std::nullopt);
    clickRow(2, 0);
    // The grade's three classes. Column 2 holds each class's participation count, 40 for class 01.
    EXPECT_EQ(items(3), (std::vector<std::string>{"1:01", "2:02", "3:03"}));
    EXPECT_EQ(listView(3)->subItem(0, 2), QStringLiteral("40"));
    clickRow(3, 1);
    // Class 02's five subjects; column 2 of 物理 holds its total of 100.
    EXPECT_EQ(items(4), (std::vector<std::string>{"1:语文", "2:数学", "3:英语", "4:物理", "5:化学"}));
    EXPECT_EQ(listView(4)->subItem(3, 2), QStringLiteral("100"));
    // selectedSubItems gives the selected class row's code, name and count.
    EXPECT_EQ(form().selectedSubItems(Level::Class), (std::vector<std::string>{"02", "二班", "40"}));

    // A new grade selection refills the classes and empties the subjects.
    clickRow(2, 0);
    EXPECT_EQ(listView(3)->rowCount(), 3);
    clickRow(3, 0);
    ASSERT_EQ(listView(4)->rowCount(), 5);

    // A click below the schools removes the selection and leaves the lists to the right alone.
    clickEmptyArea(1);
    EXPECT_EQ(selected(1), std::nullopt);
    EXPECT_EQ(form().selectedSubItems(Level::School), std::nullopt);
    EXPECT_EQ(items(2), std::vector<std::string>{"1:02"});
    EXPECT_EQ(listView(3)->rowCount(), 3);
    EXPECT_EQ(listView(4)->rowCount(), 5);

    // The school without grades empties every list to the right.
    clickRow(1, 2);
    EXPECT_EQ(form().selectedSubItems(Level::School), (std::vector<std::string>{"03", "第三中学"}));
    for (int number = 2; number <= 4; ++number) {
        EXPECT_EQ(listView(number)->rowCount(), 0);
    }
    clickRow(1, 1); // the other school with the same grade code
    EXPECT_EQ(items(2), std::vector<std::string>{"1:02"});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, FocusOnAListSetsItsEntryMode) {
    start(Catalogue::Demo);
    clickRow(1, 0);
    clickRow(2, 0);
    // Lists in the order the test focuses them, each with its caption, three labels and whether
    // the number box shows.
    const struct {
        int list;
        const char* caption;
        const char* labels[3];
        bool numberBox;
    } modes[] = {
        {3, "班级录入", {"编    号：", "班级名称：", "参评人数："}, true},
        {4, "科目录入", {"科目名称：", "任课教师：", "总    分："}, true},
        {2, "年级录入", {"编    号：", "年级名称：", "参评人数："}, false},
        {1, "学校录入", {"编    号：", "学校名称：", "参评人数："}, false},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.caption);
        typeRow({"a", "b", "1"});
        // Focusing a list by Tab switches the entry mode and empties the boxes filled just before.
        listView(mode.list)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(entryCaption(), mode.caption);
        // Level's values follow the lists: list n is Level n - 1, from School to Subject.
        EXPECT_EQ(form().entryMode(), static_cast<Level>(mode.list - 1));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(control<QLabel>(QStringLiteral("Label1%1").arg(i + 1))->text().toStdString(), mode.labels[i]);
        }
        EXPECT_EQ(control<QLabel>(QStringLiteral("Label13"))->isVisible(), mode.numberBox);
        EXPECT_EQ(editBox("Edit13")->isVisible(), mode.numberBox);
        EXPECT_EQ(entries(), (std::array<std::string, 3>{}));
    }
    // Moving on to an edit box or a button keeps the mode, and so do the boxes' texts.
    clickRow(3, 0);
    typeRow({"01", "y", "7"});
    click("Edit11");
    EXPECT_EQ(form().entryMode(), Level::Class);
    click("AddBtn"); // class 01 exists: refused, mode and boxes kept
    EXPECT_EQ(form().entryMode(), Level::Class);
    EXPECT_EQ(entryCaption(), "班级录入");
    EXPECT_EQ(entries(), (std::array<std::string, 3>{"01", "y", "7"}));
    // The refusal shows only the code-exists warning.
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{warning(messages::kCodeExists)});
}

TEST_F(Window, EnterLeadsThroughTheEntryPanelToAdd) {
    start(Catalogue::Demo);
    // School mode: Edit13 is hidden, so Enter in Edit12 goes to "增加".
    QTest::keyClick(listView(1), Qt::Key_Return);
    // Return on a list moves focus into the first box. Both Return and the keypad's Enter then
    // step from box to box.
    EXPECT_EQ(focusName(), "Edit11");
    QTest::keyClicks(editBox("Edit11"), "03");
    QTest::keyClick(editBox("Edit11"), Qt::Key_Return);
    EXPECT_EQ(focusName(), "Edit12");
    QTest::keyClicks(editBox("Edit12"), "san");
    QTest::keyClick(editBox("Edit12"), Qt::Key_Enter);
    EXPECT_EQ(focusName(), "AddBtn");
    // Return on the focused AddBtn adds school 03 at the end, then focus returns to Edit11 with
    // the boxes cleared.
    QTest::keyClick(pushButton("AddBtn"), Qt::Key_Return);
    EXPECT_EQ(items(1), (std::vector<std::string>{"1:01", "2:02", "3:03"}));
    EXPECT_EQ(focusName(), "Edit11");
    EXPECT_EQ(entries(), (std::array<std::string, 3>{}));

    // Class mode: Edit13 is shown and takes its turn.
    clickRow(1, 0);
    clickRow(2, 0);
    clickRow(3, 0);
    QTest::keyClick(listView(3), Qt::Key_Return);
    QTest::keyClicks(editBox("Edit11"), "04");
    QTest::keyClick(editBox("Edit11"), Qt::Key_Return);
    QTest::keyClicks(editBox("Edit12"), "si");
    QTest::keyClick(editBox("Edit12"), Qt::Key_Return);
    EXPECT_EQ(focusName(), "Edit13");
    QTest::keyClicks(editBox("Edit13"), "42");
    QTest::keyClick(editBox("Edit13"), Qt::Key_Return);
    EXPECT_EQ(focusName(), "AddBtn");
    QTest::keyClick(pushButton("AddBtn"), Qt::Key_Return);
    // The class is appended as the fourth row with a count of 42.
    EXPECT_EQ(items(3).back(), "4:04");
    EXPECT_EQ(listView(3)->subItem(3, 2), QStringLiteral("42"));
    // Adding does not move the class selection off row 0.
    EXPECT_EQ(selected(3), 0);
    // Other keys are left to the boxes.
    QTest::keyClick(editBox("Edit11"), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "Edit12");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, NumberBoxesTakeDigitsOnlyAndBeepOtherwise) {
    start(Catalogue::Demo);
    clickRow(1, 0);
    clickRow(2, 0);
    listView(3)->setFocus(Qt::TabFocusReason); // Edit13 shown
    for (const char* name : {"Edit13", "Edit21", "Edit31", "Edit32", "Edit33", "Edit34"}) {
        SCOPED_TRACE(name);
        QLineEdit* box = editBox(name);
        // Each box gets focus with the caret at its end, so an accepted digit lands after the
        // starting text.
        box->setFocus();
        box->end(false);
        const QString before = box->text();
        const int beeps = dialogs.beeps;
        // A letter is refused with one beep, and each of "%-. " is refused with one more, five
        // beeps in all. A digit is taken, and Backspace removes it without a beep.
        QTest::keyClick(box, Qt::Key_A);
        EXPECT_EQ(box->text(), before);
        EXPECT_EQ(dialogs.beeps, beeps + 1);
        QTest::keyClicks(box, "%-. ");
        EXPECT_EQ(box->text(), before);
        EXPECT_EQ(dialogs.beeps, beeps + 5);
        QTest::keyClick(box, Qt::Key_5);
        EXPECT_EQ(box->text(), before + QLatin1Char('5'));
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), before);
        EXPECT_EQ(dialogs.beeps, beeps + 5);
    }
    // The code and name boxes take any text.
    QTest::keyClicks(editBox("Edit11"), "a%");
    EXPECT_EQ(editBox("Edit11")->text(), QStringLiteral("a%"));
    // Six boxes times five beeps makes 30; the letters and percent sign typed into Edit11 add
    // none.
    EXPECT_EQ(dialogs.beeps, 30);
}

TEST_F(Window, EditingWorksInEveryModeThroughTheButtons) {
    start(Catalogue::Empty);
    // One row per level, each entered under the row added at the level before. Sub-items 0 and 1
    // show the code and name, or the subject and teacher.
    const struct {
        int list;
        std::array<const char*, 3> row;
        const char* shown; // sub-item 0 and 1 of the new item
    } rows[] = {
        {1, {"01", "一中", ""}, "01 一中"},
        {2, {"01", "初一", ""}, "01 初一"},
        {3, {"01", "一班", "45"}, "01 一班"},
        {4, {"语文", "张老师", "150"}, "语文 张老师"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        // Lists 2 to 4 need row 0 of the list to their left selected, which the previous iteration
        // added.
        if (row.list > 1) {
            clickRow(row.list - 1, 0);
        }
        // Focusing the list sets the entry mode before the row is typed.
        listView(row.list)->setFocus(Qt::TabFocusReason);
        typeRow(row.row);
        click("AddBtn");
        CatalogueList* list = listView(row.list);
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ((list->subItem(0, 0) + QLatin1Char(' ') + list->subItem(0, 1)).toStdString(), row.shown);
        // After an add, focus waits in Edit11 for the next entry.
        EXPECT_EQ(focusName(), "Edit11");

        // Double click: the list's mode first (boxes emptied), then the row in the boxes.
        click("Edit11");
        doubleClickRow(row.list, 0);
        EXPECT_EQ(form().entryMode(), static_cast<Level>(row.list - 1));
        EXPECT_EQ(editBox("Edit11")->text().toStdString(), row.row[0]);
        EXPECT_EQ(editBox("Edit12")->text().toStdString(), row.row[1]);

        editBox("Edit12")->setText(QStringLiteral("改名"));
        // SaveBtn stores the change to the loaded row, and the boxes keep the new name.
        click("SaveBtn");
        EXPECT_EQ(list->subItem(0, 1), QStringLiteral("改名"));
        EXPECT_EQ(editBox("Edit12")->text(), QStringLiteral("改名"));
    }
    // Deleting from the right: the question first, then the in-use check of the level above.
    for (int number = 4; number >= 1; --number) {
        SCOPED_TRACE(number);
        clickRow(number, 0);
        // While the list above still holds a row with this row under it, deleting that upper row
        // is confirmed and then refused as in use. Index number - 2 picks the message of the list
        // above, the school's message when number is 2.
        if (number > 1) {
            dialogs.answers = {true};
            listView(number - 1)->setFocus(Qt::TabFocusReason);
            clickRow(number - 1, 0);
            click("DeleBtn");
            const char* inUse[] = {messages::kSchoolInUse, messages::kGradeInUse, messages::kClassInUse};
            EXPECT_EQ(dialogs.shown.back(), warning(inUse[number - 2]));
            // The refused row stays in the list above.
            EXPECT_EQ(listView(number - 1)->rowCount(), 1);
            // Clicking the row above refilled this list and dropped its selection, so the row is
            // selected again.
            clickRow(number, 0);
        }
        dialogs.answers = {true};
        dialogs.shown.clear();
        click("DeleBtn");
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{std::string("问题:") + messages::kConfirmDelete});
        // Once confirmed, the row goes and no row stays selected.
        EXPECT_EQ(listView(number)->rowCount(), 0);
        EXPECT_EQ(selected(number), std::nullopt);
    }
    EXPECT_TRUE(dialogs.unanswered.empty());
}

TEST_F(Window, DeletionSelectsTheNextItemAndRunsItsCascade) {
    start(Catalogue::Demo);
    clickRow(1, 0);
    clickRow(2, 0);
    clickRow(3, 1);
    clickRow(4, 4); // 化学, the last subject of class 02
    dialogs.answers = {true};
    // With no row after it, the selection moves to the new last row, 物理, and focus stays on the
    // subject list.
    click("DeleBtn");
    EXPECT_EQ(items(4), (std::vector<std::string>{"1:语文", "2:数学", "3:英语", "4:物理"}));
    EXPECT_EQ(selected(4), 3);
    EXPECT_EQ(focusName(), "ListView4");
    // Declined: all four subjects stay, and the boxes typed just before are emptied all the same.
    dialogs.answers = {false};
    typeRow({"x", "y", "1"});
    click("DeleBtn");
    EXPECT_EQ(listView(4)->rowCount(), 4);
    EXPECT_EQ(entries(), (std::array<std::string, 3>{}));
    // Deleting class 01 is refused, and its subjects stay.
    clickRow(3, 0);
    dialogs.answers = {true};
    dialogs.shown.clear();
    // The question comes first and the in-use warning second, since class 01 holds subjects.
    click("DeleBtn");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{std::string("问题:") + messages::kConfirmDelete,
                                                       warning(messages::kClassInUse)}));
    EXPECT_EQ(listView(3)->rowCount(), 3);
}

// One deletion case: the rows clicked down the lists, the deleted level's items afterwards, and
// the rows under the newly selected item.
struct SecondItemDeletionCase {
    const char* name;
    std::vector<int> path; // the rows clicked, list 1 first; the last one is deleted
    std::vector<std::string> itemsAfter;
    std::vector<std::string> nextAfter; // the list to the right: the rows of the new selection
};

// Lets gtest print a case by its name.
void PrintTo(const SecondItemDeletionCase& c, std::ostream* os) {
    *os << c.name;
}

// Parameterised over the cases, with the Window fixture's helpers.
class SecondItemDeletion : public Window, public ::testing::WithParamInterface<SecondItemDeletionCase> {};

TEST_P(SecondItemDeletion, SelectsTheNextItemAndListsItsRows) {
    const SecondItemDeletionCase& c = GetParam();
    // In FourOfEach each second item has nothing under it, so deleting it is not refused.
    start(Catalogue::FourOfEach);
    // Clicks row path[i] in list i + 1, from the schools rightwards.
    for (std::size_t list = 0; list < c.path.size(); ++list) {
        clickRow(static_cast<int>(list) + 1, c.path[list]);
    }
    const int number = static_cast<int>(c.path.size());
    dialogs.answers = {true};
    click("DeleBtn");
    EXPECT_EQ(items(number), c.itemsAfter);
    // The former third item moves up to row 1 and becomes selected.
    EXPECT_EQ(selected(number), 1);
    if (number < 4) {
        // Its one row appears in the list to the right, unselected; the subject level has no list
        // to its right.
        EXPECT_EQ(items(number + 1), c.nextAfter);
        EXPECT_EQ(selected(number + 1), std::nullopt);
    }
    // Focus stays on the list the row was deleted from.
    EXPECT_EQ(focusName(), "ListView" + std::to_string(number));
}

// Names each instance after its case, for example
// Levels/SecondItemDeletion.SelectsTheNextItemAndListsItsRows/Grade.
INSTANTIATE_TEST_SUITE_P(
    Levels, SecondItemDeletion,
    ::testing::Values(SecondItemDeletionCase{"School", {1}, {"1:A", "2:C", "3:D"}, {"1:Cg"}},
                      SecondItemDeletionCase{"Grade", {0, 1}, {"1:A1", "2:A3", "3:A4"}, {"1:A3k"}},
                      SecondItemDeletionCase{"Class", {0, 0, 1}, {"1:K1", "2:K3", "3:K4"}, {"1:K3s"}},
                      SecondItemDeletionCase{"Subject", {0, 0, 0, 1}, {"1:S1", "2:S3", "3:S4"}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Window, SelectionAndRequiredFieldMessagesComeInOrder) {
    start(Catalogue::Demo);
    listView(2)->setFocus(Qt::TabFocusReason); // grade mode, no school selected, empty boxes
    // In grade mode with no school selected, Add asks for a school before it looks at the empty
    // boxes.
    click("AddBtn");
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{request(messages::kSelectSchool)});
    dialogs.shown.clear();
    clickRow(1, 0);
    listView(2)->setFocus(Qt::TabFocusReason);
    // With a school selected, Add refuses the empty code, and Modify then asks for a grade because
    // none is selected.
    click("AddBtn");
    click("ModiBtn");
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{warning(messages::kEnterCode), request(messages::kSelectGrade)}));
}

TEST_F(Window, ErrorsOfTheCatalogueAreShownInTheGeneralErrorBox) {
    start(Catalogue::Demo);
    clickRow(1, 0);
    clickRow(2, 0);
    listView(3)->setFocus(Qt::TabFocusReason);
    // Eleven digits are refused with the not-an-integer message, and nothing is added.
    typeRow({"09", "九班", "99999999999"});
    click("AddBtn");
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"出错:" + messages::notAnInteger("99999999999")});
    EXPECT_EQ(listView(3)->rowCount(), 3);

    dialogs.shown.clear();
    program->dataModule().connection().exec("PRAGMA query_only = ON");
    typeRow({"09", "九班", "9"});
    click("AddBtn");
    // That failure reaches the general error box. The list stays at three rows, and the boxes keep
    // their text.
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"出错:" + messages::catalogueOperationFailed(messages::kDatabaseReadOnly)});
    EXPECT_EQ(listView(3)->rowCount(), 3);
    EXPECT_EQ(editBox("Edit11")->text(), QStringLiteral("09"));
}

TEST_F(Window, ClosingClosesTheConnection) {
    start(Catalogue::Demo);
    EXPECT_TRUE(program->dataModule().connection().isOpen());
    // Closing hides the window and closes the catalogue connection without any message.
    click("CloseBtn");
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(program->dataModule().connection().isOpen());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, ProgressBarIsTheFeedbackOfLongOperations) {
    start(Catalogue::Empty);
    auto* bar = control<QProgressBar>(QStringLiteral("ProgressBar1"));
    // reset sets the maximum and returns the value to 0. Advancing past the maximum stays at it,
    // so five steps on a maximum of 3 end at 3.
    form().progress().reset(3);
    EXPECT_EQ(bar->maximum(), 3);
    for (int i = 0; i < 5; ++i) {
        form().progress().advance();
    }
    EXPECT_EQ(bar->value(), 3);
    form().progress().reset(10);
    EXPECT_EQ(bar->value(), 0);
}

// The settings dialog, driven as a user drives it: `steps` run one after another while it is open
// (each gets the dialog), the last one closing it.
void withSettingsDialog(QPushButton* opener, std::vector<std::function<void(QDialog&)>> steps) {
    // Each tick polls every 10 ms until the active modal widget is the dialog named SettingsForm,
    // runs the front step, and queues itself again only while steps remain. A step that leaves the
    // dialog open hands it on to the next step. The list is shared so every copy of the callback
    // sees the same remaining steps.
    auto remaining = std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(steps));
    std::function<void()> next;
    // `next` refers to itself by reference, so each queued copy calls this same function object.
    next = [remaining, &next] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Any other modal widget, or none yet, means waiting another 10 ms.
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("SettingsForm")) {
            QTimer::singleShot(10, next);
            return;
        }
        // The step is copied out before erase destroys it, and then run.
        const std::function<void(QDialog&)> step = remaining->front();
        remaining->erase(remaining->begin());
        step(*dialog);
        if (!remaining->empty()) {
            QTimer::singleShot(10, next);
        }
    };
    // Queued before the click, so the polling is already running while the dialog opens.
    QTimer::singleShot(10, next);
    QTest::mouseClick(opener, Qt::LeftButton);
}

// Selecting the old text first makes the typed keys replace it, and they go through the box's own
// key handling.
void typeInto(QDialog& dialog, const char* box, const char* text) {
    auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(box));
    ASSERT_NE(edit, nullptr) << box;
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

void press(QDialog& dialog, const char* button) {
    auto* widget = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(widget, nullptr) << button;
    QTest::mouseClick(widget, Qt::LeftButton);
}

TEST_F(Window, SettingsAreShownCheckedAndStoredInTheCatalogue) {
    start(Catalogue::Demo);
    auto* opener = control<QPushButton>(QStringLiteral("SettingsBtn"));
    // A weight sum of 110 is refused by name and the dialog stays; 85 % and 40/40/20 are stored.
    std::vector<std::string> shownBoxes;
    withSettingsDialog(
        opener,
        {[&](QDialog& dialog) {
             // First step: the three absence choices with Refuse checked, then the shown defaults,
             // then a pass weight of 90, which lifts the sum of the three weights above 100.
             EXPECT_EQ(dialog.windowTitle(), QStringLiteral("评估设置"));
             for (const auto& [radio, text, checked] :
                  {std::tuple{"AbsenceRefuseRadio", "不能导入（空白成绩视为错误）", true},
                   std::tuple{"AbsenceExcludeRadio", "不计入统计", false},
                   std::tuple{"AbsenceZeroRadio", "按0分计", false}}) {
                 auto* button = dialog.findChild<QRadioButton*>(QString::fromLatin1(radio));
                 ASSERT_NE(button, nullptr) << radio;
                 EXPECT_EQ(button->text(), QString::fromUtf8(text));
                 EXPECT_EQ(button->isChecked(), checked) << radio;
             }
             // The box texts are recorded in this order and compared as the defaults after the
             // dialog closes.
             for (const char* box : {"PassEdit", "ExcellentEdit", "LowEdit", "AverageWeightEdit", "PassWeightEdit",
                                     "ExcellentWeightEdit"}) {
                 shownBoxes.push_back(dialog.findChild<QLineEdit*>(QString::fromLatin1(box))->text().toStdString());
             }
             shownBoxes.push_back(
                 dialog.findChild<QLineEdit*>(QStringLiteral("RankCutoffsEdit"))->text().toStdString());
             typeInto(dialog, "PassWeightEdit", "90");
             press(dialog, "OkBtn");
         },
         [&](QDialog& dialog) {
             EXPECT_TRUE(dialog.isVisible()) << "a refused value keeps the dialog open";
             // On the indicator: a radio button wider than its text takes no click beyond it.
             auto* exclude = dialog.findChild<QRadioButton*>(QStringLiteral("AbsenceExcludeRadio"));
             QTest::mouseClick(exclude, Qt::LeftButton, Qt::NoModifier, QPoint(6, exclude->height() / 2));
             typeInto(dialog, "ExcellentEdit", "85");
             // The cutoffs may be typed with spaces and in any order.
             typeInto(dialog, "RankCutoffsEdit", "50, 5");
             // 40 + 40 plus the excellent weight of 20 makes 100, so OK now closes the dialog.
             typeInto(dialog, "AverageWeightEdit", "40");
             typeInto(dialog, "PassWeightEdit", "40");
             press(dialog, "OkBtn");
         }});
    EXPECT_EQ(shownBoxes, (std::vector<std::string>{"60", "80", "40", "50", "30", "20", "10,20,50,100,200,500"}))
        << "the defaults";
    // Only the refused sum raised a message; the accepted OK showed none.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"警告:平均分、及格率、优秀率三项权重之和必须等于 100"}));
    {
        // Read back through a separate connection, which is closed at the end of the block.
        catalogue::TDM dm(dir.file("Data.mdb"));
        const reports::EvaluationSettings stored =
            reports::settingsFromStored(catalogue::readSettings(dm.connection()));
        EXPECT_EQ(stored.absence, reports::AbsenceRule::Exclude);
        EXPECT_EQ(stored.excellentPercent, 85);
        EXPECT_EQ(stored.averageWeight, 40);
        EXPECT_EQ(stored.passWeight, 40);
        // Stored sorted as 5, 50 from the typed "50, 5".
        EXPECT_EQ(stored.rankCutoffs, (std::vector<int>{5, 50}));
    }
    // The stored values come back; "恢复默认" fills in the defaults, and "取消" stores nothing.
    withSettingsDialog(
        opener, {[&](QDialog& dialog) {
            // The stored values are shown back. Defaults restores 80 and Refuse in the dialog
            // only, and Cancel closes it without storing.
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("ExcellentEdit"))->text(), QStringLiteral("85"));
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("RankCutoffsEdit"))->text(), QStringLiteral("5,50"));
            EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("AbsenceExcludeRadio"))->isChecked());
            press(dialog, "DefaultsBtn");
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("ExcellentEdit"))->text(), QStringLiteral("80"));
            EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("AbsenceRefuseRadio"))->isChecked());
            press(dialog, "CancelBtn");
        }});
    // Still 85 and Exclude, because the defaults were never stored.
    catalogue::TDM dm(dir.file("Data.mdb"));
    EXPECT_EQ(reports::settingsFromStored(catalogue::readSettings(dm.connection())).excellentPercent, 85);
    EXPECT_EQ(reports::settingsFromStored(catalogue::readSettings(dm.connection())).absence,
              reports::AbsenceRule::Exclude);
}

} // namespace
} // namespace app
