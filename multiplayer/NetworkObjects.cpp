#include "multiplayer/NetworkObjects.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "multiplayer/NetworkCarController.h"
#include "multiplayer/NetworkObject.h"
#include "multiplayer/NetworkView.h"
#include "multiplayer/PlayerHolder.h"
#include "platform/net/LogText.h"
#include "platform/net/Network.h"

namespace vorn {

// Picks `client` when it is set and the game's own otherwise, then moves the listener registration
// if that choice has changed. Before OnEnable `listeningTo` is null, so the call made there only
// picks a client and OnEnable does the first registration itself.
NetClient* NetworkObjects::Client() {
    NetClient* current = client;
    if (current)
        Network::Attach(current);
    else
        current = &Network::Client();
    // `client` may be set after the component was enabled; follow it.
    if (listeningTo && listeningTo != current) {
        listeningTo->RemoveListener(this);
        listeningTo = current;
        current->AddListener(this);
    }
    return current;
}

void NetworkObjects::OnEnable() {
    listeningTo = Client();
    listeningTo->AddListener(this);
    // The installed function captures a Handle instead of `this`, so a call after the component is
    // gone returns null rather than using a dead pointer.
    NetworkInstantiator::Install(
        this,
        [h = Handle<NetworkObjects>(this)](std::string_view prefab, const Vec3& position,
                                           const Quat& rotation, uint8_t group) -> Node* {
            NetworkObjects* self = h.Get();
            return self ? self->Instantiate(std::string(prefab), position, rotation, group)
                        : nullptr;
        });
}

void NetworkObjects::OnDisable() {
    NetworkInstantiator::Uninstall(this);
    if (listeningTo) listeningTo->RemoveListener(this);
    listeningTo = nullptr;
}

void NetworkObjects::OnDestroy() {
    // After OnDisable the pointer is already null, so the listener is not removed a second time.
    if (listeningTo) listeningTo->RemoveListener(this);
    listeningTo = nullptr;
}

// Forgets the dying client without calling RemoveListener on it. With `client` null, Client()
// falls back to the game's own; with `listeningTo` null, Update stays idle until OnEnable
// registers again.
void NetworkObjects::OnClientDestroyed(NetClient* gone) {
    if (listeningTo == gone) listeningTo = nullptr;
    if (client == gone) client = nullptr;
}

Node* NetworkObjects::Instantiate(const std::string& prefab, const Vec3& position,
                                  const Quat& rotation, uint8_t group) {
    NetClient* c = Client();
    if (!c->InRoom()) {
        Log::Error("Cannot create networked object {}: not in a room", prefab);
        return nullptr;
    }
    // The model is built before the room is told, so a name that makes no model here is not
    // announced.
    Node* made = makeModel ? makeModel(prefab) : nullptr;
    if (!made) {
        Log::Error("Cannot create networked object {}: no such model", prefab);
        return nullptr;
    }
    const ObjectId id = c->Instantiate(prefab, position, rotation, group);
    // An id of 0 means the client created nothing, so the node is destroyed again and no object
    // remains that only this device has.
    if (id == 0) {
        Node::Destroy(made);
        return nullptr;
    }
    made->SetPosition(position);
    made->SetRotation(rotation);
    SetUp(made, id, true);
    // The writer can be called after the node was destroyed; the Handle then yields null and the
    // writer reports that there is no state.
    c->SetStateWriter(id, [view = Handle<NetworkView>(made->GetComponent<NetworkView>())](
                              std::vector<uint8_t>& out) {
        NetworkView* v = view.Get();
        return v && v->WriteState(out);
    });
    return made;
}

void NetworkObjects::SetUp(Node* made, ObjectId id, bool mine) {
    NetClient* c = Client();
    auto* view = made->GetComponent<NetworkView>();
    // A view that came with the model is kept and filled in; one is added only when the model has
    // none.
    if (!view) view = made->AddComponent<NetworkView>();
    view->viewId = id;
    // The owner is derived from the id, which is why OnPlayerLeftRoom can find a player's objects
    // from the map keys alone.
    view->ownerActor = ObjectOwner(id);
    view->isMine = mine;
    view->origin = origin;
    std::shared_ptr<NetPlayer> owner = mine ? c->LocalPlayer() : nullptr;
    if (!mine)
        if (auto room = c->CurrentRoom()) owner = room->GetPlayer(ObjectOwner(id));
    const PlayerHolder holder = PlayerHolder::With(owner);
    // A car is handed its owner and the camera and sets itself up. For other models the components
    // are registered with the view here, and their NetworkObject parts learn whether they are on
    // the owner's side.
    if (auto* car = made->GetComponent<NetworkCarController>()) {
        car->serverHoldSeconds = serverHoldSeconds;
        car->OnNetworkInstantiate(mine, holder, camera.Get());
    } else {
        Log::Info("Instantiate {}", made->name);
        for (auto* comp : made->GetComponentsInChildren<Component>(true)) view->Observe(comp);
        for (auto* o : made->GetComponentsInChildren<NetworkObject>(true))
            o->OnNetworkInstantiate(mine);
    }
    objects[id] = Handle<Node>(made);
}

void NetworkObjects::OnObjectCreated(const NetObject& object) {
    // A repeated announcement of a known id leaves the existing copy untouched and is not counted
    // as a refusal.
    if (objects.count(object.id)) return;
    NetClient* c = Client();
    auto room = c->CurrentRoom();
    if (object.isMine || !room || !room->GetPlayer(object.owner)) {
        ++refused;
        net::LogPeerText(LogLevel::Warning,
                         "Refused networked object {:#x} ({}): its owner {} is not another "
                         "player of the room",
                         object.id, object.prefab, object.owner);
        return;
    }
    Node* made = makeModel ? makeModel(object.prefab) : nullptr;
    if (!made) {
        // The same counter covers refused creations and refused states.
        ++refused;
        net::LogPeerText(LogLevel::Warning, "Refused networked object {:#x}: no model \"{}\"",
                         object.id, object.prefab);
        return;
    }
    made->SetPosition(object.position);
    made->SetRotation(object.rotation);
    // The server's last state of it, if any, follows as a state of its own.
    SetUp(made, object.id, false);
}

void NetworkObjects::OnObjectRemoved(const NetObject& object) {
    Remove(object.id);
}

void NetworkObjects::OnStateReceived(const NetObject& object, std::span<const uint8_t> state) {
    auto it = objects.find(object.id);
    Node* n = it == objects.end() ? nullptr : it->second.Get();
    auto* view = n ? n->GetComponent<NetworkView>() : nullptr;
    if (!view) return;  // refused or already gone
    // This device is the source of its own objects' states, so an incoming one must not overwrite
    // them.
    if (view->isMine || ObjectOwner(object.id) != view->ownerActor) {
        ++refused;
        Log::Warning("Refused a state for object {:#x}: it is not its sender's", object.id);
        return;
    }
    view->ReadState(state);
}

void NetworkObjects::OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>&) {
    // The newcomer has only the server's last state of each object, which may be partial.
    for (auto& [id, h] : objects)
        if (Node* n = h.Get())
            if (auto* view = n->GetComponent<NetworkView>(); view && view->isMine)
                view->SendFullSoon();
}

