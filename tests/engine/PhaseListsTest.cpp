// The engine keeps per-phase and per-type lists instead of walking the scene. These tests check
// them against a plain walk of the scene after random edits, and the rules for edits made in the
// middle of a phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Calls are logged in the order they happen, so comparing these lists with a Walk checks order and
// repeats as well as membership. They are globals shared by the tests, and each measured frame
// needs them cleared just before it.
std::vector<const Component*> g_updates, g_lateUpdates;

class Probe : public Behaviour<Probe> {
public:
    void Update() override { g_updates.push_back(this); }
    void LateUpdate() override { g_lateUpdates.push_back(this); }
};

// Inherits both calls from Probe through a Behaviour chain.
class ChainedProbe : public Behaviour<ChainedProbe, Probe> {};

// No per-frame calls: must never show up in a phase, but must in the lookups.
class Inert : public Behaviour<Inert> {};

// Adds an Update to Inert without a Behaviour of its own, so only its dynamic type tells.
class SneakyUpdater : public Inert {
public:
    void Update() override { g_updates.push_back(this); }
    // Behaviour was given Inert as its type argument, not this class, so the copy's type has to be
    // named here for a clone to stay a SneakyUpdater and keep its Update.
    std::shared_ptr<Component> CloneComponent() const override {
        return std::make_shared<SneakyUpdater>(*this);
    }
};

// What a full walk of the scene says, the way the engine worked before it kept lists.
std::vector<const Component*> Walk(const std::function<bool(const Component&)>& take) {
    std::vector<const Component*> out;
    Node::VisitScene([&](Node& n) {
        // Nothing below an inactive node can be active in the hierarchy, so the visitor answers
        // false here instead of true.
        if (!n.activeInHierarchy()) return false;
        for (auto& c : n.Components())
            if (take(*c)) out.push_back(c.get());
        return true;
    });
    return out;
}

// The cast looks at the dynamic type, so a ChainedProbe passes as well. IsInert likewise takes a
// SneakyUpdater.
bool IsProbe(const Component& c) {
    return dynamic_cast<const Probe*>(&c) != nullptr;
}
bool IsInert(const Component& c) {
    return dynamic_cast<const Inert*>(&c) != nullptr;
}

class PhaseLists : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_updates.clear();
        g_lateUpdates.clear();
        // Cleared here and again in TearDown, so that index 0 is this fixture's scene and no
        // registration is left over for the next test.
        SceneManager::ClearRegistry();
        SceneManager::Register(0, "Fresh", [](Scene&) {
            Node* a = Node::Create("fresh");
            a->AddComponent<Probe>();
            Node::Create("fresh child", a)->AddComponent<Probe>();
        });
    }
    void TearDown() override {
        SceneManager::ClearRegistry();
        EngineFixture::TearDown();
    }

    // Unlike Walk, this goes on below inactive nodes, so later edits can still reach and
    // reactivate them. Nodes already destroyed but still found by the visit are left out. The
    // pointers are good for one edit; RandomEdit collects them afresh each time.
    std::vector<Node*> LiveNodes() {
        std::vector<Node*> out;
        Node::VisitScene([&](Node& n) {
            if (!n.IsDestroyed()) out.push_back(&n);
            return true;
        });
        return out;
    }

    // One random edit of the scene, made between frames.
    void RandomEdit(std::mt19937& rng) {
        auto nodes = LiveNodes();
        auto pick = [&]() -> Node* {
            // The scene can run empty, and then size() - 1 would wrap to the largest size_t and
            // the index would be out of range. Callers get null instead and check for it.
            if (nodes.empty()) return nullptr;
            return nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)];
        };
        auto addSome = [&](Node* n) {
            switch (rng() % 4) {
                case 0:
                    n->AddComponent<Probe>();
                    break;
                case 1:
                    n->AddComponent<ChainedProbe>();
                    break;
                case 2:
                    n->AddComponent<Inert>();
                    break;
                default:
                    n->AddComponent<SneakyUpdater>();
                    break;
            }
        };
        Node* n = pick();
        switch (rng() % 11) {
            // Two outcomes in eleven create a node, while a node is destroyed about once in 22
            // edits, which keeps the scene populated over a seed's 450 edits.
            case 0:
            case 1:
                addSome(Node::Create("n", rng() % 4 == 0 ? nullptr : n));
                break;
            case 2:
                if (n) addSome(n);
                break;
            case 3:
                if (n) n->SetActive(!n->activeSelf());
                break;
            case 4:
                if (n && !n->Components().empty()) {
                    auto& c = n->Components()[rng() % n->Components().size()];
                    c->SetEnabled(!c->enabled());
                }
                break;
            case 5:
                if (n && rng() % 2) Node::Destroy(n);
                break;
            case 6:
                if (n && !n->Components().empty())
                    Node::Destroy(n->Components()[rng() % n->Components().size()].get());
                break;
            case 7:
                // The new parent may be neither the node itself nor one of its descendants, since
                // that would close a loop in the tree. One accepted move in five makes the node a
                // root instead.
                if (Node* p = pick(); n && p != n && (!p || !p->IsChildOf(n)))
                    n->SetParent(rng() % 5 == 0 ? nullptr : p);
                break;
            case 8:
                if (n) Node::Instantiate(*n, rng() % 2 ? pick() : nullptr);
                break;
            case 9:
                if (n && rng() % 3 == 0) Node::DontDestroyOnLoad(n);
                break;
            case 10:
                // This comes up about once in 88 edits, so roughly five times per seed: enough to
                // mix loads in without wiping the scene at each step.
                if (rng() % 8 == 0) SceneManager::LoadScene(0);
                break;
        }
    }
};

