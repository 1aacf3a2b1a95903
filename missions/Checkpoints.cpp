/*
 * countFindedCheckpoints is both the number of gates passed and the index of the gate now shown. A
 * gate's message advances it through NextCheckpoint, which shows the next gate and reports to
 * main; ResetCheckpoints starts the chain again.
 */
#include "missions/Checkpoints.h"

#include <string>

#include "core/Constants.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "missions/Checkpoint.h"

namespace vorn {

void Checkpoints::Start() {
    if (!main) main = Handle<Node>(Node::FindWithTag(Constants::MAIN_TAG));
    if (!checkpoints.empty())
        if (Node* first = checkpoints.front().Get()) first->SetActive(true);
}

void Checkpoints::CheckpointTriggered() {
    NextCheckpoint();
}

// With three gates, the first two calls show gates 1 and 2 and send "1" and "2"; the third sends
// FinishLineTriggered with "3". An empty chain finishes on its first call.
void Checkpoints::NextCheckpoint() {
    countFindedCheckpoints += 1;
    const std::string count = std::to_string(countFindedCheckpoints);
    Node* m = main.Get();
    if (countFindedCheckpoints < int(checkpoints.size())) {
        if (Node* gate = checkpoints[size_t(countFindedCheckpoints)].Get()) gate->SetActive(true);
        if (m) m->SendMessage("CheckpointTriggered", count);
    } else {
        if (m) m->SendMessage("FinishLineTriggered", count);
    }
}

void Checkpoints::ResetCheckpoints() {
    countFindedCheckpoints = 0;
    for (size_t i = 0; i < checkpoints.size(); ++i)
        if (Node* gate = checkpoints[i].Get()) {
            // A gate ignores contacts while this flag is set, so showing it again is not enough
            // for another lap.
            if (auto* c = gate->GetComponent<Checkpoint>()) c->isTriggered = false;
            gate->SetActive(i == 0);
        }
}

Node* Checkpoints::CurrentGate() const {
    if (countFindedCheckpoints < 0 || countFindedCheckpoints >= int(checkpoints.size()))
        return nullptr;
    return checkpoints[size_t(countFindedCheckpoints)].Get();
}

const OperationTable& Checkpoints::Operations() {
    static const OperationTable table{
        Bind("CheckpointTriggered", &Checkpoints::CheckpointTriggered),
        Bind("NextCheckpoint", &Checkpoints::NextCheckpoint),
        Bind("ResetCheckpoints", &Checkpoints::ResetCheckpoints),
    };
    return table;
}

}  // namespace vorn
