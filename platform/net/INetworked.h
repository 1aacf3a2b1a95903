#pragma once
// Marks components that make their object take part in online play (the networking client's
// object view, a vehicle's state sync). Local car models disable every such component so a
// car made for this device alone never joins the network.
#include <functional>
#include <string_view>

#include "engine/Math.h"

namespace vorn {

class Node;

class INetworked {
public:
    virtual ~INetworked() = default;
};

// Creation of a named object on every device of the room, installed by the networking client.
// Empty while no client is connected: callers log and get no object.
struct NetworkInstantiator {
    using Function = std::function<Node*(std::string_view prefabName, const Vec3& position,
                                         const Quat& rotation, uint8_t group)>;
    static inline Function instantiate;
};

}  // namespace vorn
