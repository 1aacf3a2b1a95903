// A remote copy of a car drawn from its owner's states: where it is drawn between, after and
// without states, what it refuses, and the props mirrored with it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarTuningController.h"
#include "multiplayer/MultiplayerSpawnController.h"
#include "multiplayer/NetworkCarController.h"
#include "multiplayer/NetworkObject.h"
#include "multiplayer/NetworkProps.h"
#include "multiplayer/NetworkView.h"
#include "multiplayer/PlayerHolder.h"
#include "multiplayer/ProfileHolder.h"
#include "support/EngineFixture.h"

namespace vorn::testing {
namespace {

// Holds one remote copy of a car and a clock that the test moves by hand. States enter as bytes
// through the view, as they would from the network, and Step then draws the copy at an exact time.
class NetworkCar : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Node* n = Node::Create("Copy");
        view = n->AddComponent<NetworkView>();
        view->isMine = false;
        car = n->AddComponent<NetworkCarController>();
        // The car reads the fixture's time instead of a real clock, so the gap between two states
        // is the one the test wrote and does not depend on the machine's speed.
        car->clock = [this] { return now; };
        car->serverHoldSeconds = 0;
        // False makes this a remote copy. The holder has no player behind it, so these tests deal
        // with movement alone.
        car->OnNetworkInstantiate(false, PlayerHolder::With(nullptr), nullptr);
        copy = n;
    }

    // A state as its owner's view would send it, taken at owner time `at` seconds.
    std::vector<uint8_t> State(Vec3 position, Vec3 velocity, double at, bool full = true) {
        CarNetState s;
        // Only the low 16 bits of the milliseconds are sent, so the stamp wraps every 65.536 s:
        // 0.1 s gives 100, while 70 s gives 70000 - 65536 = 4464.
        s.timeMs = uint16_t(int64_t(at * 1000.0) & 0xFFFF);
        s.position = position;
        s.velocity = velocity;
        std::vector<uint8_t> out;
        BitWriter w(out);
        // The view's own header comes first, three bits of format and the whole-or-partial flag,
        // and the codec's fields follow. The same flag decides whether the codec writes the delay,
        // so both uses must agree.
        w.Bits(NetworkView::FORMAT, 3);
        w.Bool(full);
        CarStateCodec::Write(w, s, Vec3(0.f), true, true, full);
        // The writer is still alive when the bytes are returned, so its last bits have to be
        // pushed out by hand.
        w.Flush();
        return out;
    }

    // One frame of `dt` seconds on both clocks.
    void Step(double dt) {
        // The clock moves before the frame, so the frame is drawn for the new time and not for the
        // previous one.
        now += dt;
        engine->Frame(dt);
    }

    double now = 100.0;
    Node* copy = nullptr;
    NetworkView* view = nullptr;
    NetworkCarController* car = nullptr;
};

TEST_F(NetworkCar, CorrectionFadesEightPercentAFrameAtFiftyFramesASecond) {
    ASSERT_TRUE(view->ReadState(State({0, 0, 0}, {0, 0, 0}, 0.0)));
    Step(0.02);
    EXPECT_NEAR(copy->position().x, 0.f, 1e-3f);
    // The owner turns out to be 2 m further: the copy does not jump, it closes the gap.
    ASSERT_TRUE(view->ReadState(State({2, 0, 0}, {0, 0, 0}, 0.02)));
    float gap = 2.f;
    for (int i = 0; i < 5; ++i) {
        Step(0.02);
        const float next = 2.f - copy->position().x;
        // Each frame of 0.02 s leaves 92% of the gap: 2 m becomes 1.84, then about 1.69, 1.56,
        // 1.43 and 1.32. The next expectation starts from the measured gap, so small errors do not
        // add up over the five frames.
        EXPECT_NEAR(next, gap * 0.92f, 2e-3f) << "frame " << i;
        gap = next;
    }
}

