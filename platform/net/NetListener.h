#pragma once
// Callbacks of the room service. They run inside NetClient::Service, which the game calls from
// its frame loop, so they run on the main thread. A listener may call the client from a callback
// (join, leave, disconnect) but must not destroy it there. A listener removes itself before it
// is destroyed, or outlives the client.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetObject.h"
#include "platform/net/NetPlayer.h"
#include "platform/net/Protocol.h"

namespace vorn {

class NetClient;

class NetListener {
public:
    virtual ~NetListener() = default;

    // Past the version check, in the lobby; also after leaving a room.
    virtual void OnConnectedToMaster() {}
    // The connection could not be made, was refused or was lost. OnDisconnected follows.
    virtual void OnConnectionFailed(DisconnectCause cause, const std::string& reason) {}
    virtual void OnDisconnected(DisconnectCause cause) {}

    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnJoinRandomFailed(ErrorCode code, const std::string& reason) {}
    virtual void OnCreateRoomFailed(ErrorCode code, const std::string& reason) {}
    virtual void OnJoinRoomFailed(ErrorCode code, const std::string& reason) {}
    virtual void OnRoomList(const std::vector<msg::RoomInfo>& rooms) {}
    // One page of a room list; by default its rooms go to OnRoomList.
    virtual void OnRoomListPage(const msg::RoomList& page) { OnRoomList(page.rooms); }

    // Other players only.
    virtual void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& player) {}
    virtual void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& player) {}
    virtual void OnPlayerPropertiesUpdate(const std::shared_ptr<NetPlayer>& player,
                                          const Properties& changed) {}
    virtual void OnRoomPropertiesUpdate(const Properties& changed) {}

    // Objects created or removed by others (and, on joining, everything already in the room).
    // The device that creates or destroys an object gets no callback for it.
    virtual void OnObjectCreated(const NetObject& object) {}
    virtual void OnObjectRemoved(const NetObject& object) {}
    // A newer state of someone else's object; `state` is valid during the call only.
    virtual void OnStateReceived(const NetObject& object, std::span<const uint8_t> state) {}

    // The server would not do what was asked (not ours, not in a room, ...).
    virtual void OnRefused(NetOperation op, ErrorCode code, const std::string& reason) {}

    // The client is being destroyed; forget any pointer to it.
    virtual void OnClientDestroyed(NetClient* client) {}
};

}  // namespace vorn
