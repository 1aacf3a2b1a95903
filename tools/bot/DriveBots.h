#pragma once
// vorn-bot --drive: real games as bots. Each bot is a headless `vorn` in the online level under
// its own nickname and save store, its car driven around the town by the computer driver, so it
// streams what a player streams: real car states, its look, lamps and sounds.
#include <cstdint>
#include <string>

namespace vorn {

struct DriveBotOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    int bots = 3;
    double seconds = 60;         // each bot's run; 0: until vorn-bot is stopped
    std::string game;            // the vorn executable; empty: beside this tool in the build
    std::string prefix = "Bot";  // nicknames Bot_1, Bot_2, ...
};

// Runs the bots to the end; 0 when every bot joined a room and ended well.
int RunDriveBots(const DriveBotOptions& options);

}  // namespace vorn
