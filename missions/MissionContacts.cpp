/*
 * Resolves a contact to its rigidbody's node, or the collider's own without one; a tag on the
 * collider's node counts first, then the body's.
 */
#include "missions/MissionContacts.h"

#include "engine/Collider.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

Node* ContactNode(Collider& other) {
    if (Rigidbody* body = other.attachedRigidbody()) return body->node();
    return other.node();
}

bool ContactHasTag(Collider& other, std::string_view tag) {
    Node* n = other.node();
    if (n && n->tag == tag) return true;
    Node* body = ContactNode(other);
    return body && body->tag == tag;
}

}  // namespace vorn
