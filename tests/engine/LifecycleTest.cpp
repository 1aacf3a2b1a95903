/*
 * Tests the life of nodes and components: the order of callbacks, activation, destruction, cloning
 * from templates, lookups, messages and transforms. Recorder components append their id and the
 * callback's name to one global list, and the tests compare that list with the expected order.
 * Many tests clear it after the setup steps, so that just the calls under test remain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Shared by all recorders so that the order between components can be seen. It outlives each test,
// which is why SetUp clears it.
std::vector<std::string> g_calls;

class Recorder : public Behaviour<Recorder> {
public:
    std::string id = "r";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// Holds handles to a node and a component, to show where they point after a template is cloned.
class Linker : public Behaviour<Linker> {
public:
    Handle<Node> target;
    Handle<Recorder> recorder;
};

class Lifecycle : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_calls.clear();
    }
    // On an active node, Awake and OnEnable run inside AddComponent and are logged under the
    // default id "r". Under an inactive parent they come later and carry the id given here.
    Recorder* Add(Node* n, const std::string& id) {
        auto* r = n->AddComponent<Recorder>();
        r->id = id;
        return r;
    }
};

TEST_F(Lifecycle, FirstFrameRunsStartBeforeFixedUpdateAndUpdateInOrder) {
    Node* n = Node::Create("a");
    // Awake/OnEnable run inside AddComponent, before the id is set.
    n->AddComponent<Recorder>();
    g_calls.clear();
    Frames(1);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButDoesNotEnableOrStart) {
    Node* n = Node::Create("a");
    auto* r = n->AddComponent<Recorder>();
    r->SetEnabled(false);
    // Drops the calls made by adding and disabling the component, so the two frames below must add
    // nothing, not even Start.
    g_calls.clear();
    Frames(2);
    EXPECT_TRUE(g_calls.empty());
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(g_calls.front(), "r.OnEnable");
    EXPECT_EQ(g_calls[1], "r.Start");
}

TEST_F(Lifecycle, InactiveParentDefersAwakeUntilActivated) {
    Node* parent = Node::Create("p");
    parent->SetActive(false);
    Node* child = Node::Create("c", parent);
    Add(child, "c");
    // The child is active in itself but not in the hierarchy, so not even Awake has run.
    // Activating the parent then runs both callbacks at once, without a frame.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(g_calls.back(), "c.OnDisable");
}

TEST_F(Lifecycle, OnEnableOfAParentSeesItsChildrenAlreadyActive) {
    class Counts : public Behaviour<Counts> {
    public:
        size_t seen = 0;
        // Inactive children are not counted, so a result of 2 requires that the whole subtree is
        // marked active before the first OnEnable runs.
        void OnEnable() override { seen = node()->GetComponentsInChildren<Recorder>().size(); }
    };
    Node* parent = Node::Create("p");
    parent->SetActive(false);
    auto* counts = parent->AddComponent<Counts>();
    Add(Node::Create("c1", parent), "c1");
    Add(Node::Create("c2", parent), "c2");
    parent->SetActive(true);
    EXPECT_EQ(counts->seen, 2u);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"c1.Awake", "c1.OnEnable", "c2.Awake", "c2.OnEnable"}));
}

TEST_F(Lifecycle, HierarchyOrderThenComponentOrder) {
    Node* a = Node::Create("a");
    Node* a1 = Node::Create("a1", a);
    Node* b = Node::Create("b");
    // Added in an order unlike that of the hierarchy, so the result cannot come from the order of
    // creation. The walk is depth first: "a" with its two components, its child "a1", then "b".
    // Every Update comes before the first LateUpdate.
    Add(b, "b");
    Add(a1, "a1");
    Add(a, "a.0");
    Add(a, "a.1");
    // Gets the Start calls out of the way, so the next frame logs updates alone.
    Frames(1);
    g_calls.clear();
    Engine::Get().Frame(0.001);  // no physics step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.0.Update", "a.1.Update", "a1.Update",
                                                 "b.Update", "a.0.LateUpdate", "a.1.LateUpdate",
                                                 "a1.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyStopsAtOnceAndRemovesAtEndOfFrame) {
    Node* n = Node::Create("doomed");
    Handle<Node> handle(n);
    auto* r = Add(n, "d");
    Handle<Recorder> rh(r);
    Frames(1);
    g_calls.clear();
    // OnDisable runs inside this call and lookups by name stop finding the node, but handles stay
    // valid until the frame ends, when OnDestroy runs.
    Node::Destroy(n);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"d.OnDisable"}));
    EXPECT_TRUE(handle);  // still there until the frame ends
    EXPECT_EQ(Node::FindByName("doomed"), nullptr);
    Frames(1);
    EXPECT_EQ(g_calls.back(), "d.OnDestroy");
    EXPECT_FALSE(handle);
    EXPECT_FALSE(rh);
    EXPECT_EQ(rh.Get(), nullptr);
}

TEST_F(Lifecycle, DestroyDuringUpdateDoesNotSkipOrCrash) {
    class Killer : public Behaviour<Killer> {
    public:
        Handle<Node> victim;
        void Update() override { Node::Destroy(victim.Get()); }
    };
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    // "a" comes before "b" in the hierarchy, so the victim is destroyed before its turn in the
    // same walk and must not get an Update.
    a->AddComponent<Killer>()->victim = b;
    Add(b, "b");
    Frames(1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "b.Update"), 0);
    EXPECT_EQ(g_calls.back(), "b.OnDestroy");
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsHandlesInsideTheTemplate) {
    auto templ = Node::CreateTemplate("car");
    Node* wheel = Node::Create("wheel", templ.get());
    wheel->tag = "Wheel";
    wheel->localPosition = Vec3(1, 0, 2);
    Node* outside = Node::Create("outside");
    auto* rec = wheel->AddComponent<Recorder>();
    rec->id = "w";
    // Two links on one node: the first points inside the template, the second outside it.
    auto* link = templ->AddComponent<Linker>();
    link->target = wheel;
    link->recorder = rec;
    auto* outsideLink = templ->AddComponent<Linker>();
    outsideLink->target = outside;
    EXPECT_TRUE(g_calls.empty());  // templates never run

    Node* copy = Node::Instantiate(*templ, Vec3(10, 0, 0), QuatIdentity());
    Node* copiedWheel = copy->Find("wheel");
    ASSERT_NE(copiedWheel, nullptr);
    EXPECT_NE(copiedWheel, wheel);
    EXPECT_EQ(copiedWheel->tag, "Wheel");
    // The copy is placed at x = 10 without rotation and the wheel's local offset is (1, 0, 2),
    // hence (11, 0, 2).
    EXPECT_EQ(copiedWheel->position(), Vec3(11, 0, 2));
    auto links = copy->GetComponents<Linker>();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->target.Get(), copiedWheel);
    EXPECT_EQ(links[0]->recorder.Get(), copiedWheel->GetComponent<Recorder>());
    EXPECT_EQ(links[0]->recorder->id, "w");
    EXPECT_EQ(links[1]->target.Get(), outside);  // references out of the template stay
    // Awake is already logged under "w", so the fields are copied before the clone's callbacks
    // run.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"w.Awake", "w.OnEnable"}));
}

TEST_F(Lifecycle, LookupsSkipInactiveUnlessAsked) {
    Node* a = Node::Create("a");
    a->tag = "MAIN";
    Node* hidden = Node::Create("hidden", a);
    hidden->AddComponent<Recorder>();
    // Hidden from here on: lookups by type and by name miss it unless their last argument is true.
    hidden->SetActive(false);
    EXPECT_EQ(Node::FindWithTag("MAIN"), a);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(a->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(Node::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(Node::FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(Node::FindByName("hidden"), nullptr);
    EXPECT_EQ(Node::FindByName("hidden", true), hidden);
}

TEST_F(Lifecycle, MessagesReachEveryHandlerOfTheNodeWithTheArgument) {
    class Listener : public Behaviour<Listener> {
    public:
        int got = -1;
        bool OnMessage(std::string_view m, const std::any& arg) override {
            if (m != "OnBtnLevelPressed") return false;
            // any_cast throws if the argument is not exactly an int, so senders of this message
            // must pass one.
            got = std::any_cast<int>(arg);
            return true;
        }
    };
    Node* main = Node::Create("main");
    auto* l1 = main->AddComponent<Listener>();
    // Has no message handler and sits between the two listeners. The message must get past it, and
    // the first listener's true must not end the delivery.
    main->AddComponent<Recorder>();
    auto* l2 = main->AddComponent<Listener>();
    EXPECT_TRUE(main->SendMessage("OnBtnLevelPressed", 3));
    EXPECT_EQ(l1->got, 3);
    EXPECT_EQ(l2->got, 3);
    EXPECT_FALSE(main->SendMessage("NoSuchMessage"));
}

TEST_F(Lifecycle, TransformComposesParentsAndLookAtPointsForward) {
    Node* p = Node::Create("p");
    p->localPosition = Vec3(0, 1, 0);
    p->localRotation = QuatFromEuler(Vec3(0, 90, 0));
    Node* c = Node::Create("c", p);
    c->localPosition = Vec3(0, 0, 2);
    // A yaw of 90 degrees turns the child's +z offset of 2 into +x. Adding the parent's (0, 1, 0)
    // gives (2, 1, 0).
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 2.f, 1e-5);
    EXPECT_NEAR(w.y, 1.f, 1e-5);
    EXPECT_NEAR(w.z, 0.f, 1e-5);
    // Sets a world position, which is converted back to local: (5, 1, 0) less the parent's offset
    // is (5, 0, 0), and undoing the yaw makes that local z = 5.
    c->SetPosition(Vec3(5, 1, 0));
    EXPECT_NEAR(c->localPosition.z, 5.f, 1e-5);
    Node* eye = Node::Create("eye");
    eye->LookAt(Vec3(0, 0, -10));
    EXPECT_NEAR(eye->forward().z, -1.f, 1e-5);
}

}  // namespace
}  // namespace vorn
