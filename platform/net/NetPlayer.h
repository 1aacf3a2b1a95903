#pragma once
// A player as this device sees it: its actor number in the current room, name and properties.
#include <cstdint>
#include <string>

#include "platform/net/Properties.h"

namespace vorn {

class NetClient;

class NetPlayer {
public:
    uint32_t actorNumber = 0;  // 0 while not in a room
    std::string name;
    Properties properties;
    bool isLocal = false;

    // Merged into the player's properties and sent to everyone in the room. The server accepts
    // it only for the local player; a request for anyone else comes back refused.
    bool SetCustomProperties(const Properties& update);
    // "#3 'name'" for logs; "#3" when the player has no name.
    std::string DisplayName() const;

private:
    friend class NetClient;
    NetClient* client = nullptr;  // cleared when the client goes away
};

}  // namespace vorn
