/*
 * Adds a node whose TuningController runs with its garage mode turned off.
 */
#include "app/scenes/LevelTuning.h"

#include "engine/Node.h"
#include "garage/TuningController.h"

namespace vorn {

void AddLevelTuning() {
    Node* n = Node::Create("PartsTuning");
    n->AddComponent<TuningController>()->isGarage = false;
}

}  // namespace vorn