TEST_F(PhaseLists, CallsAndLookupsMatchAWalkOfTheSceneAfterRandomEdits) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The engine yields the same numbers for a seed everywhere, but uniform_int_distribution
        // may map them differently between standard libraries. A seed and step therefore pin down
        // a failure on the same library, not across all of them.
        std::mt19937 rng(seed);
        for (int i = 0; i < 20; ++i) Node::Create("start")->AddComponent<Probe>();
        for (int step = 0; step < 150; ++step) {
            for (int e = 0; e < 3; ++e) RandomEdit(rng);
            Frames(1);  // Starts whatever began running, and applies a requested load
            // Calls from the settling frame are dropped. No edits are made in the next one, so
            // what runs during it is still what Walk finds after it, and the two can be compared.
            g_updates.clear();
            g_lateUpdates.clear();
            Frames(1);
            auto running = [](const Component& c) { return c.IsRunning(); };
            auto updating = Walk([&](const Component& c) {
                // A SneakyUpdater has an Update but is no Probe, so it is asked for by itself. It
                // has no LateUpdate, which is why the second comparison leaves it out.
                return running(c) && (IsProbe(c) || dynamic_cast<const SneakyUpdater*>(&c));
            });
            ASSERT_EQ(g_updates, updating) << "step " << step;
            ASSERT_EQ(g_lateUpdates,
                      Walk([&](const Component& c) { return running(c) && IsProbe(c); }))
                << "step " << step;

            // Lookups by type: disabled components on active nodes count, in scene order.
            auto onActive = Walk(IsProbe);
            auto found = Node::FindObjectsOfType<Probe>();
            ASSERT_EQ(std::vector<const Component*>(found.begin(), found.end()), onActive);
            // The single lookup must give the first match in scene order, or null when there is
            // none. The downcast holds because Walk(IsProbe) returned nothing but Probes.
            ASSERT_EQ(Node::FindObjectOfType<Probe>(),
                      onActive.empty() ? nullptr : static_cast<const Probe*>(onActive.front()));
            auto inert = Node::FindObjectsOfType<Inert>();
            ASSERT_EQ(std::vector<const Component*>(inert.begin(), inert.end()), Walk(IsInert));

            // Compared as sets, because the order of Running is not part of what is checked here.
            std::set<const Component*> live;
            for (Probe* p : engine->Running<Probe>()) live.insert(p);
            auto all = Walk([&](const Component& c) { return running(c) && IsProbe(c); });
            ASSERT_EQ(live, std::set<const Component*>(all.begin(), all.end()));
        }
        // Next seed on a clean scene.
        for (Node* n : LiveNodes())
            if (!n->parent()) Node::Destroy(n);
        // Completes the destruction. Destroying the roots also removes nodes marked
        // DontDestroyOnLoad, which a scene load would have kept for the next seed.
        Frames(1);
    }
}

