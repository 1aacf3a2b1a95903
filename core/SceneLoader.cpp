/*
 * Routes scene changes through a shared pending target. LoadScene records the target and opens the
 * preloader, where the component's Start picks it up and loads it in the background.
 */
#include "core/SceneLoader.h"

#include "engine/Log.h"

namespace vorn {

std::shared_ptr<SceneLoader::Storage>& SceneLoader::Storage::Instance() {
    static auto storage = std::make_shared<Storage>();
    return storage;
}

void SceneLoader::LoadScene(VornScene scene, bool usePreloader, bool async) {
    LoadScene(int(scene), usePreloader, async);
}

void SceneLoader::LoadScene(int buildScene, bool usePreloader, bool async) {
    // The preloader takes precedence: async matters only when usePreloader is false.
    if (usePreloader) {
        auto& storage = Storage::Instance();
        storage->sceneIndex = buildScene;
        storage->loadScene = true;
        SceneManager::LoadSceneAsync(int(VornScene::PRELOADER));
    } else if (async) {
        SceneManager::LoadSceneAsync(buildScene);
    } else {
        SceneManager::LoadScene(buildScene);
    }
}

void SceneLoader::Start() {
    // A copy of the pointer, not a reference: LoadTarget replaces the shared storage, and this
    // copy keeps the old target alive.
    auto taken = Storage::Instance();
    if (taken->loadScene) StartRoutine(LoadTarget(taken));
}

Routine SceneLoader::LoadTarget(std::shared_ptr<Storage> taken) {
    // A fresh storage first, so entering the preloader by other means loads nothing.
    Storage::Instance() = std::make_shared<Storage>();
    operation = SceneManager::LoadSceneAsync(taken->sceneIndex);
    while (operation && !operation->isDone) co_await NextFrame();
}

}  // namespace vorn
