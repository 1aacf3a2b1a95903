#include "platform/net/ServerHost.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <fmt/format.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/Log.h"

namespace vorn {

namespace {

constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;

// The host whose service call is running on this thread, for ENet's intercept callback, which
// is given no context of its own.
thread_local ServerHost* serving = nullptr;

struct Serving {
    explicit Serving(ServerHost* host) : previous(serving) { serving = host; }
    ~Serving() { serving = previous; }
    ServerHost* previous;
};

bool HalfOpenState(ENetPeerState state) {
    return state == ENET_PEER_STATE_CONNECTING || state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           state == ENET_PEER_STATE_CONNECTION_PENDING ||
           state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

// The fragments a datagram carries: fragments are the only commands that make ENet set aside a
// buffer larger than the datagram (the whole message's, at the first one that arrives).
struct Fragments {
    bool any = false;
    uint32_t largestTotal = 0;
    uint32_t messages = 0;  // messages the datagram completes (a fragment: its last one)
};

Fragments ScanCommands(const uint8_t* d, size_t n) {
    Fragments f;
    auto u16 = [&](size_t at) { return uint32_t(d[at]) << 8 | d[at + 1]; };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t off = 0;
    while (off + sizeof(ENetProtocolCommandHeader) <= n) {
        uint8_t number = d[off] & ENET_PROTOCOL_COMMAND_MASK;
        if (number == ENET_PROTOCOL_COMMAND_NONE || number >= ENET_PROTOCOL_COMMAND_COUNT) break;
        size_t size = enet_protocol_command_size(number);
        if (size == 0 || off + size > n) break;
        size_t data = 0;
        switch (number) {
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
                data = u16(off + 4);
                f.messages++;
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
                data = u16(off + 6);
                f.messages++;
                break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
                f.any = true;
                f.largestTotal = std::max(f.largestTotal, u32(off + 16));
                if (u32(off + 12) + 1 == u32(off + 8)) f.messages++;
                data = u16(off + 6);
                break;
            default:
                break;
        }
        off += size + data;
    }
    return f;
}

// When the datagram just read reached the socket, on the steady clock: rates are charged by
// arrival, so a moment the server spent busy does not turn a steady stream into a burst.
double ArrivalTime(int socket, double steadyNow) {
    timespec stamp{};
    if (ioctl(socket, SIOCGSTAMPNS, &stamp) != 0) return steadyNow;
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    double age = double(real.tv_sec - stamp.tv_sec) + double(real.tv_nsec - stamp.tv_nsec) * 1e-9;
    return age > 0 && age < 10 ? steadyNow - age : steadyNow;
}

constexpr size_t COMMAND_OVERHEAD = sizeof(ENetOutgoingCommand);

size_t WalkQueued(ENetPeer* peer) {
    size_t total = 0;
    for (ENetList* list : {&peer->outgoingCommands, &peer->sentReliableCommands}) {
        for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list);
             it = enet_list_next(it)) {
            total += reinterpret_cast<ENetOutgoingCommand*>(it)->fragmentLength + COMMAND_OVERHEAD;
        }
    }
    return total;
}

// What a peer holds of incoming messages. A disconnecting peer's queues are already freed, but
// ENet only clears its count when the slot is reset.
size_t HeldIncoming(const ENetPeer& peer) {
    switch (peer.state) {
        case ENET_PEER_STATE_DISCONNECTING:
        case ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT:
        case ENET_PEER_STATE_ZOMBIE:
        case ENET_PEER_STATE_DISCONNECTED:
            return 0;
        default:
            return peer.totalWaitingData;
    }
}

PeerId IdOf(ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

std::string AddressText(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return fmt::format("{}:{}", ip, a.port);
}

}  // namespace

void TickLateness::Add(double ms) {
    counts[size_t(std::clamp(int(ms * 10.0), 0, BUCKETS))]++;
    total++;
    maxMs = std::max(maxMs, ms);
}

double TickLateness::Percentile(double p) const {
    if (total == 0) return 0;
    auto target = uint64_t(std::ceil(p * double(total)));
    uint64_t seen = 0;
    for (int i = 0; i <= BUCKETS; ++i) {
        seen += counts[size_t(i)];
        if (seen >= target) return (i + 1) / 10.0;
    }
    return BUCKETS / 10.0;
}

void TickLateness::Clear() {
    std::fill(counts.begin(), counts.end(), 0);
    total = 0;
    maxMs = 0;
}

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
    ServerConfig serverConfig = config.server;
    serverConfig.limits.maxSessions =
        std::min(serverConfig.limits.maxSessions,
                 std::min<size_t>(config.maxClients, ENET_PROTOCOL_MAXIMUM_PEER_ID));
    server = std::make_unique<RoomServer>(serverConfig, *this);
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
    size_t slots = std::min<size_t>(maxClients + config.answerSlots, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    host = enet_host_create(&address, slots, net::CHANNEL_COUNT, 0, 0);
    if (!host) {
        Log::Error("Room server: cannot bind {}:{}", config.bindAddress, config.port);
        return false;
    }
    // Larger messages are refused as their first fragment arrives (OnDatagram). One peer can
    // hold at most one message of the largest size waiting: ENet refuses new data past
    // maximumWaitingData.
    const ServerLimits& limits = server->Config().limits;
    host->maximumPacketSize = limits.maxMessageBytes;
    host->maximumWaitingData = limits.maxMessageBytes + 4096;
    // ENet's own per-address cap counts half-open handshakes too and applies before a slot is
    // taken; a few over the session cap so the extra ones are answered instead of ignored.
    host->duplicatePeers = std::min<size_t>(limits.maxSessionsPerAddress + 4, slots);
    host->intercept = &ServerHost::Intercept;
    arrivals.assign(host->peerCount, {});
    halfOpen.assign(host->peerCount, HalfOpen{});
    slotCapacity = host->peerCount;
    host->peerCount = std::min(slotCapacity, std::max<size_t>(config.slotHeadroom, 1));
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
            // Slots are taken lowest first: the window grows before the free ones run out.
            if (size_t(ev.peer - host->peers) + config.slotHeadroom / 2 >= host->peerCount)
                ResizeSlotWindow(size_t(ev.peer - host->peers));
            PeerId id = nextPeerId++;
            ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            peers[id] = Slot{ev.peer};
            enet_peer_timeout(ev.peer, 32, config.peerTimeoutMs / 2, config.peerTimeoutMs);
            enet_peer_ping_interval(ev.peer, config.pingIntervalMs);
            // States are unreliable on purpose; ENet's own throttle would drop them under any
            // round-trip jitter, so it may only ever speed up.
            enet_peer_throttle_configure(ev.peer, 5000, 2, 0);
            server->OnConnect(id, ev.data, AddressText(ev.peer->address), Now());
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            double now = Now();
            double at = now;
            auto& queue = arrivals[ev.peer - host->peers];
            if (!queue.empty()) {
                at = std::min(now, queue.front().at);
                if (--queue.front().messages == 0) queue.pop_front();
            }
            server->OnReceive(IdOf(ev.peer), {ev.packet->data, ev.packet->dataLength}, at);
            enet_packet_destroy(ev.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            PeerId id = IdOf(ev.peer);
            server->OnDisconnect(id, ev.data != uint32_t(DisconnectCause::CLIENT_REQUESTED));
            peers.erase(id);
            ev.peer->data = nullptr;
            arrivals[ev.peer - host->peers].clear();
            break;
        }
        default:
            break;
    }
}