TEST_F(NetworkCar, ACopyNudgingAParkedCarInSlowFramesPushesItAtItsOwnPace) {
    // A copy with a body, as the room's cars have, rolls at 3 m/s into a parked car while the
    // frames come ten a second, five physics steps each.
    auto makeCar = [](const char* name, Vec3 at) {
        Node* n = Node::Create(name);
        n->SetPosition(at);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->mass = 1500.f;
        n->AddComponent<BoxCollider>()->size = Vec3(1.8f, 1.4f, 4.5f);
        return n;
    };
    Node* rolling = makeCar("Rolling", Vec3(0.f));
    auto* rollingView = rolling->AddComponent<NetworkView>();
    auto* rollingCar = rolling->AddComponent<NetworkCarController>();
    rollingCar->clock = [this] { return now; };
    rollingCar->serverHoldSeconds = 0;
    rollingCar->OnNetworkInstantiate(false, PlayerHolder::With(nullptr), nullptr);
    Node* parked = makeCar("Parked", Vec3(0.f, 0.f, 6.f));
    auto* parkedBody = parked->GetComponent<Rigidbody>();
    ASSERT_TRUE(rollingView->ReadState(State({0, 0, 0}, {0, 0, 3}, 0.0)));
    float fastest = 0.f;
    for (int i = 1; i <= 20; ++i) {
        Step(0.1);
        ASSERT_TRUE(rollingView->ReadState(State({0, 0, 0.3f * float(i)}, {0, 0, 3}, 0.1 * i)));
        fastest = std::max(fastest, glm::length(parkedBody->velocity()));
    }
    ASSERT_GT(parked->position().z, 6.5f) << "the copy never reached the parked car";
    EXPECT_LT(fastest, 7.f) << "a nudge at 3 m/s flung the parked car";
}

TEST_F(NetworkCar, AJumpBeyondTheThresholdIsShownAsAJump) {
    ASSERT_TRUE(view->ReadState(State({0, 0, 0}, {0, 0, 0}, 0.0)));
    Step(0.02);
    // Same set-up as the 2 m correction above, but 7.5 m away: the very next frame has to show the
    // copy at the new place instead of 8% of the way there.
    ASSERT_TRUE(view->ReadState(State({0, 0, 7.5f}, {0, 0, 0}, 0.02)));
    Step(0.02);
    EXPECT_NEAR(copy->position().z, 7.5f, 0.05f);
}

TEST_F(NetworkCar, LateStatesAreExtrapolatedAlongTheVelocityThenTheCarHolds) {
    // At 10 m/s, 0.3 s without news carries the copy 3 m on, from 10 to 13. At 0.6 s it would be 6
    // m away, over the 5 m allowed, so it is expected back at 10, the last place its owner
    // reported.
    ASSERT_TRUE(view->ReadState(State({10, 0, 0}, {10, 0, 0}, 0.0)));
    for (int i = 0; i < 15; ++i) Step(0.02);  // 0.3 s without news
    EXPECT_NEAR(copy->position().x, 13.f, 0.05f);
    for (int i = 0; i < 15; ++i) Step(0.02);  // 0.6 s: past 5 m from the last known place
    EXPECT_NEAR(copy->position().x, 10.f, 0.05f);
}

TEST_F(NetworkCar, BetweenTwoStatesTheCopyFollowsThePathNotALine) {
    // States at 0 and 0.1 s along x: halfway between them in time the copy is halfway along.
    ASSERT_TRUE(view->ReadState(State({0, 0, 0}, {10, 0, 0}, 0.0)));
    ASSERT_TRUE(view->ReadState(State({1, 0, 0}, {10, 0, 0}, 0.1)));
    Vec3 p;
    Quat q;
    // Owner time 0.05 s, on this device's clock.
    ASSERT_TRUE(car->Target(0.05 + car->ClockOffset(), p, q));
    EXPECT_NEAR(p.x, 0.5f, 0.01f);
}

TEST_F(NetworkCar, StatesOutsideTheTownAreDroppedAndTheCarHoldsItsLastGoodOne) {
    ASSERT_TRUE(view->ReadState(State({50, 0, 50}, {0, 0, 0}, 0.0)));
    Step(0.02);
    // A refused state is counted and logged but must not touch the stored one: the next frame
    // still draws the copy at x = 50, and the drop count is 1 because the first state was
    // accepted.
    EXPECT_FALSE(view->ReadState(State({5000, 0, 50}, {0, 0, 0}, 0.05)));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "far outside the town"));
    Step(0.02);
    EXPECT_NEAR(copy->position().x, 50.f, 1e-3f);
    EXPECT_EQ(view->statesDropped(), 1u);
}

