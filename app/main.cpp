// vorn: the game.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/Game.h"

int main(int argc, char** argv) {
    vorn::GameOptions options;
    CLI::App cli{"Vorn: drive, dress and share your car."};
    cli.add_flag("--headless", options.headless, "Run without a window or sound");
    cli.add_option("--frames", options.frames, "Stop after this many frames");
    std::string dataDir, screenshot;
    cli.add_option("--data-dir", dataDir,
                   "Folder of the save store (default: XDG data folder/vorn)");
    cli.add_option("--screenshot", screenshot, "Save the last frame (see --frames) as a PNG");
    cli.add_option("--start-scene", options.startScene, "Open this scene instead of the start-up");
    std::optional<uint32_t> seed;
    cli.add_option("--seed", seed, "Seed of the random source");
    cli.add_flag("-v,--verbose", options.verbose, "Log debug lines");
    cli.add_flag("--developer", options.developer,
                 "Show developer tools (advert tests) in the options");
    cli.add_option("--server", options.server, "HOST[:PORT] of the room server");
    cli.add_option("--online-check", options.onlineCheck,
                   "Go online with this nickname beside the menu and log who is in the room");
    std::string inputScript;
    cli.add_option("--input-script", inputScript, "Play this input script (keys, axes, clicks)");
    cli.add_flag("--trace", options.trace, "Log the car's state once per second of game time");
    cli.add_flag("--autopilot", options.autopilot, "The computer drives the player's car");
    std::string window;
    cli.add_option("--window", window, "Window size WxH (default 1280x720)")
        ->check([](const std::string& v) {
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') ||
                w < 320 || h < 180 || w > 8192 || h > 8192)
                return std::string("expected WxH between 320x180 and 8192x8192");
            return std::string();
        });
    CLI11_PARSE(cli, argc, argv);
    if (!window.empty())
        std::sscanf(window.c_str(), "%d%*c%d", &options.windowWidth, &options.windowHeight);
    options.dataDir = dataDir;
    options.inputScript = inputScript;
    if (!screenshot.empty()) options.screenshot = screenshot;
    options.seed = seed;
    return vorn::RunGame(options);
}
