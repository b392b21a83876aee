#pragma once

#include "support/temp_dir.h"

#include <string>

namespace testing_support {

#ifndef _WIN32
// While it lives, the program's numbers follow a German locale (LC_NUMERIC de_DE.UTF-8, a comma as
// the decimal separator), as a program that sets the user's locale (Qt does) runs under one. The
// locale is compiled from the system's locale sources (Debian's package locales) with localedef into
// a folder of its own. Afterwards the numbers are those of "C" again.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // Whether the locale is in force; what went wrong when not.
    bool active() const { return m_active; }
    const std::string& problem() const { return m_problem; }

private:
    TempDir m_dir;
    bool m_active = false;
    std::string m_problem;
};
#endif

} // namespace testing_support
