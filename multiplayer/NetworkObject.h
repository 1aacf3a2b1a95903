#pragma once
// Decides, when the room creates an object, where a part of it exists: only on the owner's
// device (the driver's own gauges), only on the others (a name board), or everywhere.
#include <cstdint>

#include "engine/Component.h"
#include "platform/net/INetworked.h"

namespace vorn {

class NetworkObject : public Behaviour<NetworkObject>, public INetworked {
public:
    enum class ObjectType : int32_t { OnlyLocal = 0, OnlyNetwork = 1, Both = 2 };
    ObjectType type = ObjectType::Both;

    // The room made the object; `local`: its creator is this device's player.
    virtual void OnNetworkInstantiate(bool local);
};

}  // namespace vorn
