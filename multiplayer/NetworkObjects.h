#pragma once
// The objects of the room on this device. It installs the game's way to create a networked
// object (NetworkInstantiator) while it runs: the level asks for a model by name, this makes it
// here, announces it to the room and streams its state. Objects others create arrive as
// copies built from the same name, set up as remote, fed with their owner's states, and
// removed when their owner removes them or leaves. Leaving the room removes everything of it;
// a lost connection removes the copies and leaves this device's own objects where they are.
//
// Nothing a peer sends is trusted: an object of a player who is not in the room, an unknown
// model name or a state for an object this device owns is refused and logged.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "platform/net/NetClient.h"

namespace vorn {

class NetworkView;

class NetworkObjects : public Behaviour<NetworkObjects>, public NetListener {
public:
    // Builds the model for a name (not yet networked); null: not a model of this game.
    using ModelFactory = std::function<Node*(const std::string& prefab)>;
    ModelFactory makeModel;
    NetClient* client = nullptr;  // null: the game's own (Network::Client())
    Handle<Node> camera;          // the name boards turn to it
    Vec3 origin{0.f};             // the room's origin; positions are sent relative to it
    float serverHoldSeconds = 0.01f;
    // Runs once this device is in a room (after the objects already there arrived).
    std::function<void(NetworkObjects&)> onJoinedRoom;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Creates a model on every device of the room, owned by this one; null (logged) when not in
    // a room or the name makes no model.
    Node* Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation,
                      uint8_t group = 0);

    // Everything of the room on this device, by object id.
    const std::map<ObjectId, Handle<Node>>& Objects() const { return objects; }
    // Copies of other players' cars.
    std::vector<Node*> RemoteCars() const;
    uint64_t refusedStates() const { return refused; }

    void OnObjectCreated(const NetObject& object) override;
    void OnObjectRemoved(const NetObject& object) override;
    void OnStateReceived(const NetObject& object, std::span<const uint8_t> state) override;
    void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& player) override;
    void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& player) override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnClientDestroyed(NetClient* gone) override;

private:
    NetClient* Client();
    void SetUp(Node* made, ObjectId id, bool mine);
    void RemoveAll();
    void Remove(ObjectId id);

    std::map<ObjectId, Handle<Node>> objects;
    NetClient* listeningTo = nullptr;
    uint64_t refused = 0;
};

}  // namespace vorn
