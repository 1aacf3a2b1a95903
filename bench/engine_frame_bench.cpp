// Headless frame cost at town scale: the engine's own work per frame must follow the components
// that do something, not the number of nodes in the scene.
//   BM_FrameManyNodesFewUpdates/20001: 20,001 nodes, 500 of them updating: at most 0.05 ms.
//   BM_FrameStaticRenderers: 100,000 static nodes with renderers, 1,000 updating: at most 0.3 ms.
// Run on one core: taskset -c 2 build/release/bench/bench_engine_frame_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/MeshRenderer.h"

using namespace vorn;

namespace {

// Bobs its node up and down, like a sign or a lamp swaying: a real per-frame write.
class Bobber : public Behaviour<Bobber> {
public:
    float phase = 0.f;
    void Update() override {
        phase += Time::deltaTime;
        node()->localPosition.y = std::sin(phase);
    }
};

// Scenery: no per-frame call of its own.
class Marker : public Behaviour<Marker> {
public:
    int value = 0;
};

// groups x perGroup leaves under one root; every stride-th leaf updates. The others carry
// `Static` (a plain marker or a renderer), and so do the updating ones when staticEverywhere.
template <typename Static>
Node* BuildScene(int groups, int perGroup, int updating, bool staticEverywhere = false) {
    Node* root = Node::Create("World");
    const int leaves = groups * perGroup;
    const int stride = updating > 0 ? leaves / updating : leaves + 1;
    int leaf = 0, made = 0;
    for (int g = 0; g < groups; ++g) {
        Node* group = Node::Create("Block", root);
        group->localPosition = Vec3(float(g % 50) * 40.f, 0.f, float(g / 50) * 40.f);
        for (int i = 0; i < perGroup; ++i, ++leaf) {
            Node* n = Node::Create("Prop", group);
            n->localPosition = Vec3(float(i % 10) * 4.f, 0.f, float(i / 10) * 4.f);
            const bool updates = made < updating && leaf % stride == 0;
            if (!updates || staticEverywhere) n->AddComponent<Static>();
            if (updates) {
                n->AddComponent<Bobber>();
                ++made;
            }
        }
    }
    return root;
}

void RunFrames(benchmark::State& state, Engine& engine) {
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60.0);  // Start and the first steps
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations());
}

// 20,001 nodes: the root, 200 blocks and 19,800 props; 500 props update.
void BM_FrameManyNodesFewUpdates(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Engine engine;
    const int groups = int(state.range(0)) / 100;
    BuildScene<Marker>(groups, 99, 500);
    RunFrames(state, engine);
}
BENCHMARK(BM_FrameManyNodesFewUpdates)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// 100,000 props with a renderer each (1,000 blocks of 100), 1,000 of them updating.
void BM_FrameStaticRenderers(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Engine engine;
    BuildScene<MeshRenderer>(1000, 100, 1000, true);
    RunFrames(state, engine);
}
BENCHMARK(BM_FrameStaticRenderers)->Unit(benchmark::kMicrosecond);

// Reading the world position of a static node four levels down.
void BM_StaticWorldPosition(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Engine engine;
    Node* n = Node::Create("a");
    for (int depth = 0; depth < 3; ++depth) {
        n = Node::Create("b", n);
        n->localPosition = Vec3(1.f, 2.f, 3.f);
        n->localRotation = QuatFromEuler(Vec3(0.f, 30.f, 0.f));
    }
    for (auto _ : state) benchmark::DoNotOptimize(n->position());
}
BENCHMARK(BM_StaticWorldPosition);

// FindObjectOfType for a type held by one node at the far end of a 20,000-node scene (a
// controller looked up in Start).
class Controller : public Behaviour<Controller> {};

void BM_FindObjectOfTypeInLargeScene(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Engine engine;
    BuildScene<Marker>(200, 100, 0);
    Node::Create("Controller")->AddComponent<Controller>();
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) benchmark::DoNotOptimize(Node::FindObjectOfType<Controller>());
}
BENCHMARK(BM_FindObjectOfTypeInLargeScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
