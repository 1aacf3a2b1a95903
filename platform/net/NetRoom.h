#pragma once
// The room this device is in, as far as it knows: options, properties and players.
#include <map>
#include <memory>
#include <string>

#include "platform/net/NetPlayer.h"
#include "platform/net/Protocol.h"

namespace vorn {

class NetRoom {
public:
    std::string name;
    RoomOptions options;  // options.customProperties are the current room properties
    std::map<uint32_t, std::shared_ptr<NetPlayer>> players;  // by actor number, the local one too

    uint8_t MaxPlayers() const { return options.maxPlayers; }
    size_t PlayerCount() const { return players.size(); }
    const Properties& CustomProperties() const { return options.customProperties; }
    std::shared_ptr<NetPlayer> GetPlayer(uint32_t actor) const {
        auto it = players.find(actor);
        return it == players.end() ? nullptr : it->second;
    }
    // Merged into the room's properties and sent to everyone in it.
    bool SetCustomProperties(const Properties& update);

private:
    friend class NetClient;
    NetClient* client = nullptr;
};

}  // namespace vorn