int ServerHost::Intercept(ENetHost*, ENetEvent*) {
    return serving ? serving->OnDatagram() : 0;
}

// Runs for every datagram before ENet reads it: notes its arrival, keeps the buffered-incoming
// figure current and turns fragments away while that figure is over budget (their senders
// resend them later).
int ServerHost::OnDatagram() {
    if (lastDatagramPeer) {
        bufferedIncoming += HeldIncoming(*lastDatagramPeer);
        bufferedIncoming -= std::min(bufferedIncoming, lastDatagramWaiting);
        lastDatagramPeer = nullptr;
    }
    const uint8_t* d = host->receivedData;
    size_t n = host->receivedDataLength;
    if (n < 2) return 1;
    unsigned header = (unsigned(d[0]) << 8) | d[1];
    if (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 1;  // never used here
    size_t headerSize = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    unsigned peerIndex =
        header & ~unsigned(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (n <= headerSize) return 0;
    Fragments f = ScanCommands(d + headerSize, n - headerSize);
    // A connection request (no peer yet) while the top slot of the window is taken: the window
    // may be full, so it grows before ENet looks for a free slot in it.
    if (peerIndex == ENET_PROTOCOL_MAXIMUM_PEER_ID && host->peerCount < slotCapacity &&
        host->peers[host->peerCount - 1].state != ENET_PEER_STATE_DISCONNECTED)
        host->peerCount =
            std::min(slotCapacity, host->peerCount + std::max<size_t>(config.slotHeadroom, 1));
    if (peerIndex < host->peerCount) {
        ENetPeer* peer = &host->peers[peerIndex];
        if (f.messages > 0) {
            if (arrivals[peerIndex].empty()) arrivalSlots.push_back(peerIndex);
            arrivals[peerIndex].push_back({StampArrival(), f.messages});
        }
        lastDatagramPeer = peer;
        lastDatagramWaiting = HeldIncoming(*peer);
    }
    if (!f.any) return 0;
    // A message over the limit is refused here, where its size is known, so the sender hears
    // why; ENet would only ignore it and leave the sender to time out.
    if (f.largestTotal > server->Config().limits.maxMessageBytes && peerIndex < host->peerCount) {
        oversized.push_back({peerIndex, f.largestTotal});
        return 1;
    }
    return bufferedIncoming > config.maxBufferedIncomingBytes ? 1 : 0;
}

// Asking the kernel for a datagram's arrival costs a system call, as much as reading it. The
// stamp is taken for the first datagram of a drain and for every STAMP_EVERY-th after it; those
// between are charged at the last stamp, a little earlier than they came, which only errs
// towards a burst of a few datagrams and never turns a backlog into one.
double ServerHost::StampArrival() {
    if (datagramsSinceStamp == 0 || datagramsSinceStamp >= STAMP_EVERY) {
        lastStamp = ArrivalTime(host->socket, Now());
        datagramsSinceStamp = 0;
    }
    datagramsSinceStamp++;
    return lastStamp;
}

// ENet walks every slot of its window at each service and flush, used or not, so the window
// follows the highest slot in use with headroom for the connections of the next sweep, instead
// of spanning the server's whole capacity. ENet gives a new connection the lowest free slot in
// the window, so in-use slots stay packed at its start; it shrinks only by more than the headroom
// (and never below a slot in use) so that it does not flap.
void ServerHost::ResizeSlotWindow(size_t highestInUse) {
    const size_t headroom = std::max<size_t>(config.slotHeadroom, 1);
    size_t want = std::min(slotCapacity, highestInUse + 1 + headroom);
    if (want > host->peerCount || want + headroom < host->peerCount) host->peerCount = want;
}

// Handshakes that are never completed hold a slot until ENet's own timeout (up to 30 s), and a
// peer that stopped reading holds what it is sent until its own timeout.
void ServerHost::SweepPeers(double now) {
    if (now < nextSweep) return;
    nextSweep = now + 0.1;
    size_t highestInUse = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED) highestInUse = i;
        if (!HalfOpenState(peer.state)) {
            halfOpen[i].connectId = 0;
        } else if (halfOpen[i].connectId != peer.connectID || halfOpen[i].since == 0) {
            halfOpen[i] = {peer.connectID, now};
        } else if (now - halfOpen[i].since > config.halfOpenSeconds) {
            enet_peer_reset(&peer);
            halfOpen[i] = {};
            stats.halfOpenExpired++;
            continue;
        }
        if (peer.state != ENET_PEER_STATE_CONNECTED || !peer.data) continue;
        auto it = peers.find(IdOf(&peer));
        if (it == peers.end() || it->second.queued < config.stalledQueueBytes) continue;
        double silent = ENET_TIME_DIFFERENCE(host->serviceTime, peer.lastReceiveTime) / 1000.0;
        if (silent < config.stalledSeconds) continue;
        Slot& slot = it->second;
        size_t queued = slot.queued = slot.queuedAtWalk = WalkQueued(slot.peer);
        if (queued < config.stalledQueueBytes) continue;
        stats.stalledDrops++;
        server->DropPeer(
            it->first, DisconnectCause::TIMEOUT,
            fmt::format("{} bytes queued and nothing heard for {:.1f} s", queued, silent), true);
    }
    ResizeSlotWindow(highestInUse);
}

