#pragma once
// The one way to change scenes: by way of the preloader scene, which loads the target in the
// background while it shows a loading screen. The component half lives in the preloader scene.
#include <memory>

#include "core/VornScene.h"
#include "engine/Component.h"
#include "engine/SceneManager.h"

namespace vorn {

class SceneLoader : public Behaviour<SceneLoader> {
public:
    // The preloader's pending target.
    struct Storage {
        int sceneIndex = 0;
        bool loadScene = false;
        static std::shared_ptr<Storage>& Instance();
    };

    static void LoadScene(VornScene scene, bool usePreloader = true, bool async = true);
    static void LoadScene(int buildScene, bool usePreloader = true, bool async = true);

    void Start() override;
    // The target's background load, readable by the loading screen (null when none).
    std::shared_ptr<AsyncOperation> operation;

private:
    Routine LoadTarget(std::shared_ptr<Storage> taken);
};

}  // namespace vorn
