#include "engine/render/RenderSettings.h"

#include "engine/Node.h"

namespace vorn {

RenderSettings& RenderSettings::Current() {
    for (RenderSettings* s : Node::FindObjectsOfType<RenderSettings>())
        if (s->IsRunning()) return *s;
    // Scenes without their own settings share defaults; a fresh object each time would drop
    // changes made to it, so the defaults live as long as the process.
    static RenderSettings defaults;
    return defaults;
}

}  // namespace vorn
