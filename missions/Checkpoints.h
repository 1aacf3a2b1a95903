#pragma once
// An ordered chain of gates, shown one after another. Each gate passed sends the main object
// (tagged "MAIN") "CheckpointTriggered" with the count passed so far as decimal text; the last
// one sends "FinishLineTriggered" instead, and no gate is shown after it.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Checkpoints : public Behaviour<Checkpoints> {
public:
    std::vector<Handle<Node>> checkpoints;  // in the order they must be passed
    Handle<Node> main;
    int countFindedCheckpoints = 0;

    void Start() override;
    void CheckpointTriggered();
    void NextCheckpoint();
    // Back to the first gate (the next lap of a race): every gate hidden but the first.
    void ResetCheckpoints();
    // The gate to drive through now, null once the chain is done.
    Node* CurrentGate() const;

    static const OperationTable& Operations();
};

}  // namespace vorn
