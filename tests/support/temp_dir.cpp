/*
 * Gives each test a folder of its own under the system temporary folder and reads and writes whole
 * files. TempDir keeps a random name only once create_directory has made that folder, and deletes
 * the whole tree in its destructor. readFile and writeFile accept a UTF-8 text, which pathOf turns
 * into a path.
 */
#include "temp_dir.h"

#include "common/platform.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testing_support {

// A name no other folder has: create_directory makes the folder only when nothing of that name is
// there, so two tests (or two test programs) never share one.
TempDir::TempDir() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    std::mt19937_64 random(entropy());
    // sizeof kLetters counts the closing null: 37 bytes give indices 0 to 35, the 36 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // If all 100 random names are taken, the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "score-test-";
        for (int i = 0; i < 10; ++i) {
            name += kLetters[letter(random)];
        }
        if (std::filesystem::create_directory(folder / name)) {
            m_path = folder / name;
            return;
        }
    }
    throw std::runtime_error("no new folder could be made in " + folder.string());
}

std::string TempDir::file(const std::string& name) const {
    return common::platform::utf8Of(m_path / common::platform::pathOf(name));
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner permissions are added back first so that remove_all can enter and delete folders a
    // test made read-only. Errors go into ignored, so the destructor does not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // When the file cannot be opened, nothing is inserted and the result is empty.
    content << in.rdbuf();
    return content.str();
}

std::string readFile(const std::string& path) {
    return readFile(common::platform::pathOf(path));
}

std::string readFile(const char* path) {
    return readFile(common::platform::pathOf(path));
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void writeFile(const std::string& path, const std::string& content) {
    writeFile(common::platform::pathOf(path), content);
}

void writeFile(const char* path, const std::string& content) {
    writeFile(common::platform::pathOf(path), content);
}

std::filesystem::path fixture(const std::string& relative) {
    // relative is joined onto SCORE_FIXTURE_DIR with no check that the file exists.
    return std::filesystem::path(SCORE_FIXTURE_DIR) / relative;
}

} // namespace testing_support
