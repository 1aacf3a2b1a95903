/*
 * Keeps one shared set of online settings, loaded on first use. Instance() passes the asset to
 * FromJson, which starts from the defaults and replaces a field only after checking it, so one bad
 * field does not affect the others. SetServer changes the shared set, and ServerEndpoint parses
 * the address when it is needed.
 */
#include "multiplayer/MultiplayerSettings.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/net/NetTypes.h"

namespace vorn {

namespace {
std::unique_ptr<MultiplayerSettings> g_instance;
}

MultiplayerSettings& MultiplayerSettings::Instance() {
    if (!g_instance) {
        auto document = Resources::LoadJson(SETTINGS_FILE);
        g_instance = std::make_unique<MultiplayerSettings>(document ? FromJson(*document)
                                                                    : MultiplayerSettings{});
    }
    return *g_instance;
}

// References obtained from Instance() dangle after this, and a server chosen with SetServer is
// lost; the next Instance() loads the asset again.
void MultiplayerSettings::ResetInstance() {
    g_instance.reset();
}

MultiplayerSettings MultiplayerSettings::FromJson(const nlohmann::json& document) {
    MultiplayerSettings s;
    if (!document.is_object()) {
        Log::Error("{} is not an object; using the default multiplayer settings", SETTINGS_FILE);
        return s;
    }
    if (auto it = document.find("version"); it != document.end()) {
        if (it->is_string() && !it->get<std::string>().empty()) {
            s.version = it->get<std::string>();
        } else {
            Log::Warning("{}: version must be a non-empty text; using \"{}\"", SETTINGS_FILE,
                         s.version);
        }
    }
    if (auto it = document.find("maxPlayersInRoom"); it != document.end()) {
        // The range is tested before the cast: 300 would become 44 as a uint8_t, but here it
        // leaves the default 5.
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 255) {
            s.maxPlayersInRoom = static_cast<uint8_t>(it->get<int64_t>());
        } else {
            Log::Warning("{}: maxPlayersInRoom must be 0..255; using {}", SETTINGS_FILE,
                         s.maxPlayersInRoom);
        }
    }
    if (auto it = document.find("server"); it != document.end()) {
        if (it->is_string() && Endpoint::Parse(it->get<std::string>(), net::DEFAULT_PORT)) {
            s.server = it->get<std::string>();
        } else {
            Log::Warning("{}: server must be HOST or HOST:PORT; using {}", SETTINGS_FILE, s.server);
        }
    }
    return s;
}

bool MultiplayerSettings::SetServer(std::string_view hostPort) {
    if (!Endpoint::Parse(hostPort, net::DEFAULT_PORT)) {
        Log::Error("'{}' is not a server address (HOST or HOST:PORT)", hostPort);
        return false;
    }
    Instance().server = std::string(hostPort);
    return true;
}

Endpoint MultiplayerSettings::ServerEndpoint() const {
    // server is a public field, so it may hold text that no check has seen.
    if (auto e = Endpoint::Parse(server, net::DEFAULT_PORT)) return *e;
    // The result is dereferenced untested, so DEFAULT_SERVER must stay an address that parses.
    return *Endpoint::Parse(DEFAULT_SERVER, net::DEFAULT_PORT);
}

}  // namespace vorn
