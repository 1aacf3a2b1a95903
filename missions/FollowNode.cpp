#include "missions/FollowNode.h"

#include "core/Constants.h"
#include "engine/Node.h"

namespace vorn {

void FollowNode::LateUpdate() {
    if (!target) target = Handle<Node>(Node::FindWithTag(Constants::PLAYER_TAG));
    if (Node* t = target.Get())
        node()->SetPosition(t->position() + (offsetAlongTarget ? t->rotation() * offset : offset));
}

}  // namespace vorn
