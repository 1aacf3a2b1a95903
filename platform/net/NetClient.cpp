/*
 * Runs one ENet connection to a room server as a state machine driven by polling. Requests check
 * the state, move it on where needed and queue a message; Service then takes in events, hands
 * received bytes to HandleMessage, enforces the deadlines and sends object states. Connections
 * that end through Service go through EndConnection, which tears down the host and room before
 * telling listeners. Buffers and the object tables are shared without locks, so calls belong on
 * one thread.
 */
#include "platform/net/NetClient.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "engine/Log.h"
#include "platform/net/LogText.h"

namespace vorn {

namespace {

// A send that went out late keeps the lead longer for a few seconds after.
constexpr double LATENESS_FORGET_PER_SECOND = 0.01;

// Server messages can carry whole property tables of a room; keep ENet's reassembly bounded.
constexpr size_t CLIENT_MAX_MESSAGE_BYTES = 16 * 1024 * 1024;

}  // namespace

const char* ClientStateName(ClientState state) {
    switch (state) {
        case ClientState::DISCONNECTED:
            return "DISCONNECTED";
        case ClientState::CONNECTING:
            return "CONNECTING";
        case ClientState::AUTHENTICATING:
            return "AUTHENTICATING";
        case ClientState::CONNECTED_TO_MASTER:
            return "CONNECTED_TO_MASTER";
        case ClientState::JOINING:
            return "JOINING";
        case ClientState::IN_ROOM:
            return "IN_ROOM";
        case ClientState::LEAVING:
            return "LEAVING";
        case ClientState::DISCONNECTING:
            return "DISCONNECTING";
    }
    // The switch has no default, so compilers with enum warnings on point out a state added
    // without a name; this line covers values outside the enum.
    return "?";
}

// An ending decided inside Connect or Disconnect, kept until the next Service reports it. With
// failure set, listeners get OnConnectionFailed before OnDisconnected.
struct NetClient::Deferred {
    DisconnectCause cause;
    std::string reason;
    bool failure;
};

double NetClient::Now() {
    using namespace std::chrono;
    // Steady time does not jump when the system clock is changed, so deadlines and send times stay
    // comparable.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

NetClient::NetClient(NetClientSettings s)
    : settings(s), localPlayer(std::make_shared<NetPlayer>()) {
    localPlayer->isLocal = true;
    localPlayer->client = this;
}

NetClient::~NetClient() {
    // Moved out first, so a listener that calls RemoveListener from OnClientDestroyed does not
    // change the vector being walked.
    auto gone = std::move(listeners);
    for (NetListener* l : gone) l->OnClientDestroyed(this);
    if (peer && host) {
        // Sends the notice at once without waiting for an answer, and has to come before the host
        // that carries it is destroyed.
        enet_peer_disconnect_now(peer, static_cast<uint32_t>(DisconnectCause::CLIENT_REQUESTED));
    }
    DestroyHost();
    ClearRoom();
    // Callers may still hold the shared player, so its pointer back to this client must not
    // dangle.
    localPlayer->client = nullptr;
}

bool NetClient::IsConnected() const {
    return state == ClientState::CONNECTED_TO_MASTER || state == ClientState::JOINING ||
           state == ClientState::IN_ROOM || state == ClientState::LEAVING;
}

void NetClient::AddListener(NetListener* listener) {
    // Adding a listener twice has no effect; a second entry would make Emit deliver each event to
    // it twice.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void NetClient::RemoveListener(NetListener* listener) {
    std::erase(listeners, listener);
}

// ------------------------------------------------------------------ connection

bool NetClient::Connect(const std::string& hostName, uint16_t port, const std::string& version) {
    if (state != ClientState::DISCONNECTED) {
        Log::Warning("Network: Connect ignored, client is {}", ClientStateName(state));
        return false;
    }
    gameVersion = version;
    // Results of the previous connection are wiped, since a leftover serverCause would be reported
    // as the reason for the next drop.
    lastCause = DisconnectCause::NONE;
    lastReason.clear();
    serverCause = DisconnectCause::NONE;
    serverReason.clear();
    state = ClientState::CONNECTING;
    deadline = Now() + settings.connectTimeoutMs / 1000.0;
    // Failures found here still return true and leave the state at CONNECTING. The next Service
    // reports them, so listeners are not called from inside Connect.
    auto failLater = [&](std::string why) {
        Log::Warning("Network: {}", why);
        deferred = std::make_unique<Deferred>(
            Deferred{DisconnectCause::CONNECT_FAILED, std::move(why), true});
        return true;
    };
    if (!enet.Ok()) return failLater("the network library is not available");
    ENetAddress address{};
    address.port = port;
    // A literal address is tried first because it needs no lookup; only other text goes to the
    // name resolver, which can hold up the calling thread.
    if (enet_address_set_host_ip(&address, hostName.c_str()) != 0 &&
        enet_address_set_host(&address, hostName.c_str()) != 0) {
        return failLater(fmt::format("cannot resolve server address '{}'", hostName));
    }
    ENetAddress local{};
    if (!settings.bindAddress.empty() &&
        enet_address_set_host_ip(&local, settings.bindAddress.c_str()) != 0)
        return failLater(fmt::format("'{}' is not a local IPv4 address", settings.bindAddress));
    // Room for one peer, the server. Without a bind address ENet picks the interface and port, and
    // the two zeros mean no bandwidth limits.
    host = enet_host_create(settings.bindAddress.empty() ? nullptr : &local, 1, net::CHANNEL_COUNT,
                            0, 0);
    if (!host) return failLater("cannot open a UDP socket");
    // Raised before connecting so that large room messages fit: 16 MiB for one message and 32 MiB
    // for data waiting to be delivered.
    host->maximumPacketSize = CLIENT_MAX_MESSAGE_BYTES;
    host->maximumWaitingData = CLIENT_MAX_MESSAGE_BYTES * 2;
    peer = enet_host_connect(host, &address, net::CHANNEL_COUNT,
                             net::CONNECT_MAGIC | net::PROTOCOL_VERSION);
    if (!peer) {
        DestroyHost();
        return failLater("cannot start a connection");
    }
    // The silent time that counts as a loss lies between half the setting and the whole of it:
    // with 10000 ms, from 5000 to 10000.
    enet_peer_timeout(peer, 32, settings.peerTimeoutMs / 2, settings.peerTimeoutMs);
    enet_peer_ping_interval(peer, settings.pingIntervalMs);
    Log::Info("Network: connecting to {}:{} (game version '{}')", hostName, port, version);
    // Puts the connect request on the wire now instead of at the next Service.
    enet_host_flush(host);
    return true;
}

void NetClient::Disconnect() {
    switch (state) {
        case ClientState::DISCONNECTED:
        case ClientState::DISCONNECTING:
            return;
        case ClientState::CONNECTING:
            // Nothing to say goodbye to yet.
            DestroyHost();
            state = ClientState::DISCONNECTING;
            // The host is already gone and no ENet event can follow, so the next Service finishes
            // the disconnect from this record.
            deferred =
                std::make_unique<Deferred>(Deferred{DisconnectCause::CLIENT_REQUESTED, "", false});
            return;
        default:
            // Service completes this when the server's acknowledgement arrives or the deadline
            // passes, whichever is first. Until then the host must stay alive.
            enet_peer_disconnect(peer, static_cast<uint32_t>(DisconnectCause::CLIENT_REQUESTED));
            enet_host_flush(host);
            state = ClientState::DISCONNECTING;
            deadline = Now() + settings.disconnectTimeoutMs / 1000.0;
    }
}

void NetClient::Abandon() {
    DestroyHost();
    ClearRoom();
    // Drops a pending result too, so the next Service reports nothing. Unlike EndConnection, this
    // calls no listener.
    deferred.reset();
    state = ClientState::DISCONNECTED;
}

void NetClient::DestroyHost() {
    // Has to run before the host is freed, because the counters live in it. With no host the whole
    // method does nothing harmful, so repeated calls are fine.
    CollectCounters();
    if (host) enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
}

void NetClient::CollectCounters() {
    if (!host) return;
    stats.bytesSent += host->totalSentData;
    stats.bytesReceived += host->totalReceivedData;
    stats.packetsReceived += host->totalReceivedPackets;
    // Zeroed after being added, so each byte counts once: reading 500, then 200 more, gives 700.
    // The totals in stats therefore also survive reconnects.
    host->totalSentData = host->totalReceivedData = 0;
    host->totalReceivedPackets = 0;
}

const NetClientStats& NetClient::Stats() {
    CollectCounters();
    return stats;
}

uint32_t NetClient::RoundTripMs() const {
    return peer ? peer->roundTripTime : 0;
}

int NetClient::SocketHandle() const {
    return host ? static_cast<int>(host->socket) : -1;
}

void NetClient::EndConnection(DisconnectCause cause, const std::string& reason, bool failure) {
    // Everything is torn down and the state is DISCONNECTED before the listeners run, so one of
    // them may call Connect again from its callback.
    DestroyHost();
    ClearRoom();
    localPlayer->actorNumber = 0;
    state = ClientState::DISCONNECTED;
    lastCause = cause;
    lastReason = reason;
    if (failure) {
        net::LogPeerText(LogLevel::Warning, "Network: connection failed: {} {}",
                         DisconnectCauseName(cause), reason);
        Emit([&](NetListener& l) { l.OnConnectionFailed(cause, reason); });
    } else {
        Log::Info("Network: disconnected");
    }
    Emit([&](NetListener& l) { l.OnDisconnected(cause); });
}

void NetClient::ClearRoom() {
    if (room) {
        for (auto& [actor, p] : room->players) {
            // Players can outlive the room in callers' hands, so their link to the client is cut.
            // The local player keeps its link because it is reused for the next room.
            if (!p->isLocal) p->client = nullptr;
        }
        room->client = nullptr;
    }
    room.reset();
    joiningRoom.reset();
    joiningObjects.clear();
    // Object ids are tied to the room just left, so their writers, queued states and groups go
    // with them.
    objects.clear();
    writers.clear();
    queuedStates.clear();
    interestGroups.clear();
}

void NetClient::Service() {
    if (deferred) {
        // Taken out before the callbacks, since a listener that reconnects may store a new
        // deferred result.
        auto d = std::move(deferred);
        EndConnection(d->cause, d->reason, d->failure);
        return;
    }
    if (!host) return;
    ENetEvent ev;
    // The host is tested on each pass because handling an event can end the connection and free
    // it. The timeout of 0 makes this a poll that never waits.
    while (host && enet_host_service(host, &ev, 0) > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // Only now: the handshake checks the throttle values it was started with. States
                // are unreliable on purpose and ENet's throttle must never drop them.
                enet_peer_throttle_configure(peer, 5000, 2, 0);
                state = ClientState::AUTHENTICATING;
                Send(msg::Hello{net::PROTOCOL_VERSION, gameVersion, localPlayer->name});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                stats.messagesReceived++;
                HandleMessage({ev.packet->data, ev.packet->dataLength});
                // A received packet belongs to the receiver, and the bytes given to HandleMessage
                // are valid only until here.
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                // ENet has already reset the peer when it reports this event, so later sends must
                // see null and fail.
                peer = nullptr;
                // The state tells what the drop means: a requested goodbye, a connection that
                // never came up, an ending the server announced, or else the code sent with the
                // event. A code that maps to NONE is taken as a timeout.
                if (state == ClientState::DISCONNECTING) {
                    EndConnection(DisconnectCause::CLIENT_REQUESTED, "", false);
                } else if (state == ClientState::CONNECTING) {
                    EndConnection(DisconnectCause::CONNECT_FAILED, "the server did not answer",
                                  true);
                } else if (serverCause != DisconnectCause::NONE) {
                    EndConnection(serverCause, serverReason, true);
                } else {
                    auto cause = DisconnectCauseFromCode(ev.data);
                    if (cause == DisconnectCause::NONE) cause = DisconnectCause::TIMEOUT;
                    EndConnection(
                        cause,
                        cause == DisconnectCause::TIMEOUT ? "the server stopped answering" : "",
                        true);
                }
                break;
            }
            default:
                break;
        }
    }
    if (!host) return;
    double now = Now();
    // Both phases share the deadline set in Connect, so the welcome does not get a fresh allowance
    // once the transport is up.
    if ((state == ClientState::CONNECTING || state == ClientState::AUTHENTICATING) &&
        now > deadline) {
        EndConnection(DisconnectCause::CONNECT_FAILED,
                      fmt::format("no answer within {} ms", settings.connectTimeoutMs), true);
        return;
    }
    if (state == ClientState::DISCONNECTING && now > deadline) {
        EndConnection(DisconnectCause::CLIENT_REQUESTED, "", false);
        return;
    }
    if (state == ClientState::IN_ROOM && now >= nextSend) {
        double interval = 1.0 / std::max(0.1f, settings.sendRate);
        // At 10 sends a second the interval is 0.1 s. A send due at 100.00 but made at 100.03 is
        // 0.03 late; later punctual sends let that fade by 0.01 per second, so it is gone after
        // about 3 s. The cap stops one long stall from counting as more than an interval.
        double late = std::min(interval, now - nextSend);
        sendLateness = std::max(late, sendLateness - (now - lastSend) * LATENESS_FORGET_PER_SECOND);
        nextSend += interval;
        // Small delays keep the original rhythm: due at 100.00, sent at 100.03, next at 100.10.
        // After a stall until 100.25 that slot has passed, so the next is 100.35 and missed sends
        // are not made up in a burst.
        if (nextSend < now) nextSend = now + interval;
        lastSend = now;
        SendStates();
    }
    if (host) enet_host_flush(host);
}

