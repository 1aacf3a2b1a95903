#pragma once
// Online settings, the data asset "Content/Multiplayer":
//   { "version": "1.0", "maxPlayersInRoom": 5, "server": "127.0.0.1:27450" }
// "server" is where the room server is (HOST or HOST:PORT). A missing or unusable field keeps
// its default and is logged.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/net/Endpoint.h"

namespace vorn {

class MultiplayerSettings {
public:
    static constexpr const char* SETTINGS_FILE = "Content/Multiplayer";
    static constexpr const char* DEFAULT_SERVER = "127.0.0.1:27450";

    std::string version = "1.0";
    uint8_t maxPlayersInRoom = 5;
    std::string server = DEFAULT_SERVER;

    // Loaded on first use and kept; the defaults when the asset is missing.
    static MultiplayerSettings& Instance();
    static void ResetInstance();
    static MultiplayerSettings FromJson(const nlohmann::json& document);

    // Points the game at another room server from now on (a command-line option). False, logged,
    // and nothing changed when the text is not HOST or HOST:PORT.
    static bool SetServer(std::string_view hostPort);
    // The server to connect to; the default one if `server` does not parse.
    Endpoint ServerEndpoint() const;
};

}  // namespace vorn
