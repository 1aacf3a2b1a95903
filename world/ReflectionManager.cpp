/*
 * Copies a template node under a target, gives the copy the template's local placement and
 * switches the copy on.
 */
#include "world/ReflectionManager.h"

#include "engine/Node.h"

namespace vorn {

Node* ReflectionManager::ApplyReflection(Node* target) {
    Node* t = reflectionTemplate.Get();
    if (!t || !target) return nullptr;
    Node* copy = Node::Instantiate(*t, target);
    copy->localPosition = t->localPosition;
    copy->localRotation = t->localRotation;
    copy->SetActive(true);
    return copy;
}

}  // namespace vorn