TEST_F(NetworkCar, PartialStatesWaitForAWholeOne) {
    // A partial state is of use only after a whole one. The first is refused and leaves the car
    // without any state; the same kind is accepted once a whole one has been read, and the final x
    // of 4 shows that it was applied.
    EXPECT_FALSE(view->ReadState(State({3, 0, 0}, {0, 0, 0}, 0.0, false)));
    EXPECT_FALSE(car->hasState());
    EXPECT_TRUE(view->ReadState(State({3, 0, 0}, {0, 0, 0}, 0.05, true)));
    EXPECT_TRUE(view->ReadState(State({4, 0, 0}, {0, 0, 0}, 0.1, false)));
    EXPECT_EQ(car->selfPos, Vec3(4, 0, 0));
}

TEST_F(NetworkCar, BytesAfterTheStateOrAnotherFormatAreRefused) {
    auto longer = State({3, 0, 0}, {0, 0, 0}, 0.0);
    // The state before this byte is complete and valid, so the refusal can only come from the byte
    // left over.
    longer.push_back(0x55);
    EXPECT_FALSE(view->ReadState(longer));
    auto other = State({3, 0, 0}, {0, 0, 0}, 0.0);
    // The format was written first and sits in the low three bits of the first byte. They are
    // cleared and set to 5, while the upper five bits, which start with the whole-state flag, stay
    // as they were.
    other[0] = uint8_t((other[0] & ~7u) | 5u);
    EXPECT_FALSE(view->ReadState(other));
    EXPECT_FALSE(car->hasState());
}

TEST_F(NetworkCar, TheOwnersCarNeverReadsOrSmooths) {
    Node* n = Node::Create("Mine");
    auto* mine = n->AddComponent<NetworkView>();
    mine->isMine = true;
    auto* own = n->AddComponent<NetworkCarController>();
    own->OnNetworkInstantiate(true, PlayerHolder::With(nullptr), nullptr);
    // The owner's car is placed by the game, so three frames must leave this position untouched;
    // it is compared without tolerance.
    n->SetPosition({1, 2, 3});
    Frames(3);
    EXPECT_EQ(n->position(), Vec3(1, 2, 3));
    EXPECT_FALSE(own->isRemote());
}

// ---- the owner's look

