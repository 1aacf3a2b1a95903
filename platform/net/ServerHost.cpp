#include "platform/net/ServerHost.h"

#include <enet/enet.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/Log.h"

namespace vorn {

namespace {

constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;

PeerId IdOf(ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

std::string AddressText(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return fmt::format("{}:{}", ip, a.port);
}

}  // namespace

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

size_t ProcessResidentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

ServerHost::ServerHost(ServerHostConfig cfg) : config(std::move(cfg)) {
    server = std::make_unique<RoomServer>(config.server, *this);
}

ServerHost::~ServerHost() {
    if (host) Shutdown(0);
}

double ServerHost::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool ServerHost::Start() {
    if (!enet.Ok()) return false;
    ENetAddress address{};
    address.port = config.port;
    if (config.bindAddress.empty() || config.bindAddress == "0.0.0.0" ||
        config.bindAddress == "*") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, config.bindAddress.c_str()) != 0) {
        Log::Error("Room server: '{}' is not an IPv4 address to bind", config.bindAddress);
        return false;
    }
    size_t maxClients = std::min<size_t>(config.maxClients, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    host = enet_host_create(&address, maxClients, net::CHANNEL_COUNT, 0, 0);
    if (!host) {
        Log::Error("Room server: cannot bind {}:{}", config.bindAddress, config.port);
        return false;
    }
    // Slightly oversized messages must reach the room logic so the sender is dropped with a
    // reason; ENet discards anything beyond its own limit on its own.
    host->maximumPacketSize = config.server.limits.maxMessageBytes * 4;
    host->maximumWaitingData = config.server.limits.maxMessageBytes * 6;
    // The loop reads once a millisecond; the buffer must hold the datagrams of a busy moment.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, SOCKET_BUFFER_BYTES);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, SOCKET_BUFFER_BYTES);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    boundPort = bound.port;
    startTime = summaryTime = Now();
    nextSummary = startTime + config.summarySeconds;
    summaryCpu = ProcessCpuSeconds();
    Log::Info(
        "Room server listening on {}:{} (game version '{}', {} clients, {} states per second)",
        config.bindAddress.empty() ? "0.0.0.0" : config.bindAddress, boundPort,
        config.server.gameVersion, maxClients, config.server.sendRate);
    return true;
}

void ServerHost::HandleEvent(ENetEvent& ev) {
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            PeerId id = nextPeerId++;
            ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            peers[id] = ev.peer;
            enet_peer_timeout(ev.peer, 32, config.peerTimeoutMs / 2, config.peerTimeoutMs);
            enet_peer_ping_interval(ev.peer, config.pingIntervalMs);
            // States are unreliable on purpose; ENet's own throttle would drop them under any
            // round-trip jitter, so it may only ever speed up.
            enet_peer_throttle_configure(ev.peer, 5000, 2, 0);
            server->OnConnect(id, ev.data, AddressText(ev.peer->address), Now());
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            server->OnReceive(IdOf(ev.peer), {ev.packet->data, ev.packet->dataLength}, Now());
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: {
            PeerId id = IdOf(ev.peer);
            server->OnDisconnect(id, ev.data != uint32_t(DisconnectCause::CLIENT_REQUESTED));
            peers.erase(id);
            ev.peer->data = nullptr;
            break;
        }
        default:
            break;
    }
}

// A service call reads datagrams until one of them completes a connection or a disconnection
// (or 256 are read) and queues the events of the rest; check_events empties that queue without
// walking the peers. Rounds go on until the socket is empty.
void ServerHost::Drain() {
    ENetEvent ev;
    while (host && enet_host_service(host, &ev, 0) > 0) {
        HandleEvent(ev);
        while (host && enet_host_check_events(host, &ev) > 0) HandleEvent(ev);
    }
}

