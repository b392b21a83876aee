// score-report: the score import and the three reports from the command line.
#include "batch.h"

#include "common/platform.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = common::platform::commandLineArguments(argc, argv);
    return batch::run(arguments, std::cout, std::cerr, common::platform::isTerminal(stderr));
}
