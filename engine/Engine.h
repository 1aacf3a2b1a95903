#pragma once
// The frame loop. One Engine exists at a time; tests make their own.
//
// Frame order:
//  1. apply a finished background scene load
//  2. Start for components that run and have not had it
//  3. physics: accumulator += scaled frame time; per 0.02 s step: FixedUpdate, simulation,
//     trigger/collision calls, then routines waiting for a physics step
//  4. input for this frame becomes readable
//  5. Update
//  6. routines waiting for the next frame or for elapsed time
//  7. LateUpdate
//  8. rendering, then the interface pass (OnGui)
//  9. deferred destroys, then an immediate scene load requested this frame
// Frame time is real time since the previous frame times Time::timeScale; the first frame's is
// the fixed step. At FREEZE_TIME (1e-9) no physics step runs and game-time waits stand still.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Routine.h"
#include "engine/Services.h"

namespace vorn {

class Node;
class Component;
class Object;
class Scene;
struct AsyncOperation;

// The running components of one type, read straight from the engine's list (Engine::Running).
// In no set order. Valid until the next Running<T>() or FindObjectsOfType<T>() of the same type:
// copy it (std::vector<T*>(v.begin(), v.end())) to start or stop such components while walking.
// A component that stops running during the walk is still in it.
template <typename T>
class RunningView {
public:
    explicit RunningView(const std::vector<Component*>& items) : items(&items) {}
    class iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(Component* const* p) : p(p) {}
        T* operator*() const { return static_cast<T*>(*p); }
        iterator& operator++() {
            ++p;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++p;
            return old;
        }
        bool operator==(const iterator&) const = default;

    private:
        Component* const* p = nullptr;
    };
    iterator begin() const { return iterator(items->data()); }
    iterator end() const { return iterator(items->data() + items->size()); }
    size_t size() const { return items->size(); }
    bool empty() const { return items->empty(); }
    T* operator[](size_t i) const { return static_cast<T*>((*items)[i]); }

private:
    const std::vector<Component*>* items;
};

// Devices and drawing. The headless backend has a simulated clock and draws nothing.
class Backend {
public:
    virtual ~Backend() = default;
    virtual double Now() = 0;          // monotonic real seconds
    virtual void BeginFrame() {}       // poll devices, feed Input
    virtual void Render() {}           // draw the active scene
    virtual void RenderInterface() {}  // draw the interface after OnGui
    virtual void EndFrame() {}         // present, pace
    virtual bool WantsQuit() { return false; }
    virtual bool IsHeadless() const { return true; }
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double frameSeconds = 1.0 / 60.0) : frameSeconds(frameSeconds) {}
    double Now() override { return now; }
    void EndFrame() override { now += frameSeconds; }
    double frameSeconds;
    double now = 0;
};

struct EngineConfig {
    std::unique_ptr<Backend> backend;  // null: headless at 60 simulated frames per second
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;

    static Engine* Current();
    static Engine& Get();

    // One frame. Headless tests may pass the real seconds since the previous frame.
    void Frame();
    void Frame(double realSeconds);
    // Runs frames until Quit() or until maxFrames frames have run (maxFrames < 0: no limit).
    int Run(int64_t maxFrames = -1);
    // Runs frames until the predicate holds or maxFrames pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& predicate, int64_t maxFrames = 600);

    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quitRequested; }
    int ExitCode() const { return exitCode; }

    Backend& backend() { return *backendPtr; }

    // Hooks for services that live outside the engine core.
    std::function<void(float)> physicsStep;  // simulates one fixed step
    // Registers a service's per-frame pump, run each frame before Update, once for this engine
    // (a second call with the same key does nothing). Safe from anywhere, including from inside
    // another service's pump.
    void AddFrameService(std::string_view key, std::function<void()> service);

    // The engine's services (engine/Services.h): made on first use, shut down in reverse order of
    // creation when the engine dies, after its scenes.
    template <typename T>
    T& Service() {
        return serviceList.Get<T>();
    }
    Services& services() { return serviceList; }

    // Runs the action once on the next frame, before Update (main thread hand-off).
    void Post(std::function<void()> action);

    // Scene plumbing (SceneManager, Node).
    Scene* activeScene() { return active.get(); }
    Scene* persistentScene() { return persistent.get(); }
    Scene* creationScene();
    void QueueSceneLoad(int buildIndex, std::shared_ptr<AsyncOperation> op, bool async);
    const std::vector<int>& loadHistory() const { return history; }

    // Lifecycle plumbing (Node, Component).
    void ScheduleDestroy(std::shared_ptr<Object> obj);
    // Removal proper: OnDestroy for awoken components, then release (children first).
    static void DestroyNow(Node& node);
    static void DestroyNow(Component& component);

    // Routine plumbing (Component, awaitables).
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    bool IsRoutineRunning(uint64_t id) const;
    bool InPhase() const { return phaseDepth > 0; }

    // Every running component of type T (or derived from it), kept current as components start
    // and stop running: the cost is that of the matches, never of the scene. The first call for
    // a type walks the scene once to fill its list.
    template <typename T>
    RunningView<T> Running() {
        static_assert(std::is_base_of_v<Component, T>, "Running<T>: T must be a component");
        return RunningView<T>(TypeList(typeid(T), &IsA<T>, true));
    }
    // Lookup plumbing (Node::FindObjectsOfType): running components of the type, or with
    // running false every component of it on an active-in-hierarchy node, enabled or not.
    const std::vector<Component*>& TypeList(std::type_index type, bool (*isA)(const Component&),
                                            bool running);
    template <typename T>
    static bool IsA(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }

private:
    friend class Node;
    friend class Component;
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::unique_ptr<Backend> backendPtr;
    Services serviceList;
    std::vector<std::function<void()>> frameServices;
    std::shared_ptr<Scene> active;
    std::shared_ptr<Scene> persistent;
    std::vector<int> history;
    bool quitRequested = false;
    int exitCode = 0;
    int phaseDepth = 0;
    bool firstFrame = true;
    double lastNow = 0;
    double accumulator = 0;

    // Called by Component when it starts running or appears on an active node.
    void StartedRunning(Component& c);
    void Appeared(Component& c);
    // Nodes changed their relative order (reparented, moved between scenes).
    void HierarchyReordered();

    void RunPhase(int phase, void (Component::*call)());
    void RunStarts();
    void ApplyPendingLoad(bool asyncOnly);
    void DoLoad(int buildIndex, std::shared_ptr<Scene> built);
    std::shared_ptr<Scene> BuildScene(int buildIndex);
    void FlushDestroys();
    void ResumeRoutines(int kinds);
};

}  // namespace vorn
