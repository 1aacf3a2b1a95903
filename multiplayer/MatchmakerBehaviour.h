#pragma once
// Base component for online play: connects, finds or creates a room of a type and map, switches
// rooms, and turns the room service's callbacks into one typed event, OnMatchmakerEvent. The
// level controller derives from it.
//
// A derived class that overrides OnMatchmakerEvent(e, arg) should add
// `using MatchmakerBehaviour::OnMatchmakerEvent;` to keep the one-argument form visible.
#include <any>
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "multiplayer/MatchmakerEventType.h"
#include "multiplayer/RoomType.h"
#include "platform/net/NetClient.h"

namespace vorn {

class MatchmakerBehaviour : public Behaviour<MatchmakerBehaviour>, public NetListener {
public:
    // The pending request: what to join once back in the lobby.
    RoomType tempRoomType = RoomType::UNDEFINED;
    std::string tempRoomMap = "map_undefined";
    uint8_t tempMaxPlayers = 0;
    // The client this component drives; null: the game's own (Network::Client()).
    NetClient* client = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    // Raises OnMatchmakerEvent(e, arg) with no argument.
    void OnMatchmakerEvent(MatchmakerEventType e);
    virtual void OnMatchmakerEvent(MatchmakerEventType e, const std::any& arg) {}

    // Connects to the room server of MultiplayerSettings with this game version.
    void Connect(const std::string& version = "1.0");
    void Disconnect();
    // JoinRace(FREE_RIDE, "map_undefined", FREE_RIDE_PLAYERS_COUNT); mapId is not used.
    virtual void JoinFreeRide(const std::string& mapId = "map_undefined");
    // Joins a matching room, or creates one when none matches; switches rooms when in one.
    virtual void JoinRace(RoomType type, const std::string& mapId = "map_undefined",
                          uint8_t maxPlayers = 0);
    virtual void CreateRace(RoomType type, const std::string& mapId = "map_undefined",
                            uint8_t maxPlayers = 0);

    // Room service callbacks.
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnConnectedToMaster() override;
    void OnConnectionFailed(DisconnectCause cause, const std::string& reason) override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnJoinRandomFailed(ErrorCode code, const std::string& reason) override;
    void OnCreateRoomFailed(ErrorCode code, const std::string& reason) override;
    void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& player) override;
    void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& player) override;
    void OnClientDestroyed(NetClient* gone) override;

protected:
    NetClient& Client();

private:
    void ClearRequest();
    NetClient* listeningTo = nullptr;
    bool afterFailedJoin = false;  // CreateRace called for a random join that found no room
};

}  // namespace vorn
