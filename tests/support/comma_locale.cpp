#include "comma_locale.h"

#ifndef _WIN32
#include <clocale>
#include <cstdlib>
#include <sys/wait.h>
#endif

namespace testing_support {

#ifndef _WIN32
CommaDecimalLocale::CommaDecimalLocale() {
    const std::string folder = m_dir.path().string();
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' > '" + folder + "/localedef.log' 2>&1";
    // localedef warns with status 1 about things that do not keep it from writing the locale.
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        m_problem = "localedef failed: " + readFile(folder + "/localedef.log");
        return;
    }
    // glibc looks for locales in LOCPATH first. Once set, the locale needs it no more; left set, it
    // would have glibc's newlocale leak its copy of the variable on every call.
    setenv("LOCPATH", folder.c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    if (!set) {
        m_problem = "the locale de_DE.UTF-8 compiled into " + folder + " cannot be set";
        return;
    }
    m_active = true;
}

CommaDecimalLocale::~CommaDecimalLocale() {
    if (m_active) {
        std::setlocale(LC_NUMERIC, "C");
    }
}
#endif

} // namespace testing_support
