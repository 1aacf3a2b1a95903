#pragma once
// The network side of one object of the room: which object it is, who owns it, and the
// components whose values make up its state stream. The owner's view packs those values once
// per send; a remote view unpacks what arrives into the same components, in the same order.
//
// A state is one bit stream: a header (format, whole or partial), then each observed
// component's part. Components may leave out what has not changed lately; every `fullEvery`
// sends (and after a new player joins) the state is whole, so a device that lost packets or
// came late has everything again within a second. A remote view uses partial states only once
// it has had a whole one. A state that fails any check is dropped as a whole, with the reason
// logged; the components keep their last good values.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "platform/net/BitPack.h"
#include "platform/net/INetworked.h"
#include "platform/net/NetTypes.h"

namespace vorn {

class NetClient;

// What every part of one state shares.
struct StreamContext {
    bool full = false;  // whole state: every part writes everything
    Vec3 origin{0.f};   // positions go relative to the room's origin
};

// A component that has a part in its object's state stream.
class INetworkStream {
public:
    virtual ~INetworkStream() = default;
    // Owner: append this component's part.
    virtual void WriteStream(BitWriter& out, const StreamContext& context) = 0;
    // Reader: take the part into staging; false (with why) when a value is refused.
    virtual bool ReadStream(BitReader& in, const StreamContext& context, std::string& why) = 0;
    // Reader: the whole state was good; make the staged values current.
    virtual void ApplyStream() = 0;
};

class NetworkView : public Behaviour<NetworkView>, public INetworked {
public:
    static constexpr uint32_t FORMAT = 1;

    ObjectId viewId = 0;
    uint32_t ownerActor = 0;
    bool isMine = false;
    int fullEvery = 20;  // sends; one second at the room's default rate
    Vec3 origin{0.f};    // the room's origin, which positions are relative to

    // Observes a component (once); streams go in the order they were observed.
    void Observe(Component* component);
    size_t ObservedCount() const { return observed.size(); }
    // The next send carries everything.
    void SendFullSoon() { fullCountdown = 0; }

    // Owner: the state for this send.
    bool WriteState(std::vector<uint8_t>& out);
    // Reader: false when the state was dropped (and why was logged).
    bool ReadState(std::span<const uint8_t> state);

    uint64_t statesRead() const { return read; }
    uint64_t statesDropped() const { return dropped; }
    bool hasBaseline() const { return baseline; }

private:
    std::vector<Handle<Component>> observed;
    int fullCountdown = 0;
    bool baseline = false;
    uint64_t read = 0, dropped = 0;
    uint64_t droppedLogged = 0;
};

}  // namespace vorn
