#pragma once
// Gives an object the scene's reflection set-up: ApplyReflection puts a copy of the template
// under it. Returns the copy, or null when the template or the object is missing.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class ReflectionManager : public Behaviour<ReflectionManager> {
public:
    Handle<Node> reflectionTemplate;

    Node* ApplyReflection(Node* target);
};

}  // namespace vorn
