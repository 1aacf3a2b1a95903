/*
 * Tests how a frame turns elapsed time into physics steps, updates, service calls and resumed
 * routines. Time is fed in by hand through Frame, Frames and Seconds, so the counts are exact. The
 * first group checks the step accumulator, time scaling and frame services. The second starts
 * coroutines on a Waiter and reads its stage number to see how far they got, including when they
 * must stop.
 */
#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Counter : public Behaviour<Counter> {
public:
    int fixed = 0, frames = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++frames; }
};

class FrameLoop : public testing::EngineFixture {};

TEST_F(FrameLoop, FixedStepsFollowScaledTimeFromAnAccumulator) {
    auto* c = Node::Create("c")->AddComponent<Counter>();
    Frames(1);  // the first frame's time is the fixed step
    EXPECT_EQ(c->fixed, 1);
    // The expected counts follow from a fixed step of 0.02 s: 0.05 holds two steps, and the
    // remaining 0.01 is carried into the next frame.
    engine->Frame(0.05);  // 2 steps, 0.01 left over
    EXPECT_EQ(c->fixed, 3);
    engine->Frame(0.01);  // the leftover completes one more
    EXPECT_EQ(c->fixed, 4);
    // The accumulator is fed scaled time: 0.08 x 0.5 = 0.04, which is two more steps and takes the
    // count from 4 to 6.
    Time::timeScale = 0.5f;
    engine->Frame(0.08);  // 0.04 of game time
    EXPECT_EQ(c->fixed, 6);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.04f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.08f);
}

TEST_F(FrameLoop, FreezeTimeStopsPhysicsButNotFrames) {
    auto* c = Node::Create("c")->AddComponent<Counter>();
    Frames(1);
    // The scale is tiny but not zero, so 600 frames together add far less than one step, while
    // Update still runs in each of them.
    Time::timeScale = 1e-9f;
    int before = c->fixed;
    Frames(600);
    EXPECT_EQ(c->fixed, before);
    EXPECT_EQ(c->frames, 601);
}

TEST_F(FrameLoop, FrameServicesRegisterOnceAndMayRegisterOthersWhilePumped) {
    int outer = 0, inner = 0;
    auto innerPump = [&] { ++inner; };
    // This registers "inner" again on each of the three frames. The key is taken after the first,
    // so inner is still pumped once a frame.
    engine->AddFrameService("outer", [&] {
        ++outer;
        engine->AddFrameService("inner", innerPump);  // from inside the walk of the list
    });
    // If this replaced the first service, outer would end at 300 instead of 3.
    engine->AddFrameService("outer", [&] { outer += 100; });  // same key: ignored
    Frames(3);
    EXPECT_EQ(outer, 3);
    EXPECT_EQ(inner, 3);  // joined during the first walk and pumped in it
}

// Routines that mark their progress in stage. A different value or increment in each lets a test
// tell which of them got past its wait.
class Waiter : public Behaviour<Waiter> {
public:
    int stage = 0;
    Routine GameWait() {
        stage = 1;
        co_await WaitSeconds(1.f);
        stage = 2;
    }
    Routine RealWait() {
        co_await WaitRealSeconds(1.f);
        stage = 9;
    }
    // Counts before it waits, so stage is 1 as soon as the routine starts and grows by one with
    // each later frame.
    Routine Frames3() {
        for (int i = 0; i < 3; ++i) {
            ++stage;
            co_await NextFrame();
        }
    }
    Routine Physics() {
        co_await NextPhysicsStep();
        stage = 5;
    }
    Routine Child() {
        co_await WaitSeconds(0.5f);
        stage += 10;
    }
    Routine Parent() {
        co_await Child();
        stage += 100;
    }
};

class Routines : public testing::EngineFixture {
protected:
    Waiter* w = nullptr;
    // Runs one frame up front, so the special length of the first frame does not disturb the
    // timing in the tests.
    void SetUp() override {
        EngineFixture::SetUp();
        w = Node::Create("w")->AddComponent<Waiter>();
        Frames(1);
    }
};

