/*
 * Only the Collider components are destroyed, once, in Start; the nodes themselves stay.
 */
#include "world/ColliderDeletor.h"

#include "engine/Collider.h"
#include "engine/Node.h"

namespace vorn {

void ColliderDeletor::Start() {
    for (Collider* c : node()->GetComponentsInChildren<Collider>(true)) Node::Destroy(c);
}

}  // namespace vorn
