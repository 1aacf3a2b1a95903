/*
 * Fills in the camera's per-layer cull distances once, in Awake, so later edits to the entries
 * have no effect.
 */
#include "core/LayerCullDistances.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Camera.h"

namespace vorn {

void LayerCullDistances::Awake() {
    if (!cam) cam = Handle<Camera>(GetComponent<Camera>());
    Camera* c = cam.Get();
    if (!c) {
        Log::Warning("LayerCullDistances: {} has no camera", gameObject().name);
        return;
    }
    auto table = c->layerCullDistances;
    for (const LayerDistance& entry : layerDistances) {
        if (entry.distance < 0) {
            Log::Warning("LayerCullDistances: \"{}\" has a negative distance {}; skipped",
                         entry.name, entry.distance);
            continue;
        }
        // Each set bit selects one layer: mask 0x300 with distance 500 sets layers 8 and 9 to 500
        // and leaves the others alone.
        for (int layer = 0; layer < Camera::LAYER_COUNT; ++layer)
            if (entry.mask & (1u << layer)) table[size_t(layer)] = float(entry.distance);
    }
    c->layerCullDistances = table;
}

}  // namespace vorn
