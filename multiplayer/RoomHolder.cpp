/*
 * Keeps a staged type and map beside a room's published ones. With() copies the published values
 * in, setters change only the staged copies, and Save() sends them. Type(), Map(), Full() and
 * ToString() read the room itself and accept a missing one.
 */
#include "multiplayer/RoomHolder.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "multiplayer/Matchmaker.h"
#include "platform/net/LogText.h"

namespace vorn {

RoomHolder RoomHolder::With(std::shared_ptr<NetRoom> room) {
    RoomHolder h;
    h.NetworkRoom = std::move(room);
    h.type = h.Type();
    h.map = h.Map();
    return h;
}

RoomType RoomHolder::Type() const {
    int32_t value = 0;
    if (NetworkRoom &&
        TryGetInt(NetworkRoom->CustomProperties(), Matchmaker::ROOM_TYPE_PROPERTY, value)) {
        // No range check: a stored 9 stays RoomType(9), which RoomTypeName() prints as "9".
        return static_cast<RoomType>(value);
    }
    return RoomType::UNDEFINED;
}

std::string RoomHolder::Map() const {
    if (NetworkRoom) {
        if (const std::string* m =
                FindString(NetworkRoom->CustomProperties(), Matchmaker::ROOM_MAP_PROPERTY))
            return *m;
    }
    return Matchmaker::MAP_PROPERTY_UNDEFINED;
}

RoomHolder& RoomHolder::Save() {
    // A missing room and a refused update both end in the warning; the staged values stay as they
    // were.
    if (!NetworkRoom ||
        !NetworkRoom->SetCustomProperties(Matchmaker::GenerateRoomProperties(type, map))) {
        Log::Warning("RoomHolder: cannot save the properties of a room this device is not in");
    }
    return *this;
}

bool RoomHolder::Full() const {
    return NetworkRoom && NetworkRoom->MaxPlayers() != 0 &&
           NetworkRoom->PlayerCount() == NetworkRoom->MaxPlayers();
}

std::string RoomHolder::ToString() const {
    return net::Printable(fmt::format("Room {} type {} map {}",
                                      NetworkRoom ? NetworkRoom->name : "(none)",
                                      RoomTypeName(Type()), Map()));
}

}  // namespace vorn
