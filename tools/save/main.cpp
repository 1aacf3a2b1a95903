/*
 * Passes the command line and the standard streams to Run and returns its exit code.
 */
#include <iostream>

#include "tools/save/SaveCommands.h"

int main(int argc, char** argv) {
    return vorn::save::Run(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