// Edits made by one component during Update, seen by a later one in the same frame.
TEST_F(PhaseLists, EditsDuringAPhaseTakeEffectAsTheRulesSay) {
    struct Case {
        const char* name;
        std::function<void(Node* target)> edit;  // made by the first node's Update
        // The target holds the one Probe in the scene, so each count is 0 or 1 and equals the size
        // of the log for that frame.
        int updatesThisFrame, lateUpdatesThisFrame, updatesNextFrame;
    };
    std::vector<Case> cases = {
        {"nothing", [](Node*) {}, 1, 1, 1},
        {"disabled", [](Node* t) { t->GetComponent<Probe>()->SetEnabled(false); }, 0, 0, 0},
        {"node deactivated", [](Node* t) { t->SetActive(false); }, 0, 0, 0},
        {"destroyed", [](Node* t) { Node::Destroy(t); }, 0, 0, 0},
        {"disabled and enabled again",
         [](Node* t) {
             // The target was running when the Update phase began, so switching it off and on
             // before its turn costs it nothing: 1, 1, 1. A Probe that was disabled at the start
             // of the phase misses that Update, as the next test shows.
             t->GetComponent<Probe>()->SetEnabled(false);
             t->GetComponent<Probe>()->SetEnabled(true);
         },
         1, 1, 1},
        {"moved under the editor", [](Node* t) { t->SetParent(Node::FindByName("editor")); }, 1, 1,
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        class Editor : public Behaviour<Editor> {
        public:
            std::function<void()> edit;
            void Update() override {
                if (edit) edit();
                // The edit runs once. Repeating it would blur the next frame's count, and in the
                // "destroyed" case it would use a target that is gone.
                edit = nullptr;
            }
        };
        // The editor comes before the target in the scene, so its Update runs first, even though
        // its component is added a frame later than the Probe. The zeros in the table depend on
        // this order.
        Node* editor = Node::Create("editor");
        Node* target = Node::Create("target");
        target->AddComponent<Probe>();
        Frames(1);
        g_updates.clear();
        g_lateUpdates.clear();
        editor->AddComponent<Editor>();
        Frames(1);  // the editor starts
        // Captures c and target by reference. Both outlive the call, which happens in the next
        // Frames(1).
        editor->GetComponent<Editor>()->edit = [&] { c.edit(target); };
        g_updates.clear();
        g_lateUpdates.clear();
        Frames(1);
        EXPECT_EQ(int(g_updates.size()), c.updatesThisFrame);
        EXPECT_EQ(int(g_lateUpdates.size()), c.lateUpdatesThisFrame);
        g_updates.clear();
        Frames(1);
        EXPECT_EQ(int(g_updates.size()), c.updatesNextFrame);
        Node::Destroy(editor);
        // Looked up again by name, since the "destroyed" case leaves the target pointer dangling.
        Node::Destroy(Node::FindByName("target", true));
        Frames(1);
    }
}

TEST_F(PhaseLists, ComponentEnabledMidUpdateSkipsThatUpdateButGetsLateUpdate) {
    class Enabler : public Behaviour<Enabler> {
    public:
        Handle<Probe> probe;
        void Update() override {
            if (Probe* p = probe.Get()) p->SetEnabled(true);
        }
    };
    // The Enabler is first in the scene, so the Probe's turn is still ahead when it gets enabled.
    // Missing that Update is therefore a rule of the phase and not a matter of its turn having
    // passed.
    auto* enabler = Node::Create("a")->AddComponent<Enabler>();
    auto* probe = Node::Create("b")->AddComponent<Probe>();
    Frames(1);  // both started
    probe->SetEnabled(false);
    Frames(1);
    g_updates.clear();
    g_lateUpdates.clear();
    // Set this late on purpose: with the handle filled earlier, the Enabler would have switched
    // the Probe back on during the frame above.
    enabler->probe = probe;
    Frames(1);
    EXPECT_TRUE(g_updates.empty());
    EXPECT_EQ(g_lateUpdates, (std::vector<const Component*>{probe}));
}

TEST_F(PhaseLists, RunningListsFollowTheTypeAndItsSubclasses) {
    Node* a = Node::Create("a");
    auto* plain = a->AddComponent<Probe>();
    auto* late = Node::Create("b")->AddComponent<ChainedProbe>();
    Node::Create("c")->AddComponent<Inert>();
    auto set = [&] {
        auto v = engine->Running<Probe>();
        return std::set<Probe*>(v.begin(), v.end());
    };
    // First asked after the components exist: found by one walk.
    EXPECT_EQ(set(), (std::set<Probe*>{plain, late}));
    // No frame runs between these edits and the checks, so each change must show in the running
    // list at once.
    late->SetEnabled(false);
    EXPECT_EQ(set(), (std::set<Probe*>{plain}));
    auto* added = Node::Create("d", a)->AddComponent<Probe>();
    EXPECT_EQ(set(), (std::set<Probe*>{plain, added}));
    // The added Probe sits on a child of this node, so switching off the parent takes out both.
    a->SetActive(false);
    EXPECT_EQ(set(), (std::set<Probe*>{}));
    a->SetActive(true);
    // A destroyed component leaves the list right away, before the frame that follows, and that
    // frame must not bring it back.
    Node::Destroy(added);
    EXPECT_EQ(set(), (std::set<Probe*>{plain}));
    Frames(1);
    EXPECT_EQ(set(), (std::set<Probe*>{plain}));
    EXPECT_EQ(engine->Running<Inert>().size(), 1u);
    Node::Create("e")->AddComponent<SneakyUpdater>();
    // The list for Inert already exists by now, so the newcomer has to be added to it, and under
    // its base type: 1 becomes 2.
    EXPECT_EQ(engine->Running<Inert>().size(), 2u);
}

}  // namespace
}  // namespace vorn
