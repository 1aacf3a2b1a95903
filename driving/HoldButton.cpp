/*
 * Filters out repeated states so each press or release sends its operation once, including the
 * release forced by disabling a held button.
 */
#include "driving/HoldButton.h"

#include "engine/Node.h"

namespace vorn {

void HoldButton::Set(bool value) {
    if (held == value) return;
    held = value;
    const std::string& op = value ? pressOperation : releaseOperation;
    if (Node* t = target.Get(); t && !op.empty()) t->SendMessage(op);
}

}  // namespace vorn