TEST_F(NetworkCar, ABadTuningStateLeavesTheDefaultLookAndIsNeverStored) {
    Node* n = Node::Create("Sedan");
    auto* tuning = n->AddComponent<CarTuningController>();
    tuning->carStateId = "sedan";
    tuning->customizeNumber = true;
    tuning->defaultNumber = "VORN 1";
    n->AddComponent<NetworkView>();
    auto* remoteCar = n->AddComponent<NetworkCarController>();
    auto* board = n->AddComponent<ProfileHolder>();
    auto owner = std::make_shared<NetPlayer>();
    owner->actorNumber = 2;
    // The tuning state is published in pieces under numbered keys. Piece 0 alone holds text that
    // cannot be parsed, which is enough to send the copy down the failure path.
    owner->properties[PlayerHolder::TuningPieceKey(0)] = std::string("not|a tuning state");
    Frames(1);
    remoteCar->OnNetworkInstantiate(false, PlayerHolder::With(owner), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Cannot deserrialize tuning state"));
    EXPECT_FALSE(tuning->saveInPrefs);
    // The key is built from the car's id alone, so a copy that saved its look would write into the
    // entry of this device's own sedan.
    EXPECT_FALSE(Prefs::HasKey(CarTuningController::TuningPrefsTagOf("sedan")));
    // No nickname published: the board says so the usual way.
    EXPECT_EQ(board->nickname(), "Driver!");
    EXPECT_TRUE(board->enabled());
    EXPECT_EQ(n->name, "Sedan_Driver!");
}

TEST_F(NetworkCar, CopiesTakeTheOpponentRulesAndTheOwnersCarDoesNot) {
    // The same object is built twice and only the local flag differs, so any difference in the
    // results comes from that flag.
    for (bool local : {true, false}) {
        Node* n = Node::Create(local ? "Own" : "Other");
        n->AddComponent<NetworkView>()->isMine = local;
        auto* net = n->AddComponent<NetworkCarController>();
        auto* rules = n->AddComponent<MultiplayerSpawnController>();
        Node* gauges = Node::Create("Gauges", n);
        Node* body = Node::Create("Body", n);
        auto* r = body->AddComponent<MeshRenderer>();
        auto own = Material::Create("Vorn/Lit", "Own paint");
        auto opponent = Material::Create("Vorn/Lit", "Opponent");
        r->SetSharedMaterial(own);
        rules->objectsToDisable.emplace_back(gauges);
        rules->targetLayer = 12;
        rules->objectsToChangeLayer.emplace_back(body);
        rules->renderersToChangeMaterial.push_back({Handle<MeshRenderer>(r), opponent});
        // The rules have to be filled in before this call, because it applies them at once: the
        // checks below run without a frame in between.
        net->OnNetworkInstantiate(local, PlayerHolder::With(nullptr), nullptr);
        EXPECT_EQ(gauges->activeSelf(), local);
        EXPECT_EQ(body->layer, local ? 0 : 12);
        EXPECT_EQ(r->sharedMaterials()[0], local ? own : opponent);
    }
}

// ---- props

TEST_F(NetworkCar, ARemoteLightOnStaysOnAndOffAlwaysSwitchesOff) {
    Node* n = Node::Create("Lamp");
    auto* light = n->AddComponent<Light>();
    auto* net = n->AddComponent<NetworkLight>();
    auto feed = [&](bool on) {
        // The inner block ends the writer's life, which completes the bytes before the reader is
        // opened on them.
        std::vector<uint8_t> bytes;
        {
            BitWriter w(bytes);
            w.Bool(on);
        }
        BitReader r(bytes);
        std::string why;
        ASSERT_TRUE(net->ReadStream(r, {}, why));
        net->ApplyStream();
    };
    light->SetEnabled(true);
    feed(true);
    EXPECT_TRUE(light->enabled());
    feed(false);
    EXPECT_FALSE(light->enabled());
    feed(true);
    EXPECT_TRUE(light->enabled());
}

TEST_F(NetworkCar, ARemoteSoundPausesResumesAndFollowsThePitchByAFifthAFrame) {
    Node* root = copy;
    Node* n = Node::Create("Engine", root);
    auto* source = n->AddComponent<AudioSource>();
    source->pitch = 1.f;
    // 2205 samples at 22050 a second make a clip of a tenth of a second.
    source->clip = AudioClip::Create("tone", 1, 22050, std::vector<float>(2205, 0.1f));
    auto* net = n->AddComponent<NetworkAudioSource>();
    Frames(1);
    source->Play();
    // Writes the fields in the order ReadStream takes them; the order and the bit widths must
    // match the component's.
    auto feed = [&](bool playing, float pitch) {
        std::vector<uint8_t> bytes;
        {
            BitWriter w(bytes);
            w.Bool(playing);
            w.Bool(true);
            w.Unit(1.f, 0.f, 1.f, 7);
            w.Unit(pitch, 0.f, NetworkAudioSource::MAX_PITCH, 7);
        }
        BitReader r(bytes);
        std::string why;
        ASSERT_TRUE(net->ReadStream(r, {}, why));
        net->ApplyStream();
    };
    feed(false, 1.f);
    EXPECT_TRUE(source->isPaused()) << "paused, not stopped";
    feed(true, 2.f);
    EXPECT_TRUE(source->isPlaying());
    // Pitch travels in 7 bits, so 2 arrives as the nearest of 128 steps. The check below therefore
    // works from the value that was received and not from 2 itself.
    const float target = net->pitch;
    EXPECT_NEAR(target, 2.f, 0.03f);
    const float before = source->pitch;
    engine->Frame(0.02);
    // One frame of 0.02 s closes a fifth of the distance, so a pitch of 1 with a target near 2
    // moves to about 1.2.
    EXPECT_NEAR(source->pitch - before, (target - before) * 0.2f, 1e-3f);
}

TEST_F(NetworkCar, ObjectTypesDecideWhereAPartExists) {
    struct Case {
        NetworkObject::ObjectType type;
        bool local, active;
    };
    using T = NetworkObject::ObjectType;
    // Covers each type on both sides. Both is active in either place, while the other two types
    // are exact opposites of each other.
    const Case cases[] = {{T::OnlyLocal, true, true},    {T::OnlyLocal, false, false},
                          {T::OnlyNetwork, true, false}, {T::OnlyNetwork, false, true},
                          {T::Both, true, true},         {T::Both, false, true}};
    for (const Case& c : cases) {
        Node* n = Node::Create("Part");
        auto* o = n->AddComponent<NetworkObject>();
        o->type = c.type;
        o->OnNetworkInstantiate(c.local);
        EXPECT_EQ(n->activeSelf(), c.active) << int(c.type) << " local " << c.local;
    }
}

}  // namespace
}  // namespace vorn::testing
