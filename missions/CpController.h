#pragma once
// Picks one of several checkpoint layouts: the chosen one is shown, the others hidden, and
// the gates' messages are passed on to its "Checkpoints" child.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CpController : public Behaviour<CpController> {
public:
    std::vector<Handle<Node>> levels;  // one checkpoint layout each
    int indexCurrentLevel = 0;
    Handle<Node> checkpoints;  // the chosen layout's child named "Checkpoints"

    // False (and a logged reason, nothing changed) for an index outside `levels`.
    bool SetLevel(int index);
    void CheckpointTriggered();

    static const OperationTable& Operations();
};

}  // namespace vorn
