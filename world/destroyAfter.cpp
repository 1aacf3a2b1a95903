/*
 * Adds up frame time and, once destroyTime is reached, destroys the node once.
 */
#include "world/destroyAfter.h"

#include "engine/Node.h"
#include "engine/Time.h"

namespace vorn {

void destroyAfter::Update() {
    if (done) return;
    timer += Time::deltaTime;
    if (destroyTime <= timer) {
        done = true;
        Node::Destroy(node());
    }
}

}  // namespace vorn
