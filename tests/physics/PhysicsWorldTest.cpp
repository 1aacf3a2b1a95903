/*
 * Exercises the physics world through nodes: contact calls, layer filtering, ray and sphere
 * queries, kinematic motion, drawn poses and repeatable results. The fixture builds ground, boxes
 * and trigger zones, and a recorder on a node turns each contact call into a string such as
 * "TriggerEnter ball", which the tests count or compare by position. Frames are a sixtieth of a
 * second and steps a fiftieth, so a single frame may pass without a step; tests wait several
 * frames before they expect a contact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

struct ContactLog {
    std::vector<std::string> calls;
    // Negative means that no collision has begun yet. The recorder uses it as its flag, so speed
    // and point belong to the first collision only.
    float enterSpeed = -1;
    Vec3 enterPoint{0};
    int Count(const std::string& what) const {
        return int(std::count(calls.begin(), calls.end(), what));
    }
};

// Records every contact call it gets, with the other side's node name.
class ContactRecorder : public Behaviour<ContactRecorder> {
public:
    ContactLog* out = nullptr;
    bool destroyed = false;
    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter " + o.node()->name); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay " + o.node()->name); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit " + o.node()->name); }
    void OnCollisionEnter(const Collision& c) override {
        // Later bounces or a second partner must not overwrite the first impact, which is the one
        // the drop test compares with the fall speed.
        if (out && out->enterSpeed < 0) {
            out->enterSpeed = c.relativeSpeed;
            out->enterPoint = c.point;
        }
        Note("CollisionEnter " + c.node->name);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay " + c.node->name); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit " + c.node->name); }
    void OnDestroy() override { destroyed = true; }

private:
    void Note(const std::string& s) {
        // A call after OnDestroy is exactly the fault this recorder exists to catch.
        EXPECT_FALSE(destroyed) << "contact reached a destroyed component: " << s;
        if (out) out->calls.push_back(s);
    }
};

class Physics_ : public testing::EngineFixture {
protected:
    // The box is 1 thick and centred at -0.5, which puts its top at y = 0. A unit box at rest on
    // it therefore has its centre at 0.5, the height many checks expect.
    Node* Ground(int layer = Layers::Road) {
        Node* g = Node::Create("ground");
        g->layer = layer;
        auto* box = g->AddComponent<BoxCollider>();
        box->size = Vec3(50, 1, 50);
        g->SetPosition(Vec3(0, -0.5f, 0));
        return g;
    }
    // The position is the centre of the box, so its bottom lies half its height lower. The body is
    // dynamic unless the test makes it kinematic.
    Node* Box(const std::string& name, Vec3 pos, float mass = 1, Vec3 size = Vec3(1)) {
        Node* n = Node::Create(name);
        n->SetPosition(pos);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->mass = mass;
        n->AddComponent<BoxCollider>()->size = size;
        return n;
    }
    // It gets no Rigidbody, so the zone stays where it is put and only the other side moves.
    Node* Trigger(const std::string& name, Vec3 pos, Vec3 size) {
        Node* n = Node::Create(name);
        n->SetPosition(pos);
        auto* box = n->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return n;
    }
    // The recorder keeps a pointer to the caller's log, so the test can read the calls even after
    // the node is gone.
    ContactRecorder* Record(Node* n, ContactLog& log) {
        auto* r = n->AddComponent<ContactRecorder>();
        r->out = &log;
        return r;
    }
};

TEST_F(Physics_, BodyFallingThroughTriggerGetsEnterStayExitOnBothSides) {
    ContactLog trig, ball;
    Node* t = Trigger("zone", Vec3(0, 5, 0), Vec3(4, 2, 4));
    Record(t, trig);
    Node* b = Box("ball", Vec3(0, 9, 0));
    b->GetComponent<Rigidbody>()->useGravity = true;
    Record(b, ball);
    // The zone spans y 4 to 6. The box, 1 high, enters after falling 2.5 (about 0.71 s) and leaves
    // after 5.5 (about 1.06 s), which is some 17 steps of staying inside. Two seconds cover the
    // whole passage.
    Seconds(2);
    for (auto* log : {&trig, &ball}) {
        std::string other = log == &trig ? "ball" : "zone";
        ASSERT_EQ(log->Count("TriggerEnter " + other), 1);
        EXPECT_EQ(log->Count("TriggerExit " + other), 1);
        EXPECT_GT(log->Count("TriggerStay " + other), 2);
        // The first and last entries fix the order: no stay may come before the enter or after the
        // exit.
        EXPECT_EQ(log->calls.front(), "TriggerEnter " + other);
        EXPECT_EQ(log->calls.back(), "TriggerExit " + other);
    }
    // A trigger is never solid.
    EXPECT_LT(b->position().y, 3.f);
}

TEST_F(Physics_, DeactivatingANodeInsideATriggerProducesExitAndReactivatingEntersAgain) {
    ContactLog trig, mover;
    Node* t = Trigger("zone", Vec3(0), Vec3(4));
    Record(t, trig);
    Node* k = Box("visitor", Vec3(0));
    k->GetComponent<Rigidbody>()->isKinematic = true;
    Record(k, mover);
    Frames(3);
    ASSERT_EQ(trig.Count("TriggerEnter visitor"), 1);
    k->SetActive(false);
    // Counted after the deactivation, so calls made during SetActive itself are not judged. From
    // here on the exit goes to the trigger alone.
    size_t before = mover.calls.size();
    Frames(3);
    EXPECT_EQ(trig.Count("TriggerExit visitor"), 1);
    EXPECT_EQ(trig.calls.back(), "TriggerExit visitor");
    EXPECT_EQ(mover.calls.size(), before) << "an inactive node got a contact call";
    k->SetActive(true);
    Frames(3);
    EXPECT_EQ(trig.Count("TriggerEnter visitor"), 2);
}

TEST_F(Physics_, DestroyedNodesNeverGetContactsAndTheirPartnersGetExit) {
    ContactLog groundLog, boxLog;
    Record(Ground(), groundLog);
    Node* box = Box("crate", Vec3(0, 0.5f, 0));
    Record(box, boxLog);
    // The crate starts with its bottom exactly on the ground, so the contact begins without a
    // fall. It must exist before the crate is destroyed, or there would be no exit to report.
    Frames(10);
    ASSERT_EQ(groundLog.Count("CollisionEnter crate"), 1);
    Node::Destroy(box);  // stops running now, gone at the end of the frame
    Frames(5);
    EXPECT_EQ(groundLog.Count("CollisionExit crate"), 1);
    EXPECT_EQ(groundLog.calls.back(), "CollisionExit crate");
    // Nothing left touching.
    EXPECT_EQ(PhysicsWorld::Get().activePairCount(), 0);
}

// Destroys the other node from inside the contact call; the next calls must not reach it.
class Crusher : public Behaviour<Crusher> {
public:
    void OnTriggerEnter(Collider& other) override { Node::Destroy(other.node()); }
};

TEST_F(Physics_, DestroyingFromInsideAContactCallIsSafe) {
    ContactLog a, b;
    Node* t = Trigger("crusher", Vec3(0), Vec3(6));
    t->AddComponent<Crusher>();
    Node* n1 = Box("one", Vec3(0));
    Node* n2 = Box("two", Vec3(0.5f, 0, 0));
    for (Node* n : {n1, n2}) n->GetComponent<Rigidbody>()->isKinematic = true;
    Record(n1, a);
    Record(n2, b);
    Frames(6);
    // Both were destroyed by the first enter they caused; the two boxes overlap each other
    // too (kinematic pairs never touch), so nothing else is reported.
    EXPECT_LE(a.calls.size(), 1u);
    // Zero is allowed as well as one: the enter may reach the recorder before the node is
    // destroyed, or be dropped because it already was.
    EXPECT_LE(b.calls.size(), 1u);
    EXPECT_EQ(Node::FindByName("one"), nullptr);
    EXPECT_EQ(Node::FindByName("two"), nullptr);
    // What remains is the trigger's own body, so a collider without a Rigidbody counts here too.
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1);
}

struct DropCase {
    float height;  // of the box's bottom above the ground
};

class DropTest : public Physics_, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, CollisionEnterReportsTheImpactSpeedAndPoint) {
    ContactLog g, box;
    Record(Ground(), g);
    float h = GetParam().height;
    // Half the box's height is added because the case gives the height of its bottom. With h = 2
    // the centre starts at 2.5.
    Node* n = Box("crate", Vec3(3, h + 0.5f, -2), 2);
    Record(n, box);
    // Fall time plus half a second to settle. For h = 2 that is 0.64 + 0.5 = 1.14 s.
    Seconds(std::sqrt(2 * h / 9.81f) + 0.5);
    ASSERT_EQ(box.Count("CollisionEnter ground"), 1);
    ASSERT_EQ(g.Count("CollisionEnter crate"), 1);
    // From v = sqrt(2 g h), a drop of 2 lands at about 6.26. The tolerance is one step of gravity,
    // 0.196, plus 5 percent, 0.313, so about 0.51 either way.
    float expected = std::sqrt(2 * 9.81f * h);
    // Within one step's worth of fall speed (the impact lands between steps).
    EXPECT_NEAR(box.enterSpeed, expected, 9.81f * 0.02f + 0.05f * expected);
    EXPECT_NEAR(g.enterSpeed, box.enterSpeed, 1e-4f);
    // The contact point may lie anywhere on the bottom face, which reaches 0.5 to each side of x =
    // 3.
    EXPECT_NEAR(box.enterPoint.x, 3.f, 0.6f);
    EXPECT_NEAR(box.enterPoint.y, 0.f, 0.1f);
    // It comes to rest on top of the ground, not inside it.
    EXPECT_NEAR(n->position().y, 0.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Heights, DropTest,
                         ::testing::Values(DropCase{0.5f}, DropCase{2.f}, DropCase{8.f}));

struct LayerCase {
    int a, b;
    bool collide;
};

class LayerMatrixTest : public Physics_, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrixTest, BoxFallsThroughGroundOnlyWhenTheLayersDoNotCollide) {
    // The pair is switched off in one order only. Both queries below must agree, and the Road and
    // Car case makes sure that the order of the arguments does not matter.
    PhysicsWorld::Get().SetLayerCollision(Layers::Car, Layers::Road, false);
    PhysicsWorld::Get().SetLayerCollision(Layers::Trigger, Layers::Trigger, false);
    auto [la, lb, collide] = GetParam();
    EXPECT_EQ(PhysicsWorld::Get().LayersCollide(la, lb), collide);
    EXPECT_EQ(PhysicsWorld::Get().LayersCollide(lb, la), collide);
    Ground(lb);
    Node* n = Box("crate", Vec3(0, 1, 0));
    // The layer changes after body and collider exist, so the world must use the new value by the
    // time the crate reaches the ground.
    n->layer = la;
    // If nothing stops it, the crate falls about 11 units in 1.5 s, from 1 to roughly -10, far
    // below the limit of -2. If the layers collide, it drops 0.5 and rests.
    Seconds(1.5);
    if (collide)
        EXPECT_NEAR(n->position().y, 0.5f, 0.05f);
    else
        EXPECT_LT(n->position().y, -2.f);
}

// Car with Building shows that switching off Car with Road leaves the layer's other pairs alone.
INSTANTIATE_TEST_SUITE_P(Pairs, LayerMatrixTest,
                         ::testing::Values(LayerCase{Layers::Car, Layers::Road, false},
                                           LayerCase{Layers::Road, Layers::Car, false},
                                           LayerCase{Layers::Player, Layers::Road, true},
                                           LayerCase{Layers::Car, Layers::Building, true},
                                           LayerCase{Layers::Trigger, Layers::Trigger, false}));

TEST_F(Physics_, TriggerLayersFollowTheMatrixToo) {
    PhysicsWorld::Get().SetLayerCollision(Layers::Trigger, Layers::Traffic, false);
    ContactLog log;
    Node* t = Trigger("zone", Vec3(0), Vec3(4));
    t->layer = Layers::Trigger;
    Record(t, log);
    Node* car = Box("traffic", Vec3(0));
    car->layer = Layers::Traffic;
    car->GetComponent<Rigidbody>()->isKinematic = true;
    // Both boxes lie inside the zone, which reaches from -2 to 2, and neither moves. The layer is
    // all that decides which one is reported.
    Node* player = Box("player", Vec3(1, 0, 0));
    player->layer = Layers::Player;
    player->GetComponent<Rigidbody>()->isKinematic = true;
    Frames(3);
    EXPECT_EQ(log.Count("TriggerEnter traffic"), 0);
    EXPECT_EQ(log.Count("TriggerEnter player"), 1);
}

TEST_F(Physics_, CastsFilterByLayerMaskAndSkipTriggersUnlessAsked) {
    Ground(Layers::Road);
    Node* wall = Node::Create("wall");
    wall->layer = Layers::Building;
    wall->SetPosition(Vec3(0, 2, 10));
    wall->AddComponent<BoxCollider>()->size = Vec3(10, 4, 1);
    Node* zone = Trigger("zone", Vec3(0, 2, 5), Vec3(4));
    zone->layer = Layers::Trigger;

    const Vec3 eye(0, 2, 0), ahead(0, 0, 1);
    // Along the ray the zone's near face is at 5 - 2 = 3 and the wall's at 10 - 0.5 = 9.5. With
    // triggers off the ray passes through the zone. The ground is 2 below the ray, so the Road
    // mask finds nothing and the node is null.
    struct Case {
        uint32_t mask;
        bool triggers;
        const char* node;
        float distance;
    } cases[] = {
        {Physics::AllLayers, false, "wall", 9.5f},
        {Physics::AllLayers, true, "zone", 3.f},
        {Layers::Mask(Layers::Building), true, "wall", 9.5f},
        {Layers::Mask(Layers::Road), false, nullptr, 0},
        {Layers::Mask(Layers::Trigger), true, "zone", 3.f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(eye, ahead, 50, hit, c.mask, c.triggers);
        SCOPED_TRACE(c.node ? c.node : "none");
        ASSERT_EQ(got, c.node != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.node->name, c.node);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    }
    RaycastHit down;
    // The direction has length 2, yet the distance must be 5 in world units, so it is not scaled
    // by the direction's length. The ground is then just out of reach for a limit of 4.9.
    ASSERT_TRUE(
        Physics::Raycast(Vec3(3, 5, 3), Vec3(0, -2, 0), 10, down, Layers::Mask(Layers::Road)));
    EXPECT_NEAR(down.distance, 5.f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Vec3(3, 5, 3), Vec3(0, -1, 0), 4.9f, down));

    // A sphere sweeping past the wall's edge touches it where a ray would miss.
    RaycastHit sweep;
    // The wall ends at x = 5, so this start is 0.6 beside it. A sphere of radius 1 meets the edge
    // when it is 0.8 short of the face (0.6² + 0.8² = 1), at a distance of 8.7.
    Vec3 beside(5.6f, 2, 0);
    EXPECT_FALSE(Physics::Raycast(beside, ahead, 50, sweep, Layers::Mask(Layers::Building)));
    ASSERT_TRUE(Physics::SphereCast(beside, 1.f, ahead, 50, sweep, Layers::Mask(Layers::Building)));
    EXPECT_EQ(sweep.node, wall);
    EXPECT_LT(sweep.distance, 9.5f);
    EXPECT_FALSE(Physics::SphereCast(beside, 1.f, ahead, 50, sweep, Layers::Mask(Layers::Road)));

    // The sphere reaches z = 9.5, exactly the wall's face, so touching counts as overlap. The zone
    // ends at z = 7 and the ground lies at y = 0, both out of reach.
    auto near = Physics::OverlapSphere(Vec3(0, 2, 8.5f), 1.f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->node(), wall);
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 2, 8.5f), 1.f, Layers::Mask(Layers::Road)).empty());
}

TEST_F(Physics_, RayFindsTheChildColliderOfACompoundBody) {
    Node* car = Node::Create("car");
    car->AddComponent<Rigidbody>()->useGravity = false;
    car->AddComponent<BoxCollider>()->size = Vec3(2, 1, 4);
    Node* roof = Node::Create("roof", car);
    roof->localPosition = Vec3(0, 1, 0);
    roof->AddComponent<BoxCollider>()->size = Vec3(1.5f, 0.6f, 2);
    RaycastHit hit;
    // No frame has run yet, so the query itself must see the new colliders. The roof's top is at 1
    // + 0.3 = 1.3, and the hit names the child that owns the shape, not the node with the
    // Rigidbody.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit));
    EXPECT_EQ(hit.node, roof);
    EXPECT_NEAR(hit.distance, 10 - 1.3f, 1e-3f);
    // At y = 0 the ray passes below the roof, whose underside is at 0.7, and meets the car's own
    // box.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 10), Vec3(0, 0, -1), 20, hit));
    EXPECT_EQ(hit.node, car);
    // Deactivating the roof takes its shape out of the body at once.
    roof->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit));
    EXPECT_EQ(hit.node, car);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(Physics_, KinematicBodyFollowsItsTargetAndPushesDynamicOnes) {
    ContactLog log;
    Ground();
    Node* pusher = Box("pusher", Vec3(-3, 0.5f, 0), 1, Vec3(1, 1, 3));
    auto* rb = pusher->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    Record(pusher, log);
    Node* crate = Box("crate", Vec3(0, 0.5f, 0));
    for (int i = 0; i < 120; ++i) {
        // The target advances 0.05 a frame, or 3 units a second, and ends at -3 + 0.05 * 119 =
        // 2.95. Small moves let the pusher press the crate along instead of landing inside it.
        rb->MovePosition(Vec3(-3 + 0.05f * float(i), 0.5f, 0));
        Frames(1);
    }
    // Never fell, never got pushed back.
    EXPECT_NEAR(rb->position().y, 0.5f, 1e-4f);
    EXPECT_GT(rb->position().x, 2.5f);
    // Two unit widths in contact put the centres 1 apart; 0.9 leaves room for slight overlap.
    EXPECT_GT(crate->position().x, rb->position().x + 0.9f);
    // The contact lasts while the crate is pushed, so it must not be reported as new again and
    // again.
    EXPECT_EQ(log.Count("CollisionEnter crate"), 1);
    // A kinematic body resting in a static one reports nothing.
    EXPECT_EQ(log.Count("CollisionEnter ground"), 0);
}

TEST_F(Physics_, NodeMovedByCodeTeleportsItsBody) {
    Ground();
    Node* crate = Box("crate", Vec3(0, 0.5f, 0));
    Frames(10);
    // The body must take over the node's new place, not write its old one back. From height 3 the
    // crate falls 2.5 in about 0.71 s, and x = 10 is still over the ground, which reaches to 25.
    crate->SetPosition(Vec3(10, 3, 0));
    Frames(1);
    EXPECT_NEAR(crate->GetComponent<Rigidbody>()->position().x, 10.f, 1e-3f);
    Seconds(1.5);
    EXPECT_NEAR(crate->position().x, 10.f, 1e-3f);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
}

TEST_F(Physics_, DrawnPoseMovesEveryFrameBetweenSteps) {
    Node* n = Box("glider", Vec3(0, 10, 0));
    auto* rb = n->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    rb->SetVelocity(Vec3(6, 0, 0));
    Frames(3);
    // 60 frames a second on a 50 Hz step: without interpolation every sixth frame would stand
    // still and the next would jump.
    float last = n->position().x;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        float x = n->position().x;
        // At 6 units a second a frame covers 0.1 and a step 0.12. A frame that only repeated the
        // last step would show 0 and miss the tolerance of 0.02 by far.
        EXPECT_NEAR(x - last, 6.f / 60.f, 0.02f) << "frame " << i;
        last = x;
    }
}

TEST_F(Physics_, FrozenTimeRunsNoStep) {
    Node* n = Box("crate", Vec3(0, 10, 0));
    Frames(5);
    float y = n->position().y;
    // Thirty frames at this scale add about 5e-10 s of game time, far less than the 0.02 s one
    // step needs, so the height must stay exactly the same.
    Time::timeScale = 1e-9f;
    Frames(30);
    EXPECT_EQ(n->position().y, y);
    Time::timeScale = 1;
    Frames(5);
    EXPECT_LT(n->position().y, y);
}

TEST_F(Physics_, StaticMeshColliderHoldsABall) {
    auto mesh = Mesh::Create("floor");
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound to face up: for the first, (10, 0, 10) x (10, 0, 0) gives (0, 100,
    // 0). The bodies come down on that side.
    std::vector<uint32_t> tris{0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(tris);
    Node* floor = Node::Create("floor");
    floor->SetPosition(Vec3(0, 1, 0));
    floor->AddComponent<MeshCollider>()->mesh = mesh;
    Node* ball = Node::Create("ball");
    ball->SetPosition(Vec3(1, 4, 1));
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    Node* pill = Node::Create("pill");
    pill->SetPosition(Vec3(-2, 4, 1));
    pill->AddComponent<Rigidbody>();
    auto* cap = pill->AddComponent<CapsuleCollider>();
    // The height includes the round ends, so a pill standing on the floor at y = 1 has its centre
    // at 1 + 2 / 2 = 2.
    cap->height = 2;
    cap->radius = 0.3f;
    Seconds(2);
    EXPECT_NEAR(ball->position().y, 1.5f, 0.05f);
    EXPECT_NEAR(pill->position().y, 2.f, 0.1f);  // standing or lying, never below the floor
    EXPECT_GT(pill->position().y, 1.25f);
}

struct Snapshot {
    std::vector<Vec3> positions;
};

// Builds and runs the same pile in an engine of its own, so that two calls share no scene. The
// boxes are offset, tilted and of different mass, which makes them tumble and hit each other; a
// neat stack would hardly test repeatability.
Snapshot RunPile() {
    Engine e;
    Node* g = Node::Create("ground");
    g->AddComponent<BoxCollider>()->size = Vec3(50, 1, 50);
    g->SetPosition(Vec3(0, -0.5f, 0));
    std::vector<Node*> boxes;
    for (int i = 0; i < 12; ++i) {
        Node* n = Node::Create("b");
        n->SetPosition(Vec3(0.3f * float(i % 3), 0.6f + 1.1f * float(i), 0.2f * float(i % 2)));
        n->SetEulerAngles(Vec3(7.f * float(i), 13.f * float(i), 0));
        n->AddComponent<Rigidbody>()->mass = 1 + float(i);
        n->AddComponent<BoxCollider>();
        boxes.push_back(n);
    }
    // The frame time is a constant, not measured, so both runs get the same 240 frames, or 4 s of
    // input.
    for (int i = 0; i < 240; ++i) e.Frame(1.0 / 60.0);
    Snapshot s;
    // Positions are copied as values because the engine ends with this function and the node
    // pointers must not be used after it.
    for (Node* n : boxes) s.positions.push_back(n->position());
    return s;
}

TEST(PhysicsDeterminism, SameSceneAndInputGiveTheSamePositions) {
    Snapshot a = RunPile();
    Snapshot b = RunPile();
    ASSERT_EQ(a.positions.size(), b.positions.size());
    bool moved = false;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        // Equal to the last bit, with no tolerance: a tiny difference would grow with every
        // further collision.
        EXPECT_EQ(a.positions[i], b.positions[i]) << "box " << i;
        // Guards against two runs that agree only because nothing was simulated. At least one box
        // must end more than 0.5 below its start; box 3, for example, starts at 3.9 and counts
        // once it is below 3.4.
        moved |= a.positions[i].y < 0.6f + 1.1f * float(i) - 0.5f;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace vorn
