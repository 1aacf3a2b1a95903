/*
 * Fills the shared storage in Awake, ready for SceneLoader's Start to read.
 */
#include "core/PreloadTarget.h"

#include "core/SceneLoader.h"

namespace vorn {

void PreloadTarget::Awake() {
    auto& storage = SceneLoader::Storage::Instance();
    storage->sceneIndex = int(target);
    storage->loadScene = true;
}

}  // namespace vorn
