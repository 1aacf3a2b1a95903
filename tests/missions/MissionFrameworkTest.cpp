/*
 * Runs mission components inside a live engine fixture and checks what they switch on, switch off
 * and report. Helpers build a kinematic player box and trigger volumes; a test teleports the box
 * and then steps frames so that the overlap can be noticed. Two recorders collect the results, one
 * logging the hooks a mission receives and the other the messages sent to a node. Where a
 * component needs its fields at activation, it is added to an inactive node, filled in, and then
 * switched on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "missions/BillboardObject.h"
#include "missions/Checkpoint.h"
#include "missions/Checkpoints.h"
#include "missions/CpController.h"
#include "missions/Mission.h"
#include "missions/TriggerEvents.h"
#include "missions/TriggeredObject.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Records the calls the base makes into a mission.
class ProbeMission : public Behaviour<ProbeMission, Mission> {
public:
    // Borrowed from the fixture. It has to be set before the first start or reset, because both
    // hooks write through it without a null check.
    std::vector<std::string>* calls = nullptr;
    int updates = 0;
    void OnMissionUpdate() override { ++updates; }
    void OnMissionReset() override { calls->push_back("reset"); }
    void OnMissionStart() override { calls->push_back("start"); }
};

// Takes the chain's messages on the main object.
class ChainListener : public Behaviour<ChainListener> {
public:
    std::vector<std::string> heard;
    bool OnMessage(std::string_view name, const std::any& arg) override {
        // An argument with no text form is recorded as an empty string, so a message "In" sent
        // without an argument is heard as "In:".
        auto text = operation_args::ToText(arg);
        heard.push_back(std::string(name) + ":" + text.value_or(""));
        return true;
    }
};

// A kinematic box tagged as the player's car, moved by teleport.
Node* PlayerBox(Vec3 at) {
    Node* n = Node::Create("PlayerCar");
    n->tag = "Player";
    n->layer = Layers::Player;
    n->SetPosition(at);
    auto* body = n->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the box stays exactly where a test puts it; a falling car
    // would leave the volumes while frames are stepped.
    body->isKinematic = true;
    body->useGravity = false;
    n->AddComponent<BoxCollider>()->size = Vec3(2.f);
    return n;
}

Node* Volume(const char* name, Vec3 at, Node* parent = nullptr) {
    Node* n = Node::Create(name, parent);
    n->SetPosition(at);
    auto* box = n->AddComponent<BoxCollider>();
    // As a trigger, the box reports overlaps instead of blocking the car.
    box->isTrigger = true;
    box->size = Vec3(4.f);
    return n;
}

void MoveTo(Node* car, Vec3 at) {
    // Moves the body, not just the node, so the car must have a Rigidbody. The effect on triggers
    // is checked only after further frames have been stepped.
    car->GetComponent<Rigidbody>()->Teleport(at, QuatIdentity());
}

class MissionBase : public testing::EngineFixture {
protected:
    std::vector<std::string> calls;
    Node* shown = nullptr;
    Node* hidden = nullptr;
    ProbeMission* mission = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        shown = Node::Create("ShownWhileActive");
        hidden = Node::Create("HiddenWhileActive");
        Node* n = Node::Create("Mission");
        // The node stays inactive until the call log and both lists are filled, so the mission
        // never wakes with half of its wiring.
        n->SetActive(false);
        mission = n->AddComponent<ProbeMission>();
        mission->calls = &calls;
        mission->objectsToActivate = {Handle<Node>(shown)};
        mission->objectToDisable = {Handle<Node>(hidden)};
        n->SetActive(true);
    }
};

TEST_F(MissionBase, ShowsItsObjectsExactlyWhileActiveAndResetsWhenSwitchedOff) {
    // Nothing has been started yet: activating the mission node alone already hides the first list
    // and leaves the second visible.
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    mission->StartMission();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    Frames(3);
    // One update per frame, and none from StartMission itself, which would make it four.
    EXPECT_EQ(mission->updates, 3);
    mission->SetMissionActive(false);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    // The exact list also shows that activating the node in SetUp called neither hook, and that
    // the first start did not reset.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "reset"}));
}

TEST_F(MissionBase, AFinishedMissionStopsUpdatingButStaysShown) {
    mission->StartMission();
    // No frame runs between start and end, so a count of zero later means that the finished
    // mission received no update at all.
    mission->OnMissionEnd(MissionResult::SUCCES);
    Frames(3);
    EXPECT_EQ(mission->updates, 0);
    EXPECT_TRUE(mission->isFinished);
    EXPECT_TRUE(shown->activeSelf());
}

TEST_F(MissionBase, StartOnAFinishedMissionSkipsTheResetRestartDoesNot) {
    mission->StartMission();
    mission->OnMissionEnd(MissionResult::FAILURE);
    // Drops the calls of the first run, so the comparison below sees the second start alone.
    calls.clear();
    mission->StartMission();
    EXPECT_FALSE(mission->isFinished);
    EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
    // Ends the mission again so that RestartMission begins from the same finished state as
    // StartMission did above.
    mission->OnMissionEnd(MissionResult::FAILURE);
    calls.clear();
    mission->RestartMission();
    EXPECT_FALSE(mission->isFinished);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "start"}));
}

class CheckpointChain : public testing::EngineFixture {};

TEST_F(CheckpointChain, ThreeGatesReportOneTwoThenTheFinishWithThree) {
    Node* main = Node::Create("GameController");
    main->tag = "MAIN";
    auto* listener = main->AddComponent<ChainListener>();
    Node* chainNode = Node::Create("Checkpoints");
    auto* chain = chainNode->AddComponent<Checkpoints>();
    for (int i = 0; i < 3; ++i) {
        // Gate centres lie at x = 20, 40 and 60. With boxes of size 2 and 4 the car can touch only
        // one gate at a time.
        Node* gate = Volume("Gate", Vec3(20.f * float(i + 1), 0.f, 0.f), chainNode);
        gate->AddComponent<Checkpoint>();
        // Every gate is added hidden, so a visible first gate after two frames must have been
        // shown by the chain.
        gate->SetActive(false);
        chain->checkpoints.emplace_back(gate);
    }
    Node* car = PlayerBox(Vec3(0.f, 0.f, 0.f));
    Frames(2);
    EXPECT_TRUE(chain->checkpoints[0]->activeSelf());  // the first gate shows at start
    EXPECT_FALSE(chain->checkpoints[1]->activeSelf());
    // Driving through the second gate before the first counts for nothing: it is not shown.
    MoveTo(car, Vec3(40.f, 0.f, 0.f));
    Frames(3);
    EXPECT_TRUE(listener->heard.empty());
    // The car is still at x = 40 here, so the first step takes it back to 20. The second gate is
    // then entered afresh, this time while it is shown.
    for (int i = 0; i < 3; ++i) {
        MoveTo(car, Vec3(20.f * float(i + 1), 0.f, 0.f));
        Frames(3);
        EXPECT_FALSE(chain->checkpoints[size_t(i)]->activeSelf()) << "gate " << i;
    }
    // The number counts passed gates from one, and the last gate sends a different message name
    // instead of an extra message.
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"CheckpointTriggered:1", "CheckpointTriggered:2",
                                        "FinishLineTriggered:3"}));
    // Past the finish there is no current gate, so callers get null and not the last gate.
    EXPECT_EQ(chain->CurrentGate(), nullptr);

    // The reset takes effect within the call: the first gate is visible and the count is zero
    // before another frame runs.
    chain->ResetCheckpoints();
    EXPECT_TRUE(chain->checkpoints[0]->activeSelf());
    EXPECT_EQ(chain->countFindedCheckpoints, 0);
}

TEST_F(CheckpointChain, ALayoutControllerShowsOnlyTheChosenLayoutAndRefusesAnUnknownOne) {
    Node* controller = Node::Create("Tracks");
    auto* cp = controller->AddComponent<CpController>();
    Node* a = Node::Create("LayoutA", controller);
    Node::Create("Checkpoints", a);
    Node* b = Node::Create("LayoutB", controller);
    Node* bChain = Node::Create("Checkpoints", b);
    // This child is not listed in levels, yet choosing a layout hides it as well.
    Node* loose = Node::Create("Loose", controller);
    cp->levels = {Handle<Node>(a), Handle<Node>(b)};
    ASSERT_TRUE(cp->SetLevel(1));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(loose->activeSelf());
    // The test never assigns checkpoints, so SetLevel has to find the chain below the chosen
    // layout itself.
    EXPECT_EQ(cp->checkpoints.Get(), bChain);

    // With two layouts the valid indexes are 0 and 1, so 2 is the first one past the end. A
    // refusal must leave both the index and the visible layout as they were.
    EXPECT_FALSE(cp->SetLevel(2));
    EXPECT_FALSE(cp->SetLevel(-1));
    EXPECT_TRUE(log->Contains("no checkpoint layout 2"));
    EXPECT_EQ(cp->indexCurrentLevel, 1);
    EXPECT_TRUE(b->activeSelf());
}

class Wiring : public testing::EngineFixture {};

TEST_F(Wiring, TriggeredObjectHidesOnTheFirstTaggedLeaveEvenWithAnotherStillInside) {
    Node* dialog = Node::Create("Dialog");
    Node* marker = Volume("Marker", Vec3(0.f));
    marker->AddComponent<TriggeredObject>()->triggeredObjects = {Handle<Node>(dialog)};
    Frames(1);
    // Hidden after one frame with nobody inside, so the dialog's later appearance comes from a car
    // entering.
    EXPECT_FALSE(dialog->activeSelf());
    Node* first = PlayerBox(Vec3(0.f));
    // Half a unit beside the first car, so both are inside the marker at once.
    Node* second = PlayerBox(Vec3(0.5f, 0.f, 0.f));
    Frames(3);
    EXPECT_TRUE(dialog->activeSelf());
    MoveTo(first, Vec3(50.f, 0.f, 0.f));
    Frames(3);
    // The second car has not moved. The component keeps no count of who is inside; one tagged
    // leave is enough to hide the dialog.
    EXPECT_FALSE(dialog->activeSelf());
    (void)second;
}

TEST_F(Wiring, TriggerEventsFireOnlyForLayersInTheirMask) {
    Node* target = Node::Create("Target");
    auto* listener = target->AddComponent<ChainListener>();
    Node* zone = Volume("Zone", Vec3(0.f));
    auto* events = zone->AddComponent<TriggerEvents>();
    // The mask holds one bit per layer, so shifting 1 by the layer number lets that single layer
    // through.
    events->mask = 1u << Layers::Player;
    events->enter.AddPersistentListener(target, "In");
    events->exit.AddPersistentListener(target, "Out");
    Node* traffic = PlayerBox(Vec3(0.f));
    traffic->tag = "Untagged";
    // The layer is changed before any frame runs, so the first overlap is already seen as traffic.
    traffic->layer = Layers::Traffic;
    Frames(3);
    EXPECT_TRUE(listener->heard.empty());
    // Starts well outside the zone, so entering and leaving are both caused by the teleports
    // below.
    Node* car = PlayerBox(Vec3(30.f, 0.f, 0.f));
    Frames(2);
    MoveTo(car, Vec3(0.f));
    Frames(3);
    MoveTo(car, Vec3(30.f, 0.f, 0.f));
    Frames(3);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"In:", "Out:"}));
}

TEST_F(Wiring, BillboardFacesItsTargetFromItsReferencePoint) {
    Node* target = Node::Create("Target");
    target->SetPosition(Vec3(10.f, 0.f, 0.f));
    Node* reference = Node::Create("Reference");
    reference->SetPosition(Vec3(0.f, 0.f, -10.f));
    Node* arrow = Node::Create("Arrow");
    arrow->SetActive(false);
    auto* b = arrow->AddComponent<BillboardObject>();
    b->useCustomTransform = true;
    b->customTransform = Handle<Node>(reference);
    arrow->SetActive(true);
    // Set after activation, so the billboard has to pick up a target that arrives later.
    b->lookTransform = Handle<Node>(target);
    Frames(3);
    // Target minus reference: (10, 0, 0) - (0, 0, -10) = (10, 0, 10), a diagonal between the x and
    // z axes.
    const Vec3 expected = glm::normalize(Vec3(10.f, 0.f, 10.f));
    // For unit vectors the dot product is the cosine of the angle between them, so this tolerance
    // allows a little under one degree.
    EXPECT_NEAR(glm::dot(arrow->forward(), expected), 1.f, 1e-4f);
}

}  // namespace
}  // namespace vorn
