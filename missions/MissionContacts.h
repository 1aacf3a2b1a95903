#pragma once
// Who touched a volume: a car's colliders may sit on child nodes of its body, so tags and
// layers are read from the body's node when there is one.
#include <string_view>

namespace vorn {

class Collider;
class Node;

Node* ContactNode(Collider& other);
bool ContactHasTag(Collider& other, std::string_view tag);

}  // namespace vorn
