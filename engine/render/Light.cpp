/*
 * Builds a new list on each call by filtering a node search down to running lights.
 */
#include "engine/render/Light.h"

#include "engine/Node.h"

namespace vorn {

std::vector<Light*> Light::AllLights() {
    std::vector<Light*> out;
    for (Light* l : Node::FindObjectsOfType<Light>())
        if (l->IsRunning()) out.push_back(l);
    return out;
}

}  // namespace vorn
