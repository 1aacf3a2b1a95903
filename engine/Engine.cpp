/*
 * Drives the whole game loop: each frame advances time, applies scene loads, makes first calls,
 * runs physics steps, services, updates and rendering, and then destroys what was scheduled.
 * Components reach the phases through ComponentLists: one that starts running waits in the starts
 * list, and RunStarts moves it on to the phase lists its class needs. Routines live in a map by id
 * and are resumed at fixed points of the frame. Destruction and scene changes are queued, so they
 * happen at known moments and not in the middle of a phase.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/ComponentList.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace vorn {
namespace {

Engine* g_current = nullptr;
constexpr double kMaxFrameSeconds = 1.0 / 3.0;  // a long stall must not run dozens of steps

// One started coroutine. The entry owns the raw handle, so whoever erases it must destroy the
// handle first. A coroutine can't be destroyed while it executes, so a stop request during its own
// run only sets stopped, and Resume does the rest.
struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    // Tells whether the owner still exists without keeping it alive; the raw pointer beside it
    // can't.
    std::weak_ptr<Object> ownerAlive;
    Routine::Handle handle;
    bool running = false;  // inside resume right now
    bool stopped = false;  // stop requested while running
};

// Logs a std::exception from a component call and returns normally, so the pass goes on with the
// next component.
template <typename F>
void Guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{} of {} threw: {}", what, c->node() ? c->node()->name : "?", e.what());
    }
}

// The frame phases in PhaseBits order.
constexpr int kFixedList = 0, kUpdateList = 1, kLateList = 2, kGuiList = 3, kPhaseCount = 4;

// Every running component of one type (and every one on an active node, for the Find lookups).
struct TypeRegistry {
    // Tells whether a component is of this registry's type; MembershipOf asks it once for each
    // concrete class.
    bool (*isA)(const Component&);
    ComponentList running{ComponentList::IsRunning, false};
    ComponentList present{ComponentList::OnActiveNode, false};
};

}  // namespace

struct Engine::Impl {
    // Declared first so that they outlive every component the members below may still hold.
    ComponentList starts{ComponentList::WaitsForStart, true};
    // A list's index equals its bit number in PhaseBits, so a mask test with 1u << p selects it.
    // Start is bit 4 and has its own list above.
    ComponentList phases[kPhaseCount] = {{ComponentList::InFramePhases, true},
                                         {ComponentList::InFramePhases, true},
                                         {ComponentList::InFramePhases, true},
                                         {ComponentList::InFramePhases, true}};
    std::vector<std::unique_ptr<TypeRegistry>> registries;
    std::unordered_map<std::type_index, TypeRegistry*> registryByType;
    // Concrete class -> the registries it belongs to, worked out on its first instance.
    std::unordered_map<std::type_index, std::vector<TypeRegistry*>> membership;
    // Begins at 1 while a list's sortedEpoch begins at 0, so the first Settle of an ordered list
    // does a full sort.
    uint64_t orderEpoch = 1;

    const std::vector<TypeRegistry*>& MembershipOf(const Component& c);

    std::map<uint64_t, RoutineEntry> routines;
    uint64_t nextRoutineId = 1;

    // A requested scene change. For a background load, built stays null until the scene has been
    // constructed, which is how ApplyPendingLoad tells its two stages apart.
    struct LoadRequest {
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
        bool async;
        int64_t requestedFrame;
        std::shared_ptr<Scene> built;
    };
    std::deque<LoadRequest> asyncLoads;
    std::optional<LoadRequest> immediateLoad;
    Scene* building = nullptr;

    std::vector<std::shared_ptr<Object>> pendingDestroys;
    std::vector<std::function<void()>> posted;
    // Keys already registered, so AddFrameService can ignore repeats.
    std::set<std::string> serviceKeys;

    void Resume(RoutineEntry& e);
};

Engine::Engine(EngineConfig config) : impl(std::make_unique<Impl>()) {
    if (g_current) Log::Warning("A second Engine replaces the current one");
    backendPtr = config.backend ? std::move(config.backend) : std::make_unique<HeadlessBackend>();
    active = std::make_shared<Scene>();
    active->name = "";
    active->live = true;
    persistent = std::make_shared<Scene>();
    persistent->name = "DontDestroyOnLoad";
    persistent->live = true;
    g_current = this;
    // Time is static state shared by successive engines, so each new one has to set it back.
    Time::deltaTime = Time::unscaledDeltaTime = Time::fixedDeltaTime;
    Time::time = Time::unscaledTime = Time::fixedTime = 0;
    Time::timeScale = 1.f;
    Time::frameCount = 0;
    Time::fixedStepCount = 0;
    Time::inFixedStep = false;
    Input::Reset();
}

Engine::~Engine() {
    // Tear the scenes down with the full lifecycle so components can release what they hold.
    for (auto* s : {active.get(), persistent.get()}) {
        // Walks a copy, so the loop does not depend on what teardown does to the scene's own root
        // list.
        auto roots = s->roots;
        for (auto& r : roots) {
            r->destroyPending = true;
            r->RefreshActive(true);
            DestroyNow(*r);
        }
        s->roots.clear();
    }
    // The map holds raw coroutine handles, so frames that are still suspended have to be destroyed
    // by hand before the entries go.
    for (auto& [id, e] : impl->routines)
        if (e.handle) e.handle.destroy();
    impl->routines.clear();
    // Services go last: the scenes' OnDestroy calls above may still use them.
    serviceList.ShutDown();
    // A newer engine may have taken over the pointer; then it must stay.
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() {
    return g_current;
}
// Needs an existing engine, as the pointer is not checked; Current is the form that can return
// null.
Engine& Engine::Get() {
    return *g_current;
}

// While BuildScene runs this is the scene under construction, which is not active yet.
Scene* Engine::creationScene() {
    return impl->building ? impl->building : active.get();
}

void Engine::Quit(int code) {
    quitRequested = true;
    exitCode = code;
}

void Engine::Post(std::function<void()> action) {
    impl->posted.push_back(std::move(action));
}

void Engine::AddFrameService(std::string_view key, std::function<void()> service) {
    // The first service under a key stays; later ones with the same key are dropped.
    if (!impl->serviceKeys.insert(std::string(key)).second) return;
    frameServices.push_back(std::move(service));
}

// ---- routines ----

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    // Takes the coroutine out of the Routine object, so from here on the map entry is responsible
    // for destroying it.
    auto h = routine.Release();
    if (!h) return {};
    uint64_t id = impl->nextRoutineId++;
    auto& e = impl->routines[id];
    e.id = id;
    e.owner = &owner;
    e.ownerAlive = owner.weak_from_this();
    e.handle = h;
    // If the body finishes within this first run its entry is already gone on return, and the
    // handle returned below names a routine that no longer runs.
    impl->Resume(e);  // runs at once up to its first wait
    return RoutineHandle{id};
}

void Engine::Impl::Resume(RoutineEntry& entry) {
    uint64_t id = entry.id;
    entry.running = true;
    // Clears the old wait. A body that suspends without setting a new one is resumed by the next
    // pass that is not a physics pass.
    entry.handle.promise().wait = WaitKind::None;
    entry.handle.resume();
    // The map may have grown during resume; re-find the entry.
    auto it = routines.find(id);
    if (it == routines.end()) return;
    RoutineEntry& e = it->second;
    e.running = false;
    // The coroutine is suspended or finished at this point, so a stop requested during its run can
    // now be carried out.
    if (e.stopped || e.handle.done()) {
        e.handle.destroy();
        routines.erase(it);
        return;
    }
    auto& p = e.handle.promise();
    // The routine asked to wait for another one. The child gets the same owner and runs at once to
    // its first wait, and the parent then waits on its id. A child that finishes immediately is no
    // longer in the map, so that wait is over at the next frame pass.
    if (p.pendingChild) {
        Routine* child = p.pendingChild;
        p.pendingChild = nullptr;
        Component* owner = e.owner;
        auto ch = std::move(*child);
        RoutineHandle childHandle = Engine::Current()->StartRoutine(*owner, std::move(ch));
        // The parent is not marked running any more, so the child may have stopped and erased it;
        // hence the second lookup.
        auto again = routines.find(id);
        if (again != routines.end()) again->second.handle.promise().waitFor = childHandle.id;
    }
}

// Does nothing for an id that is unknown or has finished. A routine stopping itself is only
// marked, and ends when it next suspends.
void Engine::StopRoutine(RoutineHandle handle) {
    auto it = impl->routines.find(handle.id);
    if (it == impl->routines.end()) return;
    if (it->second.running) {
        it->second.stopped = true;
        return;
    }
    it->second.handle.destroy();
    impl->routines.erase(it);
}

// Suspended routines go at once; one that is executing right now is marked and left for Resume to
// destroy.
void Engine::StopRoutinesOf(const Component& owner) {
    for (auto it = impl->routines.begin(); it != impl->routines.end();) {
        if (it->second.owner == &owner) {
            if (it->second.running) {
                it->second.stopped = true;
                ++it;
            } else {
                it->second.handle.destroy();
                it = impl->routines.erase(it);
            }
        } else {
            ++it;
        }
    }
}

bool Engine::IsRoutineRunning(uint64_t id) const {
    return impl->routines.count(id) != 0;
}

// physicsPass: resume routines waiting for a physics step; otherwise frame and timed waits.
void Engine::ResumeRoutines(int physicsPass) {
    // Resuming can add and erase entries, so the pass walks a copy of the ids. Routines started
    // meanwhile are not visited until a later pass, and erased ones are skipped by the lookup. The
    // map is sorted by id, so routines resume in the order they were started.
    std::vector<uint64_t> ids;
    ids.reserve(impl->routines.size());
    for (auto& [id, e] : impl->routines) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = impl->routines.find(id);
        if (it == impl->routines.end()) continue;
        RoutineEntry& e = it->second;
        // The owner has been freed, so the routine ends without running again.
        if (e.ownerAlive.expired()) {
            e.handle.destroy();
            impl->routines.erase(it);
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::PhysicsStep:
                // Counts must go past until, while the time waits below need only reach it: with
                // until at 5, step 5 still waits and step 6 is ready, but a time of 5.0 is enough.
                ready = physicsPass && double(Time::fixedStepCount) > p.until;
                break;
            case WaitKind::NextFrame:
                ready = !physicsPass && double(Time::frameCount) > p.until;
                break;
            case WaitKind::GameSeconds:
                ready = !physicsPass && Time::time >= p.until;
                break;
            case WaitKind::RealSeconds:
                ready = !physicsPass && Time::unscaledTime >= p.until;
                break;
            case WaitKind::Routine:
                // A missing entry means the awaited routine finished or was stopped; both release
                // the waiter.
                ready = !physicsPass && !IsRoutineRunning(p.waitFor);
                break;
            case WaitKind::None:
                ready = !physicsPass;
                break;
        }
        if (ready) impl->Resume(e);
    }
}

// ---- phase and type lists ----

const std::vector<TypeRegistry*>& Engine::Impl::MembershipOf(const Component& c) {
    // Looks up the most derived class, since typeid on a reference to a polymorphic object gives
    // the dynamic type.
    auto it = membership.find(std::type_index(typeid(c)));
    if (it != membership.end()) return it->second;
    std::vector<TypeRegistry*> of;
    for (auto& r : registries)
        if (r->isA(c)) of.push_back(r.get());
    // An empty result is stored as well, so a class no registry wants is not tested again. The
    // returned reference stays valid until TypeList clears the cache.
    return membership.emplace(std::type_index(typeid(c)), std::move(of)).first->second;
}

// Called when a component begins to run. Before its Start it joins only the starts list;
// afterwards it goes straight back into its phase lists. A class with no phases joins neither, but
// the type registries still get it.
void Engine::StartedRunning(Component& c) {
    const uint32_t mask = c.PhaseMask();
    if (!c.started) {
        if (mask) impl->starts.Add(c);
    } else {
        for (int p = 0; p < kPhaseCount; ++p)
            if (mask & (1u << p)) impl->phases[p].Add(c);
    }
    if (!impl->registries.empty())
        for (TypeRegistry* r : impl->MembershipOf(c)) r->running.Add(c);
}

// Only the lookup lists care about presence, so without registries there is nothing to do.
void Engine::Appeared(Component& c) {
    if (impl->registries.empty()) return;
    for (TypeRegistry* r : impl->MembershipOf(c)) r->present.Add(c);
}

void Engine::HierarchyReordered() {
    // Ordered lists compare this number at their next Settle, so many moves between two passes
    // cost each list one sort.
    ++impl->orderEpoch;
}

// Returns a type's components from a registry created on the first request. The reference is to
// the list's own items: entries can be null after a removal, and another call for the same type
// and kind may rearrange them.
const std::vector<Component*>& Engine::TypeList(std::type_index type, bool (*isA)(const Component&),
                                                bool running) {
    auto it = impl->registryByType.find(type);
    TypeRegistry* r = nullptr;
    if (it != impl->registryByType.end()) {
        r = it->second;
    } else {
        impl->registries.push_back(std::make_unique<TypeRegistry>());
        r = impl->registries.back().get();
        r->isA = isA;
        impl->registryByType.emplace(type, r);
        // Cached answers were worked out without the new registry and would leave it out.
        impl->membership.clear();  // every class is asked again, this registry included
        // Once per type and engine: the components already there.
        Node::VisitScene([&](Node& n) {
            if (!n.activeInHierarchy()) return false;
            for (auto& c : n.Components()) {
                if (!isA(*c)) continue;
                if (c->present) r->present.Add(*c);
                if (c->running) r->running.Add(*c);
            }
            return true;
        });
    }
    ComponentList& list = running ? r->running : r->present;
    // Settling here makes components that joined since the last lookup show up at once.
    list.Settle(impl->orderEpoch);
    return list.Items();
}

// ---- phases ----

void Engine::RunStarts() {
    ComponentList& list = impl->starts;
    list.Settle(impl->orderEpoch);
    // Components that start running during these calls join the list for the next frame.
    const auto& items = list.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i];
        // A component stopped or removed by an earlier Start in this pass is skipped, and is not
        // marked as started.
        if (!c || !c->running || c->started) continue;
        // Set before the call, so a Start that throws is not repeated on the next frame.
        c->started = true;
        const uint32_t mask = c->PhaseMask();
        // Joining happens before the physics and update phases of this same frame, so the
        // component takes part in them right away. If its Start disables it, the membership test
        // at the next Settle turns it away.
        for (int p = 0; p < kPhaseCount; ++p)
            if (mask & (1u << p)) impl->phases[p].Add(*c);
        if (mask & kStartPhase) Guarded(c, "Start", [&] { c->Start(); });
    }
    list.DropItems();
}

void Engine::RunPhase(int phase, void (Component::*call)()) {
    ++phaseDepth;
    ComponentList& list = impl->phases[phase];
    list.Settle(impl->orderEpoch);
    // The items stay put during the pass: components that start running now join at the next
    // pass, and one that stops (or is destroyed) before its turn is skipped here.
    const auto& items = list.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i];
        if (!c || !c->running || !c->started) continue;
        Guarded(c, "Frame call", [&] { (c->*call)(); });
    }
    --phaseDepth;
}

void Engine::Frame() {
    double now = backendPtr->Now();
    // The first frame has no earlier clock reading to subtract, so it counts as one fixed step.
    double real = firstFrame ? double(Time::fixedDeltaTime) : now - lastNow;
    lastNow = now;
    Frame(real);
}

void Engine::Frame(double realSeconds) {
    ++phaseDepth;
    // A clock that went backwards counts as zero. A 2 s stall is cut to a third of a second, which
    // at normal time scale and 0.02 s steps means about 16 physics steps and not 100.
    realSeconds = std::clamp(realSeconds, 0.0, kMaxFrameSeconds);
    // The first frame advances game time by exactly one fixed step, whatever the time scale.
    float scaled = firstFrame ? Time::fixedDeltaTime : float(realSeconds * Time::timeScale);
    Time::unscaledDeltaTime = float(realSeconds);
    Time::deltaTime = scaled;
    Time::time += scaled;
    Time::unscaledTime += realSeconds;
    ++Time::frameCount;

    // 1. a load requested between frames, then finished background loads
    ApplyPendingLoad(false);
    ApplyPendingLoad(true);
    // 2. first-frame calls
    RunStarts();
    // 3. physics
    accumulator += scaled;
    // The small tolerance lets a step run when rounding leaves the accumulator just under a full
    // step. What remains carries over: 0.05 s at 0.02 s per step runs two steps and keeps 0.01 s.
    while (accumulator >= Time::fixedDeltaTime - 1e-7) {
        accumulator -= Time::fixedDeltaTime;
        Time::inFixedStep = true;
        // Code running inside a step reads the step length as deltaTime; the frame's own value is
        // put back after the loop.
        Time::deltaTime = Time::fixedDeltaTime;
        RunPhase(kFixedList, &Component::FixedUpdate);
        if (physicsStep) physicsStep(Time::fixedDeltaTime);
        // Counted before routines resume, so those waiting for a physics step see this one as
        // completed.
        ++Time::fixedStepCount;
        Time::fixedTime += Time::fixedDeltaTime;
        ResumeRoutines(1);
        Time::inFixedStep = false;
    }
    Time::deltaTime = scaled;
    // 4. input and main-thread hand-offs from services
    backendPtr->BeginFrame();
    Input::BeginFrame();
    // By index, on a copy: a service may register another while the list is walked.
    for (size_t i = 0; i < frameServices.size(); ++i) {
        auto service = frameServices[i];
        try {
            service();
        } catch (const std::exception& e) {
            Log::Error("Frame service threw: {}", e.what());
        }
    }
    // Taken out before running, so an action that posts another one adds it to the next frame's
    // batch and can't keep this loop going.
    auto posted = std::move(impl->posted);
    impl->posted.clear();
    for (auto& action : posted) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error("Posted action threw: {}", e.what());
        }
    }
    // 5-7.
    RunPhase(kUpdateList, &Component::Update);
    // Frame and timed waits resume between Update and LateUpdate, so LateUpdate sees what the
    // routines changed.
    ResumeRoutines(0);
    RunPhase(kLateList, &Component::LateUpdate);
    // 8.
    backendPtr->Render();
    RunPhase(kGuiList, &Component::OnGui);
    backendPtr->RenderInterface();
    // 9.
    FlushDestroys();
    --phaseDepth;
    // An immediate load requested during this frame is applied only now, when no phase is walking
    // components of the old scene.
    ApplyPendingLoad(false);
    backendPtr->EndFrame();
    if (backendPtr->WantsQuit()) Quit(0);
    firstFrame = false;
}

// A negative maxFrames means no limit. Quit is checked between frames, so the frame that requests
// it still completes.
int Engine::Run(int64_t maxFrames) {
    for (int64_t i = 0; (maxFrames < 0 || i < maxFrames) && !quitRequested; ++i) Frame();
    return exitCode;
}

// The predicate is asked before each frame and once more after the last, so with maxFrames at 0 it
// is still asked once. A quit request does not end this loop.
bool Engine::RunUntil(const std::function<bool()>& predicate, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        Frame();
    }
    return predicate();
}

// ---- destroy ----

void Engine::ScheduleDestroy(std::shared_ptr<Object> obj) {
    // The shared pointer keeps the object alive until FlushDestroys reaches it.
    impl->pendingDestroys.push_back(std::move(obj));
}

// Ends a component for good, once: routines first, then OnDisable if it was running, then
// OnDestroy if it was ever awake. The flag is set before any hook, so a hook that leads back here
// returns at once.
void Engine::DestroyNow(Component& c) {
    if (c.destroyedCalled) return;
    c.destroyedCalled = true;
    c.StopAllRoutines();
    if (c.running) {
        c.SetRunning(false);
        Guarded(&c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.awoken) Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
    // Set directly and not through SetPresent, which would only request a recheck; LeaveLists
    // takes the component out immediately.
    c.present = false;
    c.LeaveLists();
    if (Node* n = c.owner) {
        auto& list = n->components;
        auto keep = c.shared_from_this();  // survive until the erase returns
        std::erase_if(list, [&](auto& p) { return p.get() == &c; });
    }
}

// Children go before their parent's own components, so a child's OnDestroy can still reach the
// parent. The copies are needed because destroying a component erases it from n.components during
// the walk.
void Engine::DestroyNow(Node& n) {
    auto keep = std::static_pointer_cast<Node>(n.shared_from_this());
    auto kids = n.children;
    for (auto& ch : kids) DestroyNow(*ch);
    auto comps = n.components;
    for (auto& c : comps) DestroyNow(*c);
    n.DetachFromParent();
}

void Engine::FlushDestroys() {
    // OnDestroy may schedule further objects; the loop repeats until none are left, so they go in
    // the same flush.
    while (!impl->pendingDestroys.empty()) {
        auto list = std::move(impl->pendingDestroys);
        impl->pendingDestroys.clear();
        for (auto& obj : list) {
            if (auto* n = dynamic_cast<Node*>(obj.get()))
                DestroyNow(*n);
            else if (auto* c = dynamic_cast<Component*>(obj.get()))
                DestroyNow(*c);
        }
    }
}

// ---- scenes ----

std::shared_ptr<Scene> Engine::BuildScene(int buildIndex) {
    auto scene = std::make_shared<Scene>();
    scene->buildIndex = buildIndex;
    scene->name = SceneManager::NameOf(buildIndex);
    // Remembered and restored, so a build started inside another one returns to the outer scene.
    Scene* previous = impl->building;
    impl->building = scene.get();
    try {
        SceneManager::Build(buildIndex, *scene);
    } catch (const std::exception& e) {
        // The scene is still returned with whatever was built before the exception, and the load
        // goes ahead with it.
        Log::Error("Building scene {} \"{}\" failed: {}", buildIndex, scene->name, e.what());
    }
    impl->building = previous;
    return scene;
}

void Engine::QueueSceneLoad(int buildIndex, std::shared_ptr<AsyncOperation> op, bool async) {
    // Records the frame of the request, which a background load uses to wait for a later one.
    Impl::LoadRequest req{buildIndex, std::move(op), async, Time::frameCount, nullptr};
    if (async) {
        impl->asyncLoads.push_back(std::move(req));
    } else {
        // Never inside the caller: the component asking may belong to the scene going away.
        // Applied at the end of this frame, or at the start of the next outside a frame.
        impl->immediateLoad = std::move(req);
    }
}

void Engine::ApplyPendingLoad(bool asyncOnly) {
    if (!asyncOnly) {
        if (impl->immediateLoad) {
            // Taken out and cleared before loading, so a load requested by the hooks that run here
            // is kept for the next call.
            auto req = std::move(*impl->immediateLoad);
            impl->immediateLoad.reset();
            FlushDestroys();
            DoLoad(req.buildIndex, BuildScene(req.buildIndex));
            if (req.op) {
                req.op->progress = 1.f;
                req.op->isDone = true;
            }
        }
        return;
    }
    // A background load is built on the frame after its request and becomes active on the
    // frame after that, so a loading screen gets at least one frame on screen.
    if (impl->asyncLoads.empty()) return;
    // Only the oldest request is worked on, so background loads finish one after another in the
    // order they were asked for.
    auto& req = impl->asyncLoads.front();
    if (!req.built) {
        // A request made in frame 10 is built in frame 11 and becomes active in frame 12.
        if (Time::frameCount <= req.requestedFrame) return;
        req.built = BuildScene(req.buildIndex);
        // Signals that the scene is built but not active yet; isDone stays unset until the switch.
        if (req.op) req.op->progress = 0.9f;
        return;
    }
    // req refers to the queue's front element, so its contents must be moved out before the pop.
    auto done = std::move(req);
    impl->asyncLoads.pop_front();
    FlushDestroys();
    DoLoad(done.buildIndex, done.built);
    if (done.op) {
        done.op->progress = 1.f;
        done.op->isDone = true;
    }
}

// Replaces the active scene and leaves the persistent one alone. All old roots are marked and
// refreshed before the first is destroyed, so destruction finds the whole old scene already marked
// as going away.
void Engine::DoLoad(int buildIndex, std::shared_ptr<Scene> built) {
    auto old = active;
    auto roots = old->roots;
    for (auto& r : roots) {
        r->destroyPending = true;
        r->RefreshActive(true);
    }
    for (auto& r : roots) DestroyNow(*r);
    old->roots.clear();
    active = built;
    // Must come before the roots are refreshed, because components only react to being enabled in
    // a live scene.
    active->live = true;
    history.push_back(buildIndex);
    Log::Info("Scene {} \"{}\" loaded", buildIndex, active->name);
    // Hooks run by the refresh may add or remove roots, so the walk uses a copy.
    auto newRoots = active->roots;
    for (auto& r : newRoots) {
        // Makes RefreshActive begin from an inactive root, whatever the build left in the flag.
        r->hierarchyActive = false;
        r->RefreshActive(true);
    }
}

}  // namespace vorn
