/*
 * Keeps a process-wide table from build index to scene name and builder, and turns load requests
 * into work queued on the running engine. The name overloads resolve to an index and then share
 * the index path, which checks the table before queueing. Load calls only queue; a scene gets its
 * nodes when Build runs the stored builder on it. Queries about the active scene go to the current
 * engine and fall back to null, -1 or empty values when there is none.
 */
#include "engine/SceneManager.h"

#include <map>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace vorn {
namespace {

struct Entry {
    std::string name;
    SceneManager::Builder builder;
};

// A function-local static is constructed on first use, so registration also works from static
// initialisers in other source files.
std::map<int, Entry>& Registry() {
    static std::map<int, Entry> r;
    return r;
}

// LoadHistory returns a reference, so its empty answer needs storage that outlives the call.
const std::vector<int> kNoHistory;

}  // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces both its name and its builder.
    Registry()[buildIndex] = Entry{std::move(name), std::move(builder)};
}

void SceneManager::ClearRegistry() {
    Registry().clear();
}
int SceneManager::SceneCount() {
    return int(Registry().size());
}

int SceneManager::IndexOf(std::string_view name) {
    // The map iterates in ascending index order, so a name registered twice resolves to its lowest
    // index.
    for (auto& [i, e] : Registry())
        if (e.name == name) return i;
    return -1;
}

std::string SceneManager::NameOf(int buildIndex) {
    auto it = Registry().find(buildIndex);
    return it == Registry().end() ? std::string() : it->second.name;
}

void SceneManager::Build(int buildIndex, Scene& scene) {
    auto it = Registry().find(buildIndex);
    // An unknown index or an empty builder leaves the scene untouched; calling an empty
    // std::function would throw.
    if (it != Registry().end() && it->second.builder) it->second.builder(scene);
}

static bool Known(int buildIndex) {
    if (Registry().count(buildIndex)) return true;
    Log::Error("Scene {} is not in the build's scene list", buildIndex);
    return false;
}

bool SceneManager::LoadScene(int buildIndex) {
    Engine* e = Engine::Current();
    // The engine is tested first, so a call with no engine returns false without logging.
    if (!e || !Known(buildIndex)) return false;
    Log::Info("Loading scene {} \"{}\"", buildIndex, NameOf(buildIndex));
    e->QueueSceneLoad(buildIndex, nullptr, false);
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    int i = IndexOf(name);
    if (i < 0) {
        Log::Error("Scene \"{}\" is not in the build's scene list", name);
        return false;
    }
    return LoadScene(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    Engine* e = Engine::Current();
    if (!e || !Known(buildIndex)) return nullptr;
    Log::Info("Loading scene {} \"{}\" in the background", buildIndex, NameOf(buildIndex));
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    e->QueueSceneLoad(buildIndex, op, true);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int i = IndexOf(name);
    if (i < 0) {
        Log::Error("Scene \"{}\" is not in the build's scene list", name);
        return nullptr;
    }
    return LoadSceneAsync(i);
}

Scene* SceneManager::ActiveScene() {
    Engine* e = Engine::Current();
    return e ? e->activeScene() : nullptr;
}

int SceneManager::ActiveSceneIndex() {
    Scene* s = ActiveScene();
    return s ? s->buildIndex : -1;
}

std::string SceneManager::ActiveSceneName() {
    Scene* s = ActiveScene();
    return s ? s->name : std::string();
}

const std::vector<int>& SceneManager::LoadHistory() {
    Engine* e = Engine::Current();
    return e ? e->loadHistory() : kNoHistory;
}

}  // namespace vorn