void ServerHost::Poll(int maxWaitMs) {
    if (!host) return;
    Drain();
    double now = Now();
    double untilTick = server->Update(now);
    enet_host_flush(host);
    CollectCounters();
    if (config.summarySeconds > 0 && now >= nextSummary) {
        Log::Info("{}", SummaryLine());
        nextSummary += config.summarySeconds;
        if (nextSummary < now) nextSummary = now + config.summarySeconds;
    }
    double wait = std::min(maxWaitMs / 1000.0, untilTick);
    if (wait <= 0) return;
    if (server->RoomCount() == 0) {
        // Idle: let the first datagram wake us.
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host->socket, &condition,
                         static_cast<enet_uint32>(std::ceil(wait * 1000.0)));
    } else {
        // To the grid point itself: a tick woken late is latency for everyone in the room.
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(now + wait))));
    }
}

void ServerHost::Run(const std::atomic<bool>& stop) {
    while (!stop.load()) Poll(server->RoomCount() ? config.pollMs : 50);
    Shutdown();
}

void ServerHost::Shutdown(uint32_t graceMs) {
    if (!host) return;
    server->DisconnectAll(DisconnectCause::SERVER_SHUTDOWN, "server is shutting down");
    enet_host_flush(host);
    double until = Now() + graceMs / 1000.0;
    while (!peers.empty() && Now() < until) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Whoever has not answered yet still gets one last word before the socket closes.
    for (auto& [id, peer] : peers)
        enet_peer_disconnect_now(peer, uint32_t(DisconnectCause::SERVER_SHUTDOWN));
    CollectCounters();
    enet_host_destroy(host);
    host = nullptr;
    peers.clear();
    Log::Info("Room server stopped");
}

void ServerHost::CollectCounters() {
    if (!host) return;
    stats.bytesSent += host->totalSentData;
    stats.bytesReceived += host->totalReceivedData;
    stats.packetsSent += host->totalSentPackets;
    stats.packetsReceived += host->totalReceivedPackets;
    host->totalSentData = host->totalReceivedData = 0;
    host->totalSentPackets = host->totalReceivedPackets = 0;
}

const ServerHostStats& ServerHost::Stats() {
    CollectCounters();
    return stats;
}

std::string ServerHost::SummaryLine() {
    CollectCounters();
    double now = Now();
    double dt = std::max(1e-6, now - summaryTime);
    double cpu = ProcessCpuSeconds();
    const ServerStats& s = server->Stats();
    std::string line = fmt::format(
        "Summary: {} rooms, {} players ({} in rooms) | in {:.0f} msg/s {:.1f} KB/s | out {:.0f} "
        "pkt/s "
        "{:.1f} KB/s | states {:.0f}/s in, {:.0f}/s out | drops {} refusals {} | cpu {:.3f} s/s | "
        "rss {:.1f} MB",
        server->RoomCount(), server->SessionCount(), server->PlayersInRooms(),
        (s.messagesIn - summaryServer.messagesIn) / dt,
        (stats.bytesReceived - summaryStats.bytesReceived) / dt / 1024.0,
        (stats.packetsSent - summaryStats.packetsSent) / dt,
        (stats.bytesSent - summaryStats.bytesSent) / dt / 1024.0,
        (s.statesIn - summaryServer.statesIn) / dt, (s.statesOut - summaryServer.statesOut) / dt,
        s.drops, s.refusals, (cpu - summaryCpu) / dt, ProcessResidentBytes() / (1024.0 * 1024.0));
    summaryTime = now;
    summaryStats = stats;
    summaryServer = s;
    summaryCpu = cpu;
    return line;
}

void ServerHost::Send(PeerId peer, std::span<const uint8_t> bytes, bool reliable) {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    if (enet_peer_send(it->second, reliable ? net::CHANNEL_CONTROL : net::CHANNEL_STATE, packet) <
        0) {
        enet_packet_destroy(packet);
    }
}

void ServerHost::SendMany(std::span<const PeerId> targets, std::span<const uint8_t> bytes,
                          bool reliable) {
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    for (PeerId id : targets) {
        auto it = peers.find(id);
        if (it != peers.end())
            enet_peer_send(it->second, reliable ? net::CHANNEL_CONTROL : net::CHANNEL_STATE,
                           packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void ServerHost::Disconnect(PeerId peer, DisconnectCause cause) {
    auto it = peers.find(peer);
    if (it != peers.end()) enet_peer_disconnect_later(it->second, static_cast<uint32_t>(cause));
}

}  // namespace vorn