TEST_F(Routines, GameSecondsWaitRunsImmediatelyToFirstWaitThenResumesOnTime) {
    w->StartRoutine(w->GameWait());
    EXPECT_EQ(w->stage, 1);
    Seconds(0.9);
    EXPECT_EQ(w->stage, 1);
    Seconds(0.2);
    EXPECT_EQ(w->stage, 2);
}

TEST_F(Routines, PausedTimeHoldsGameWaitsButNotRealWaits) {
    w->StartRoutine(w->GameWait());
    Time::timeScale = 1e-9f;
    // Five real seconds are only about 5e-9 s of game time, so the 1 s game wait has hardly begun.
    Seconds(5);
    EXPECT_EQ(w->stage, 1);
    w->StartRoutine(w->RealWait());
    Seconds(1.1);
    EXPECT_EQ(w->stage, 9);
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    w->StartRoutine(w->Frames3());
    EXPECT_EQ(w->stage, 1);
    Frames(1);
    EXPECT_EQ(w->stage, 2);
    Frames(1);
    EXPECT_EQ(w->stage, 3);
}

TEST_F(Routines, PhysicsStepWaitResumesAfterTheNextStep) {
    w->StartRoutine(w->Physics());
    // 0.001 s is too short for a step. The next frame brings the total to 0.021, which holds one
    // step and so resumes the routine.
    engine->Frame(0.001);
    EXPECT_EQ(w->stage, 0);
    engine->Frame(0.02);
    EXPECT_EQ(w->stage, 5);
}

TEST_F(Routines, AwaitingASubRoutineWaitsForItsEnd) {
    auto h = w->StartRoutine(w->Parent());
    Seconds(0.4);
    EXPECT_EQ(w->stage, 0);
    // At 0.6 s the child's 0.5 s wait is over: it adds 10, then the parent adds 100. At 0.4 s
    // neither had run past its wait.
    Seconds(0.2);
    EXPECT_EQ(w->stage, 110);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StopConditions) {
    struct Case {
        const char* name;
        std::function<void(Waiter*, RoutineHandle)> act;
        bool stillRunning;
    };
    // The parameter w hides the fixture's own w, so each action works on the waiter made for its
    // case.
    std::vector<Case> cases = {
        {"stop by handle", [](Waiter* w, RoutineHandle h) { w->StopRoutine(h); }, false},
        {"stop all", [](Waiter* w, RoutineHandle) { w->StopAllRoutines(); }, false},
        {"node deactivated", [](Waiter* w, RoutineHandle) { w->node()->SetActive(false); }, false},
        {"component destroyed", [](Waiter* w, RoutineHandle) { Node::Destroy(w); }, false},
        {"component disabled only", [](Waiter* w, RoutineHandle) { w->SetEnabled(false); }, true},
    };
    for (auto& c : cases) {
        auto* waiter = Node::Create(c.name)->AddComponent<Waiter>();
        Frames(1);
        auto h = waiter->StartRoutine(waiter->GameWait());
        c.act(waiter, h);
        // One frame is far shorter than the 1 s wait, so a routine that has ended here was stopped
        // by the action and did not finish by itself.
        Frames(1);
        EXPECT_EQ(h.IsRunning(), c.stillRunning) << c.name;
    }
}

TEST_F(Routines, RoutineThatDestroysItsOwnNodeEndsCleanly) {
    class SelfKill : public Behaviour<SelfKill> {
    public:
        Routine Go() {
            co_await NextFrame();
            // Destruction waits for the end of the frame, so the routine may run on to its next
            // co_await; it must not be resumed after that.
            Node::Destroy(node());
            co_await NextFrame();
            ADD_FAILURE() << "resumed after its node was destroyed";
        }
        void Start() override { StartRoutine(Go()); }
    };
    Node::Create("k")->AddComponent<SelfKill>();
    Frames(5);
    // The second argument includes inactive nodes, so this shows that the node is gone and not
    // just switched off.
    EXPECT_EQ(Node::FindByName("k", true), nullptr);
}

}  // namespace
}  // namespace vorn
