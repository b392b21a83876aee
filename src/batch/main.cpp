// score-report: the score import and the three reports from the command line.
#include "batch.h"

#include "common/platform.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The command builds large arrays one step after another (the workbook's cells, the scores, the
    // students, each report's figures) and frees each once the next step no longer needs it. Taken
    // from the heap and kept there when freed, instead of being mapped apart and handed back to the
    // system at once, freed memory serves the next step, and the system need not clear and map new
    // pages for it one by one. The process ends soon after: nothing is held for long.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    const std::vector<std::string> arguments = common::platform::commandLineArguments(argc, argv);
    return batch::run(arguments, std::cout, std::cerr, common::platform::isTerminal(stderr));
}
