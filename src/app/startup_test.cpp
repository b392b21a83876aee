/*
 * Tests startProgram and the application setup. A catalogue that cannot be opened must end in
 * exactly one general error box, with no window shown and no file created. A demo catalogue must
 * give a hidden main window with an empty school list, an About dialog and an open connection. The
 * last test checks that Qt's own dialog texts come out in Chinese.
 */
#include "startup.h"

#include "catalogue_list.h"
#include "scripted_dialogs.h"

#include "about/about_form.h"
#include "catalogue/demo.h"
#include "common/messages.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace app {
namespace {

using testing_support::TempDir;
using testing_support::writeFile;

// True if any top-level widget is visible, which is how the tests see whether a window was left
// open.
bool anyWindowVisible() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            return true;
        }
    }
    return false;
}

TEST(Startup, ACatalogueThatCannotBeOpenedStopsTheStartInTheGeneralErrorBox) {
    TempDir dir;
    // One file begins like an Access database and one is plain text; each must be refused with its
    // own message.
    writeFile(dir.file("access.mdb"), std::string(4, '\0') + "Standard Jet DB" + std::string(100, '\0'));
    writeFile(dir.file("text.mdb"), "not a database at all");
    const struct {
        const char* name;
        std::string path;
        std::string text;
    } cases[] = {
        {"missing", dir.file("Data.mdb"), messages::catalogueMissing(dir.file("Data.mdb"))},
        {"Access", dir.file("access.mdb"), messages::catalogueIsAccess(dir.file("access.mdb"))},
        {"not SQLite", dir.file("text.mdb"), messages::catalogueNotSqlite(dir.file("text.mdb"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        EXPECT_EQ(startProgram(dialogs, c.path), nullptr);
        // Exactly one message is expected, carrying the "出错:" prefix that ScriptedDialogs records
        // for generalError.
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{"出错:" + c.text});
        EXPECT_FALSE(anyWindowVisible());
    }
    // Trying to open the missing catalogue must not create it.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Data.mdb")));
}

TEST(Startup, MakesTheWindowTheDataModuleAndTheAboutDialog) {
    TempDir dir;
    catalogue::createDemoCatalogue(dir.file("Data.mdb"));
    ScriptedDialogs dialogs;
    const std::unique_ptr<Program> program = startProgram(dialogs, dir.file("Data.mdb"));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("睿衡达成绩评估系统"));
    // Nothing is shown or listed before the message loop shows the window.
    EXPECT_FALSE(program->mainForm().isVisible());
    auto* schools = program->mainForm().findChild<CatalogueList*>(QStringLiteral("ListView1"));
    ASSERT_NE(schools, nullptr);
    // The school list stays empty until the window is shown by the message loop.
    EXPECT_EQ(schools->rowCount(), 0);
    EXPECT_NE(program->mainForm().findChild<about::TAboutForm*>(), nullptr);
    EXPECT_TRUE(program->dataModule().connection().isOpen());
}

TEST(Startup, QtsOwnDialogsSpeakChinese) {
    // The test main set the application up as the program does.
    for (const auto& [context, english] :
         {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
          std::pair{"QPlatformTheme", "Cancel"}}) {
        SCOPED_TRACE(english);
        const QString translated = QCoreApplication::translate(context, english);
        EXPECT_NE(translated, QString::fromLatin1(english));
        // At least one character must fall in the CJK Unified Ideographs block U+4E00 to U+9FFF.
        EXPECT_TRUE(std::any_of(translated.begin(), translated.end(), [](QChar c) {
            return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
        })) << translated.toStdString();
    }
}

} // namespace
} // namespace app