void NetworkObjects::OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& player) {
    if (!player) return;
    // Remove erases from `objects`, which would invalidate the iterator of a loop over it, so the
    // ids are collected first.
    std::vector<ObjectId> gone;
    for (auto& [id, h] : objects)
        if (ObjectOwner(id) == player->actorNumber) gone.push_back(id);
    for (ObjectId id : gone) Remove(id);
}

void NetworkObjects::OnJoinedRoom() {
    if (onJoinedRoom) onJoinedRoom(*this);
}

void NetworkObjects::OnLeftRoom() {
    RemoveAll();
}

void NetworkObjects::OnDisconnected(DisconnectCause) {
    // The others' copies go; this device's own objects stay in the scene, no longer of any
    // room, so the player's car does not vanish under the message that says why.
    for (auto& [id, h] : objects)
        if (Node* n = h.Get()) {
            auto* view = n->GetComponent<NetworkView>();
            if (!view || !view->isMine) Node::Destroy(n);
        }
    objects.clear();
}

// Unknown ids are ignored, which covers the removal of an object that was refused on creation. The
// node may already have been destroyed elsewhere; its entry is erased all the same.
void NetworkObjects::Remove(ObjectId id) {
    auto it = objects.find(id);
    if (it == objects.end()) return;
    if (Node* n = it->second.Get()) Node::Destroy(n);
    objects.erase(it);
}

// Calling this again on an empty map does nothing, so leaving the room and then disconnecting is
// harmless.
void NetworkObjects::RemoveAll() {
    for (auto& [id, h] : objects)
        if (Node* n = h.Get()) Node::Destroy(n);
    objects.clear();
}

std::vector<Node*> NetworkObjects::RemoteCars() const {
    std::vector<Node*> out;
    for (auto& [id, h] : objects)
        if (Node* n = h.Get())
            if (auto* car = n->GetComponent<NetworkCarController>(); car && car->isRemote())
                out.push_back(n);
    return out;
}

void NetworkObjects::Update() {
    if (!listeningTo) return;
    NetClient* c = Client();
    // Dividing by 2000 halves the round trip and turns milliseconds into seconds: 80 ms gives 0.04
    // s.
    const float half = float(c->RoundTripMs()) / 2000.f;
    for (auto& [id, h] : objects)
        if (Node* n = h.Get())
            if (auto* car = n->GetComponent<NetworkCarController>()) car->ownDelaySeconds = half;
}

}  // namespace vorn
