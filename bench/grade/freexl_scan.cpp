// freexl-scan WORKBOOK: the bare FreeXL scan of bench-grade as a process of its own, the
// like-for-like yardstick of the score-report command. Prints the number of cells that are not empty.
#include "freexl_scan.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: freexl-scan WORKBOOK\n");
        return 2;
    }
    try {
        std::printf("%zu\n", bench::freexlScan(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
