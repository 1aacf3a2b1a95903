/*
 * Reorders the node on every enable, so the sibling enabled latest ends up last.
 */
#include "ui/BringToTop.h"

#include "engine/Node.h"

namespace vorn {

void BringToTop::OnEnable() {
    gameObject().SetAsLastSibling();
}

}  // namespace vorn
