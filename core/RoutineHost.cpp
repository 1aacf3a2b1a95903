#include "core/RoutineHost.h"

namespace vorn {

void RoutineHost::OnDisable() {
    // Only the component's own switch is undone; a deactivated node stays deactivated.
    if (!enabled()) SetEnabled(true);
}

}  // namespace vorn
