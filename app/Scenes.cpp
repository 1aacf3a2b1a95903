/*
 * Hands the scene manager one builder per scene: builders[i] goes with kSceneNames[i] under number
 * i, so both lists must keep the same order.
 */
#include "app/Scenes.h"

#include "core/VornScene.h"
#include "engine/SceneManager.h"

namespace vorn {

void RegisterScenes() {
    using Builder = void (*)(Scene&);
    const Builder builders[] = {BuildStartupScene, BuildMenuScene,        BuildGarageScene,
                                BuildLevelScene,   BuildSelectLevelScene, BuildPreloaderScene};
    for (int i = 0; i < 6; ++i) SceneManager::Register(i, kSceneNames[i], builders[i]);
}

}  // namespace vorn
