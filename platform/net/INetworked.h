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

// Creation of a named object on every device of the room. The game installs the hook while it
// runs an online level (one per engine, so each engine of a test has its own); without one,
// callers log and get no object.
class NetworkInstantiator {
public:
    using Function = std::function<Node*(std::string_view prefabName, const Vec3& position,
                                         const Quat& rotation, uint8_t group)>;
    // Needs a running engine. Installing replaces the previous hook; `owner` names the
    // installer, so only it removes the hook again.
    static void Install(const void* owner, Function function);
    static void Uninstall(const void* owner);
    static bool Installed();
    // Null when no hook is installed or the hook made nothing.
    static Node* Instantiate(std::string_view prefabName, const Vec3& position,
                             const Quat& rotation, uint8_t group);
};

}  // namespace vorn
