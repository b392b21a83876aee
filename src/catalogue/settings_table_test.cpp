/*
 * Tests the settings table against a fresh catalogue that the fixture creates in a temporary
 * directory. Each test opens it through TDM. The tests check that reading leaves the file's bytes
 * unchanged, that later saves replace values by name and keep the other names, and that a failed
 * save keeps the earlier values.
 */
#include "settings_table.h"

#include "data_module.h"
#include "schema.h"

#include "common/errors.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace catalogue {
namespace {

using testing_support::readFile;
using testing_support::TempDir;
using Settings = std::map<std::string, std::string>;

class SettingsTable : public ::testing::Test {
protected:
    SettingsTable() { createCatalogue(path); }
    TempDir dir;
    // path must be declared after dir, because it is initialized from dir and members are built in
    // declaration order.
    const std::string path = dir.file("Data.mdb");
};

TEST_F(SettingsTable, ACatalogueWithoutTheTableHasNoSettingsAndStaysUnwritten) {
    const std::string before = readFile(path);
    {
        // The inner scope destroys the TDM before the file is read again, so the comparison sees
        // the file after its connection has ended.
        TDM dm(path);
        EXPECT_EQ(readSettings(dm.connection()), Settings{});
        dm.readCatalogue();
    }
    EXPECT_EQ(readFile(path), before) << "opening and reading never write";
}

TEST_F(SettingsTable, TheFirstSaveMakesTheTableAndLaterSavesReplaceByName) {
    {
        TDM dm(path);
        saveSettings(dm.connection(), {{"passPercent", "60"}, {"absence", "exclude"}});
        // The second save changes passPercent from 60 to 65 and adds lowPercent. absence is not
        // named, so it stays as "exclude".
        saveSettings(dm.connection(), {{"passPercent", "65"}, {"lowPercent", "30"}});
    }
    TDM reopened(path);
    EXPECT_EQ(readSettings(reopened.connection()),
              (Settings{{"absence", "exclude"}, {"lowPercent", "30"}, {"passPercent", "65"}}));
    EXPECT_EQ(reopened.readCatalogue().schools.size(), 0u) << "the catalogue's own tables are as they were";
}

TEST_F(SettingsTable, AFailedSaveStoresNothing) {
    TDM dm(path);
    saveSettings(dm.connection(), {{"passPercent", "60"}});
    // query_only makes every write in the next save fail, so its rollback path runs.
    dm.connection().exec("PRAGMA query_only = ON");
    EXPECT_THROW(saveSettings(dm.connection(), {{"passPercent", "70"}, {"lowPercent", "20"}}), common::Failure);
    dm.connection().exec("PRAGMA query_only = OFF");
    // Only the first save's 60 remains; neither 70 nor lowPercent 20 was stored.
    EXPECT_EQ(readSettings(dm.connection()), (Settings{{"passPercent", "60"}}));
}

} // namespace
} // namespace catalogue