// Drops the peers whose messages were too large. The running figure of buffered incoming data
// only errs high (a message handed to the rooms is not subtracted until its peer's next
// datagram), so the exact count, a walk of every slot, is only needed when it reads over budget
// and, to keep it from drifting, at the sweep. Over budget, the peers holding the most are dropped
// until it is not.
void ServerHost::EnforceIncomingBudget(bool recount) {
    for (auto [index, size] : oversized) {
        ENetPeer& p = host->peers[index];
        if (p.state == ENET_PEER_STATE_CONNECTED && p.data) {
            server->DropPeer(IdOf(&p), DisconnectCause::LIMIT_EXCEEDED,
                             fmt::format("message of {} bytes exceeds {}", size,
                                         server->Config().limits.maxMessageBytes),
                             false);
        }
    }
    oversized.clear();
    if (lastDatagramPeer) {
        bufferedIncoming += HeldIncoming(*lastDatagramPeer);
        bufferedIncoming -= std::min(bufferedIncoming, lastDatagramWaiting);
        lastDatagramPeer = nullptr;
    }
    if (!recount && bufferedIncoming <= config.maxBufferedIncomingBytes) return;
    bufferedIncoming = 0;
    for (size_t i = 0; i < host->peerCount; ++i) bufferedIncoming += HeldIncoming(host->peers[i]);
    while (bufferedIncoming > config.maxBufferedIncomingBytes) {
        ENetPeer* largest = nullptr;
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer& p = host->peers[i];
            if (p.state == ENET_PEER_STATE_CONNECTED && p.data &&
                (!largest || p.totalWaitingData > largest->totalWaitingData))
                largest = &p;
        }
        if (!largest || largest->totalWaitingData == 0) break;
        size_t held = largest->totalWaitingData;
        server->DropPeer(IdOf(largest), DisconnectCause::LIMIT_EXCEEDED,
                         fmt::format("holds {} bytes of unfinished messages while the server's "
                                     "{} byte budget for them is spent",
                                     held, config.maxBufferedIncomingBytes),
                         true);
        if (largest->state == ENET_PEER_STATE_CONNECTED) enet_peer_reset(largest);
        bufferedIncoming -= std::min(bufferedIncoming, held);
    }
}

