// catalogue-init: creates a new, empty catalogue file (or, with --demo, a small demonstration
// catalogue). It never touches an existing file.
#include "demo.h"
#include "schema.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/platform.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

// Returns 2 on a usage error, 1 when creating the catalogue throws a common::Error, and 0 once the
// file has been created and the message printed.
int main(int argc, char** argv) {
    bool demo = false;
    std::optional<std::string> path;
    // Accepts "--demo" any number of times and one path that does not start with '-'. A second
    // path, an empty argument or any other option clears the path and stops the scan, so the usage
    // text is printed. For example, "--demo a b" takes "a" as the path, then "b" clears it.
    for (const std::string& argument : common::platform::commandLineArguments(argc, argv)) {
        if (argument == "--demo") {
            demo = true;
        } else if (!path && !argument.empty() && argument[0] != '-') {
            path = argument;
        } else {
            path.reset();
            break;
        }
    }
    if (!path) {
        std::cerr << "用法 / usage: catalogue-init [--demo] PATH\n"
                     "  新建空的目录数据库文件 PATH（已存在的文件不会被改动）；--demo 时填入演示目录。\n"
                     "  Creates a new, empty catalogue file PATH (an existing file is never touched);\n"
                     "  with --demo it holds a small demonstration catalogue.\n";
        return 2;
    }
    // Only common::Error is handled here, so the caller gets its message and exit status 1.
    try {
        if (demo) {
            catalogue::createDemoCatalogue(*path);
        } else {
            catalogue::createCatalogue(*path);
        }
        std::cout << (demo ? messages::demoCatalogueCreated(*path) : messages::catalogueCreated(*path)) << "\n";
        return 0;
    } catch (const common::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
