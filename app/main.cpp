// vorn: the game.
#include <iostream>

#include "app/Game.h"

int main(int argc, char** argv) {
    vorn::GameOptions options;
    // The test is whether a code came back, not its value, so even 0 ends the program here.
    if (auto code = vorn::ParseGameOptions(std::vector<std::string>(argv, argv + argc), options,
                                           std::cout, std::cerr))
        return *code;
    return vorn::RunGame(options);
}
