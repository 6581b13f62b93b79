// The salvo program: the game's command line (see app/CommandLine.h).

#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return salvo::runCommandLine(args, std::cout, std::cerr);
}
