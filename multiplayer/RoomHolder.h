#pragma once
// Reads and writes the custom properties of a room: its type and map.
#include <memory>
#include <string>

#include "multiplayer/RoomType.h"
#include "platform/net/NetRoom.h"

namespace vorn {

class RoomHolder {
public:
    std::shared_ptr<NetRoom> NetworkRoom;
    // Staged for Save().
    RoomType type = RoomType::UNDEFINED;
    std::string map = "map_undefined";

    static RoomHolder With(std::shared_ptr<NetRoom> room);

    RoomType Type() const;  // "room_type", UNDEFINED when absent
    void SetType(RoomType value) { type = value; }
    std::string Map() const;  // "room_map", "map_undefined" when absent
    void SetMap(std::string value) { map = std::move(value); }

    // Sets the room's properties to GenerateRoomProperties(type, map).
    RoomHolder& Save();
    // The room has a player limit and has reached it (a room without a limit is never full).
    bool Full() const;
    std::string ToString() const;
};

}  // namespace vorn
