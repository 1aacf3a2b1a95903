#include "multiplayer/NetworkObject.h"

#include "engine/Node.h"

namespace vorn {

void NetworkObject::OnNetworkInstantiate(bool local) {
    switch (type) {
        case ObjectType::OnlyLocal:
            node()->SetActive(local);
            break;
        case ObjectType::OnlyNetwork:
            node()->SetActive(!local);
            break;
        case ObjectType::Both:
            node()->SetActive(true);
            break;
        default:
            break;  // a value from a newer build: leave the object as it is
    }
}

}  // namespace vorn
