#pragma once
// Shows objects while a collider with the tag is inside the volume (a mission marker's start
// dialog). Tagged colliders are not counted: the first to leave hides the objects.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class TriggeredObject : public Behaviour<TriggeredObject> {
public:
    std::vector<Handle<Node>> triggeredObjects;
    std::string tagName = "Player";

    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Show(bool visible);
};

}  // namespace vorn
