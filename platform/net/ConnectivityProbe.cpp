/*
 * Makes a single ENet connection attempt and reports how it ended. The constructor validates the
 * address and starts the attempt; Poll then services the host until a handshake, a disconnect or
 * the deadline settles the result, which stays fixed from then on.
 */
#include "platform/net/ConnectivityProbe.h"

#include <enet/enet.h>

#include "engine/Log.h"
#include "platform/net/Endpoint.h"
#include "platform/net/EnetLibrary.h"

namespace vorn {

struct ConnectivityProbe::State {
    EnetLibrary library;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    // Runs before the members are destroyed, so the host is gone before library is. The peer
    // belongs to the host and must be reset first.
    ~State() {
        if (peer) enet_peer_reset(peer);
        if (host) enet_host_destroy(host);
    }
};

ConnectivityProbe::ConnectivityProbe(const std::string& address, double timeoutSeconds)
    : st(std::make_unique<State>()), timeout(timeoutSeconds) {
    auto endpoint = Endpoint::Parse(address, 0);
    if (!endpoint || endpoint->port == 0) {
        Log::Warning("ConnectivityProbe: \"{}\" is not HOST:PORT", address);
        result = Result::Unreachable;
        return;
    }
    // The call below accepts only numeric addresses, so this one name is translated by hand.
    const std::string host = endpoint->host == "localhost" ? "127.0.0.1" : endpoint->host;
    ENetAddress target{};
    if (!st->library.Ok() || enet_address_set_host_ip(&target, host.c_str()) != 0) {
        Log::Warning("ConnectivityProbe: \"{}\" is not a numeric address", address);
        result = Result::Unreachable;
        return;
    }
    target.port = endpoint->port;
    // No listening address, one peer and one channel; the zeros leave bandwidth unlimited.
    st->host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (st->host) st->peer = enet_host_connect(st->host, &target, 1, 0);
    if (!st->peer) {
        Log::Warning("ConnectivityProbe: cannot start a connection to {}", address);
        result = Result::Unreachable;
    }
}

// Defined here because unique_ptr needs the complete State to delete it.
ConnectivityProbe::~ConnectivityProbe() = default;

ConnectivityProbe::Result ConnectivityProbe::Poll(double now) {
    // Also keeps a failed constructor's null host from being serviced.
    if (result != Result::Pending) return result;
    // The clock starts at the first Poll: with a 2 second timeout and a first call at 10, it gives
    // up at 12.
    if (deadline < 0) deadline = now + timeout;
    ENetEvent event;
    while (enet_host_service(st->host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            // The handshake is the answer; leave at once so the server keeps no slot for us.
            enet_peer_disconnect_now(st->peer, 0);
            // ENet has already reset the peer, so State's destructor must not do so again.
            st->peer = nullptr;
            return result = Result::Reachable;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            st->peer = nullptr;
            return result = Result::Unreachable;
        }
    }
    // Checked after the events, so a handshake already waiting wins even when Poll is called late.
    if (now >= deadline) result = Result::Unreachable;
    return result;
}

}  // namespace vorn
