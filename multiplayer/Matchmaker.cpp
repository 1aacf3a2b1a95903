/*
 * Builds the values used to find and create rooms, and wraps the shared client's current room and
 * local player. Joining and creating both rely on GenerateRoomProperties, so the keys a join
 * filters by match those a room was made with.
 */
#include "multiplayer/Matchmaker.h"

#include "platform/net/Network.h"

namespace vorn {

Properties Matchmaker::GenerateRoomProperties(RoomType roomType, const std::string& map) {
    return {{ROOM_TYPE_PROPERTY, static_cast<int32_t>(roomType)}, {ROOM_MAP_PROPERTY, map}};
}

RoomOptions Matchmaker::GenerateRoomOptions(RoomType type, const std::string& map,
                                            uint8_t maxPlayers) {
    RoomOptions options;
    options.customProperties = GenerateRoomProperties(type, map);
    options.lobbyProperties = {ROOM_TYPE_PROPERTY, ROOM_MAP_PROPERTY};
    options.maxPlayers = maxPlayers;
    return options;
}

LobbyDescriptor Matchmaker::Lobby() {
    return {"", LobbyKind::ASYNC_RANDOM_LOBBY};
}

std::optional<RoomHolder> Matchmaker::Room() {
    NetClient& client = Network::Client();
    // Both tests are needed, since the holder is built from the room pointer.
    if (!client.InRoom() || !client.CurrentRoom()) return std::nullopt;
    return RoomHolder::With(client.CurrentRoom());
}

std::optional<PlayerHolder> Matchmaker::Player() {
    NetClient& client = Network::Client();
    if (!client.IsConnected()) return std::nullopt;
    return PlayerHolder::With(client.LocalPlayer());
}

}  // namespace vorn