// A service call reads datagrams until one of them completes a connection or a disconnection
// (or 256 are read) and queues the events of the rest; check_events empties that queue without
// walking the peers. Rounds go on until the socket is empty or the budget is spent: a flood that
// keeps the socket full must not hold back the rooms' ticks (their states would pile up and be
// replaced unsent); what is left is read after the tick.
bool ServerHost::Drain(double budgetSeconds) {
    Serving scope(this);
    ENetEvent ev;
    const double until = Now() + budgetSeconds;
    bool empty = true;
    datagramsSinceStamp = 0;
    while (host && enet_host_service(host, &ev, 0) > 0) {
        HandleEvent(ev);
        while (host && enet_host_check_events(host, &ev) > 0) HandleEvent(ev);
        if (!host) break;
        EnforceIncomingBudget(false);
        if (Now() >= until) {
            empty = false;
            break;
        }
        // Another service call walks every peer slot twice only to find the socket empty; it
        // is made only when a datagram is waiting (ENet reads at most 256 per call).
        if (!DatagramWaiting()) break;
    }
    if (host) {
        const double now = Now();
        EnforceIncomingBudget(now >= nextSweep);
        SweepPeers(now);
    }
    // Whatever is left matched no message (a resent datagram, a dropped peer's last words).
    for (size_t slot : arrivalSlots) arrivals[slot].clear();
    arrivalSlots.clear();
    return empty;
}

bool ServerHost::DatagramWaiting() const {
    pollfd p{host->socket, POLLIN, 0};
    // A failed query is treated as "maybe": the service call finds out.
    int n = ::poll(&p, 1, 0);
    return n != 0;
}