bool NetClient::Send(const ClientMessage& m) {
    if (!peer) return false;
    scratch.clear();
    Protocol::Encode(m, scratch);
    // Only state batches may be lost, as a newer one replaces them; the rest is sent reliably.
    return SendRaw(scratch, !std::holds_alternative<msg::ClientStates>(m));
}

bool NetClient::SendRaw(std::span<const uint8_t> bytes, bool reliable) {
    if (!peer) return false;
    // ENet copies the bytes here, so the caller can reuse its buffer as soon as this returns.
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(peer, reliable ? net::CHANNEL_CONTROL : net::CHANNEL_STATE, packet) < 0) {
        // ENet takes ownership only when the send succeeds; otherwise the packet has to be freed
        // here.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ requests

bool NetClient::InLobby(const char* what) const {
    // The requests that pass this check set JOINING straight away, which makes a second one fail
    // until the state changes again.
    if (state == ClientState::CONNECTED_TO_MASTER) return true;
    Log::Warning("Network: cannot {} while {}", what, ClientStateName(state));
    return false;
}

void NetClient::SetPlayerName(const std::string& name) {
    localPlayer->name = name;
    // Before the connection is up there is nothing to send; Hello carries the name.
    if (IsConnected()) Send(msg::SetName{name});
}

bool NetClient::JoinRandomRoom(const Properties& expected, uint8_t expectedMaxPlayers,
                               MatchmakingMode mode, const LobbyDescriptor& lobby) {
    if (!InLobby("join a random room")) return false;
    state = ClientState::JOINING;
    return Send(msg::JoinRandomRoom{lobby, expected, expectedMaxPlayers, mode});
}

bool NetClient::CreateRoom(const std::string& name, const RoomOptions& options,
                           const LobbyDescriptor& lobby) {
    if (!InLobby("create a room")) return false;
    state = ClientState::JOINING;
    return Send(msg::CreateRoom{lobby, name, options});
}

bool NetClient::JoinRoom(const std::string& name) {
    if (!InLobby("join a room")) return false;
    state = ClientState::JOINING;
    return Send(msg::JoinRoom{name});
}

bool NetClient::JoinRandomOrCreateRoom(const Properties& expected, uint8_t expectedMaxPlayers,
                                       MatchmakingMode mode, const RoomOptions& options,
                                       const LobbyDescriptor& lobby) {
    if (!InLobby("join or create a room")) return false;
    state = ClientState::JOINING;
    return Send(msg::JoinRandomOrCreate{
        msg::JoinRandomRoom{lobby, expected, expectedMaxPlayers, mode}, options});
}

bool NetClient::LeaveRoom(bool becomeInactive) {
    if (state != ClientState::IN_ROOM) {
        Log::Warning("Network: cannot leave a room while {}", ClientStateName(state));
        return false;
    }
    state = ClientState::LEAVING;
    return Send(msg::LeaveRoom{becomeInactive});
}

bool NetClient::RequestRoomList(const LobbyDescriptor& lobby, uint32_t start) {
    if (!IsConnected()) return false;
    return Send(msg::RoomListRequest{lobby, start});
}

bool NetClient::SetLocalPlayerProperties(const Properties& update) {
    MergeProperties(localPlayer->properties, update);
    if (!IsConnected()) return true;  // sent with the welcome
    return Send(msg::SetPlayerProperties{0, update});
}

bool NetClient::SetPlayerPropertiesOf(uint32_t actor, const Properties& update) {
    if (!IsConnected()) return false;
    return Send(msg::SetPlayerProperties{actor, update});
}

bool NetClient::SetRoomProperties(const Properties& update) {
    if (!room || state != ClientState::IN_ROOM) return false;
    // Applied locally without waiting for the server, so the caller reads the new values at once.
    MergeProperties(room->options.customProperties, update);
    return Send(msg::SetRoomProperties{update});
}

ObjectId NetClient::Instantiate(const std::string& prefab, const Vec3& position,
                                const Quat& rotation, uint8_t group) {
    if (state != ClientState::IN_ROOM) {
        Log::Warning("Network: cannot create '{}' while {}", prefab, ClientStateName(state));
        return 0;
    }
    // The id combines the actor number with a local counter, so no round trip is needed to get
    // one. The counter is raised first and starts at 1.
    ObjectId id = MakeObjectId(localPlayer->actorNumber, ++nextLocalObject);
    // Entered before the server replies, so FindObject and a state writer work with the id
    // immediately.
    NetObject& o = objects[id];
    o.id = id;
    o.owner = localPlayer->actorNumber;
    o.prefab = prefab;
    o.position = position;
    o.rotation = rotation;
    o.group = group;
    o.isMine = true;
    Send(msg::Instantiate{id, prefab, position, rotation, group});
    return id;
}

bool NetClient::Destroy(ObjectId id) {
    if (state != ClientState::IN_ROOM) return false;
    auto it = objects.find(id);
    // An own object disappears locally at once. For other ids only the request goes out and the
    // local entry stays.
    if (it != objects.end() && it->second.isMine) {
        objects.erase(it);
        writers.erase(id);
    }
    return Send(msg::Destroy{id});
}

const NetObject* NetClient::FindObject(ObjectId id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

void NetClient::SetStateWriter(ObjectId id, StateWriter writer) {
    // An empty function removes the writer, so SendStates never calls an empty one.
    if (writer) {
        writers[id] = std::move(writer);
    } else {
        writers.erase(id);
    }
}

void NetClient::QueueState(ObjectId id, std::span<const uint8_t> state) {
    // Copied, because the caller's bytes need not live until the next batch.
    queuedStates.emplace_back(id, std::vector<uint8_t>(state.begin(), state.end()));
}

bool NetClient::SetInterestGroups(const std::vector<uint8_t>& add,
                                  const std::vector<uint8_t>& remove) {
    // Removals come first, so a group in both lists ends up on: {1, 2} with 2 removed and 2, 3
    // added gives {1, 2, 3}. Outside a room the list still changes, but nothing is sent and the
    // result is false.
    for (uint8_t g : remove) std::erase(interestGroups, g);
    for (uint8_t g : add) {
        if (std::find(interestGroups.begin(), interestGroups.end(), g) == interestGroups.end())
            interestGroups.push_back(g);
    }
    if (state != ClientState::IN_ROOM) return false;
    return Send(msg::SetInterestGroups{add, remove});
}

void NetClient::SetSendRate(float perSecond) {
    // The floor avoids dividing by zero and limits the interval to 10 s.
    settings.sendRate = std::max(0.1f, perSecond);
}

double NetClient::SecondsUntilNextSend() const {
    if (state != ClientState::IN_ROOM) return 1.0 / std::max(0.1f, settings.sendRate);
    // An overdue send gives 0, not a negative wait.
    return std::max(0.0, nextSend - Now());
}

void NetClient::SendStates() {
    stateScratch.clear();
    Protocol::BeginStates(stateScratch, msg::Type::CLIENT_STATES);
    uint16_t count = 0;
    auto flush = [&] {
        // Without this check the final call would send a packet with no states in it.
        if (count == 0) return;
        Protocol::FinishStates(stateScratch, 0, count);
        SendRaw(stateScratch, false);
        stats.statePacketsSent++;
        stats.statesSent += count;
        stateScratch.clear();
        Protocol::BeginStates(stateScratch, msg::Type::CLIENT_STATES);
        count = 0;
    };
    auto add = [&](ObjectId id, uint32_t seq, std::span<const uint8_t> data) {
        if (data.size() > 0xFFFF) return;
        // The batch goes out before an entry that would push it over the limit. The count test
        // lets a state too big for any batch travel alone instead of flushing an empty one.
        if (count > 0 && stateScratch.size() + Protocol::STATE_ENTRY_HEADER + data.size() >
                             net::MAX_STATE_PACKET_BYTES) {
            flush();
        }
        Protocol::AppendState(stateScratch, id, seq, data);
        count++;
    };
    std::vector<uint8_t> data;
    for (auto& [id, writer] : writers) {
        auto it = objects.find(id);
        // A writer may be registered for an object that is unknown or not owned; it is skipped but
        // stays registered.
        if (it == objects.end() || !it->second.isMine) continue;
        data.clear();
        // Asked before the sequence number is raised, so a skipped turn uses up no number.
        if (!writer(data)) continue;
        NetObject& o = it->second;
        // Numbers rise with each state, which lets a receiver recognise one that arrives after a
        // newer one on the unreliable channel.
        o.lastSeq++;
        add(id, o.lastSeq, data);
    }
    for (auto& [id, bytes] : queuedStates) {
        auto it = objects.find(id);
        // A known object continues the numbering its writer uses. An unknown id has nowhere to
        // keep a count, so each of its states is numbered 1.
        uint32_t seq = it != objects.end() ? ++it->second.lastSeq : 1;
        add(id, seq, bytes);
    }
    queuedStates.clear();
    // Sends the last, partly filled batch.
    flush();
}

}  // namespace vorn
