#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The UTF-8 path of a file in the folder; `name` is UTF-8 too.
    std::string file(const std::string& name) const;

private:
    std::filesystem::path m_path;
};

// The whole content of a file (empty when it cannot be read), and a file written with `content`;
// the path as a UTF-8 text or as the standard library's path.
std::string readFile(const std::filesystem::path& path);
std::string readFile(const std::string& path);
std::string readFile(const char* path);
void writeFile(const std::filesystem::path& path, const std::string& content);
void writeFile(const std::string& path, const std::string& content);
void writeFile(const char* path, const std::string& content);

// A file of the test fixtures (tests/fixtures), e.g. fixture("workbooks/lo-biff8-normal.xls").
std::filesystem::path fixture(const std::string& relative);

} // namespace testing_support
