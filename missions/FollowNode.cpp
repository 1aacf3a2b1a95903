/*
 * A node with a Rigidbody is moved in FixedUpdate and one without in LateUpdate, so the two never
 * both place it.
 */
#include "missions/FollowNode.h"

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

void FollowNode::FixedUpdate() {
    auto* body = GetComponent<Rigidbody>();
    Node* t = target.Get();
    if (!body || !t) return;
    body->MovePosition(t->position() + (offsetAlongTarget ? t->rotation() * offset : offset));
    body->MoveRotation(t->rotation());
}

void FollowNode::LateUpdate() {
    if (GetComponent<Rigidbody>()) return;
    // Tried each frame until a car is found. The body path has no such lookup and needs target
    // set.
    if (!target) target = Handle<Node>(Node::FindWithTag(Constants::PLAYER_TAG));
    if (Node* t = target.Get())
        node()->SetPosition(t->position() + (offsetAlongTarget ? t->rotation() * offset : offset));
}

}  // namespace vorn