void ServerHost::Poll(int maxWaitMs) {
    if (!host) return;
    const bool drained = Drain(config.drainBudgetMs / 1000.0);
    double now = Now();
    double untilTick = server->Update(now);
    const bool ticked = server->LastTickDue() >= 0;
    // The read ahead of a tick sends nothing that cannot wait the moment until the tick (acks,
    // answers): one flush, one walk of the slots, per grid point.
    if (ticked || untilTick > 2 * config.drainLeadMs / 1000.0) enet_host_flush(host);
    if (ticked) lateness.Add((Now() - server->LastTickDue()) * 1000.0);
    CollectCounters();
    if (config.summarySeconds > 0 && now >= nextSummary) {
        Log::Info("{}", SummaryLine());
        nextSummary += config.summarySeconds;
        if (nextSummary < now) nextSummary = now + config.summarySeconds;
    }
    double wait = std::min(maxWaitMs / 1000.0, untilTick);
    if (wait <= 0 || !drained) return;
    if (server->RoomCount() == 0) {
        // Idle: let the first datagram wake us.
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host->socket, &condition,
                         static_cast<enet_uint32>(std::ceil(wait * 1000.0)));
    } else {
        // To the grid point itself: a tick woken late is latency for everyone in the room. The
        // loop wakes a little before it to read what has arrived, so that at the grid point only
        // the last moment's datagrams stand between the tick and the socket.
        const double lead = config.drainLeadMs / 1000.0;
        if (wait == untilTick && wait > 2 * lead) wait -= lead;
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
    for (auto& [id, slot] : peers)
        enet_peer_disconnect_now(slot.peer, uint32_t(DisconnectCause::SERVER_SHUTDOWN));
    CollectCounters();
    host->peerCount = slotCapacity;  // ENet resets every slot it was given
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

size_t ServerHost::SlotWindow() const {
    return host ? host->peerCount : 0;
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
        "{:.1f} KB/s | states {:.0f}/s in, {:.0f}/s out, {:.0f}/s replaced | drops {} refusals {} "
        "| "
        "cpu {:.3f} s/s | "
        "rss {:.1f} MB | ticks sent late p50 {:.1f} p99 {:.1f} max {:.1f} ms",
        server->RoomCount(), server->SessionCount(), server->PlayersInRooms(),
        (s.messagesIn - summaryServer.messagesIn) / dt,
        (stats.bytesReceived - summaryStats.bytesReceived) / dt / 1024.0,
        (stats.packetsSent - summaryStats.packetsSent) / dt,
        (stats.bytesSent - summaryStats.bytesSent) / dt / 1024.0,
        (s.statesIn - summaryServer.statesIn) / dt, (s.statesOut - summaryServer.statesOut) / dt,
        (s.statesReplaced - summaryServer.statesReplaced) / dt, s.drops, s.refusals,
        (cpu - summaryCpu) / dt, ProcessResidentBytes() / (1024.0 * 1024.0),
        lateness.Percentile(0.5), lateness.Percentile(0.99), lateness.maxMs);
    lateness.Clear();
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
    if (enet_peer_send(it->second.peer, reliable ? net::CHANNEL_CONTROL : net::CHANNEL_STATE,
                       packet) < 0) {
        enet_packet_destroy(packet);
        return;
    }
    it->second.queued += bytes.size() + COMMAND_OVERHEAD;
}

void ServerHost::SendMany(std::span<const PeerId> targets, std::span<const uint8_t> bytes,
                          bool reliable) {
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    for (PeerId id : targets) {
        auto it = peers.find(id);
        if (it == peers.end()) continue;
        if (enet_peer_send(it->second.peer, reliable ? net::CHANNEL_CONTROL : net::CHANNEL_STATE,
                           packet) == 0)
            it->second.queued += bytes.size() + COMMAND_OVERHEAD;
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

// The estimate only grows between walks; a walk (after every 64 KB queued, or when the estimate
// says the budget is spent) finds what is still there. Walks cost what was queued since the last
// one, so the check stays in proportion to the traffic.
size_t ServerHost::QueuedBytes(PeerId peer) {
    auto it = peers.find(peer);
    if (it == peers.end()) return 0;
    Slot& slot = it->second;
    if (slot.queued - slot.queuedAtWalk > 64 * 1024 ||
        slot.queued > server->Config().limits.maxQueuedBytesPerPeer) {
        slot.queued = slot.queuedAtWalk = WalkQueued(slot.peer);
        stats.peakQueuedBytes = std::max(stats.peakQueuedBytes, slot.queued);
    }
    return slot.queued;
}

void ServerHost::Disconnect(PeerId peer, DisconnectCause cause) {
    auto it = peers.find(peer);
    if (it != peers.end())
        enet_peer_disconnect_later(it->second.peer, static_cast<uint32_t>(cause));
}

void ServerHost::DisconnectNow(PeerId peer, DisconnectCause cause) {
    auto it = peers.find(peer);
    if (it != peers.end()) enet_peer_disconnect(it->second.peer, static_cast<uint32_t>(cause));
}

}  // namespace vorn
