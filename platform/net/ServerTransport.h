#pragma once
// What the room logic needs from the network below it. The ENet host implements it; the fuzzer
// and benchmarks use a transport that only counts.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/NetTypes.h"

namespace vorn {

using PeerId = uint32_t;

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // reliable: ordered control channel; otherwise the unreliable sequenced state channel.
    virtual void Send(PeerId peer, std::span<const uint8_t> bytes, bool reliable) = 0;
    // The same bytes to several peers, encoded and copied once.
    virtual void SendMany(std::span<const PeerId> peers, std::span<const uint8_t> bytes,
                          bool reliable) {
        for (PeerId p : peers) Send(p, bytes, reliable);
    }
    // Ends the connection once what is queued for the peer has gone out.
    virtual void Disconnect(PeerId peer, DisconnectCause cause) = 0;
    // Ends it now, discarding what is queued.
    virtual void DisconnectNow(PeerId peer, DisconnectCause cause) { Disconnect(peer, cause); }
    // Bytes queued for the peer and not yet acknowledged (an upper bound is fine).
    virtual size_t QueuedBytes(PeerId peer) { return 0; }
};

}  // namespace vorn
