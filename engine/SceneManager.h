#pragma once
// The build's scene list and scene loading.
//
// Scenes are registered by number and name with a builder that creates their nodes. Loading
// replaces the active scene's nodes, except those marked DontDestroyOnLoad.
//   LoadScene:      the switch happens at the end of the current frame (never mid-phase), or
//                   at the start of the next frame when asked between frames.
//   LoadSceneAsync: the scene is built in the background on the next frame, kept inactive,
//                   and becomes the active scene at the start of the frame after (frame order
//                   step 1). Its AsyncOperation reports progress and isDone.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Scene;

struct AsyncOperation {
    float progress = 0.f;
    bool isDone = false;
    int buildIndex = -1;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void Register(int buildIndex, std::string name, Builder builder);
    static void ClearRegistry();
    static int SceneCount();
    static int IndexOf(std::string_view name);  // -1 when unknown
    static std::string NameOf(int buildIndex);

    // Both return false (and log) for an unknown scene.
    static bool LoadScene(int buildIndex);
    static bool LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    static Scene* ActiveScene();
    static int ActiveSceneIndex();
    static std::string ActiveSceneName();
    // Build indices of every scene that became active, in order (start-up diagnostics, tests).
    static const std::vector<int>& LoadHistory();

    // Runs the registered builder into scene (the engine calls it while loading).
    static void Build(int buildIndex, Scene& scene);
};

}  // namespace vorn
