/*
 * Checks how an engine makes, finds, replaces and shuts down its services. The small service types
 * below write to a shared event log from their constructors and destructors, and the tests compare
 * that log with the expected order. Most of them put the Engine in an inner block, because its
 * destructor is what triggers the shutdown being checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Services.h"

namespace vorn {
namespace {

std::vector<std::string> g_events;  // what the test services saw, in order

struct Clock {
    int ticks = 0;
    ~Clock() { g_events.push_back("~Clock"); }
};
struct Mixer {
    Mixer() { g_events.push_back("Mixer"); }
    ~Mixer() { g_events.push_back("~Mixer"); }
};
// Uses the clock while it is made and while it shuts down.
struct Scheduler {
    // A member initializer runs before the constructor body, so the Clock is complete before the
    // Scheduler is. Shutting down newest first then ends the Scheduler while this reference is
    // still good, and its destructor can read ticks.
    Clock& clock = Engine::Get().Service<Clock>();
    Scheduler() { g_events.push_back("Scheduler"); }
    ~Scheduler() { g_events.push_back("~Scheduler ticks=" + std::to_string(clock.ticks)); }
};
// Asks for a service nobody made yet while it shuts down.
struct LateAsker {
    ~LateAsker() {
        g_events.push_back("~LateAsker");
        Engine::Get().Service<Mixer>();
    }
};
struct Settings {
    explicit Settings(std::string name) : name(std::move(name)) {}
    ~Settings() { g_events.push_back("~Settings " + name); }
    std::string name;
};

// A scene component that still uses a service when its scene goes.
class ClockUser : public Behaviour<ClockUser> {
public:
    void OnDestroy() override {
        // Current() gives a pointer that can be tested, so the component does nothing when there
        // is no engine.
        if (Engine* e = Engine::Current()) e->Service<Clock>().ticks += 5;
    }
};

class EngineServices : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
};

TEST_F(EngineServices, MadeOnFirstUseOncePerType) {
    Engine engine;
    // Find only looks and gives null for a service not made yet; Service makes it.
    EXPECT_EQ(engine.services().Find<Clock>(), nullptr);
    Clock& a = engine.Service<Clock>();
    a.ticks = 3;
    EXPECT_EQ(&engine.Service<Clock>(), &a);
    EXPECT_EQ(Engine::Get().Service<Clock>().ticks, 3);
    EXPECT_EQ(engine.services().Count(), 1);
}

TEST_F(EngineServices, ShutDownNewestFirstAndADependencyOutlivesItsUser) {
    {
        Engine engine;
        engine.Service<Mixer>();
        engine.Service<Scheduler>();  // makes the clock inside its constructor
        engine.Service<Clock>().ticks = 7;
    }
    // Clock logs nothing when made, so its place shows only at shutdown: made after Mixer but
    // before Scheduler was complete, it goes between them.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Mixer", "Scheduler", "~Scheduler ticks=7",
                                                  "~Clock", "~Mixer"}));
}

TEST_F(EngineServices, ScenesGoBeforeTheServicesTheyUse) {
    {
        Engine engine;
        engine.Service<Scheduler>();
        Node::Create("user")->AddComponent<ClockUser>();
        engine.Frame();
    }
    // The component's OnDestroy reached the clock before the scheduler shut down.
    ASSERT_FALSE(g_events.empty());
    // Entry 0 is "Scheduler" from construction. The 5 is the 0 ticks the Clock began with plus the
    // 5 added by OnDestroy.
    EXPECT_EQ(g_events[1], "~Scheduler ticks=5");
}

TEST_F(EngineServices, ServiceAskedForDuringShutDownIsShutDownToo) {
    {
        Engine engine;
        engine.Service<LateAsker>();
    }
    // Mixer is first made while LateAsker is being destroyed, so shutdown has to go on until
    // services added along the way are gone too.
    EXPECT_EQ(g_events, (std::vector<std::string>{"~LateAsker", "Mixer", "~Mixer"}));
}

TEST_F(EngineServices, ReplaceShutsTheOldOneDownFirst) {
    Engine engine;
    engine.services().Replace<Settings>("first");
    Settings& second = engine.services().Replace<Settings>("second");
    EXPECT_EQ(g_events, std::vector<std::string>{"~Settings first"});
    EXPECT_EQ(engine.services().Find<Settings>(), &second);
    engine.services().Remove<Settings>();
    EXPECT_EQ(engine.services().Find<Settings>(), nullptr);
    EXPECT_EQ(g_events.back(), "~Settings second");
}

TEST_F(EngineServices, AFreshEngineStartsWithNone) {
    {
        // The inner block ends the first engine before the second is constructed, so the 9 ticks
        // would show up if services outlived their engine.
        Engine first;
        first.Service<Clock>().ticks = 9;
    }
    Engine second;
    EXPECT_EQ(second.services().Find<Clock>(), nullptr);
    EXPECT_EQ(second.Service<Clock>().ticks, 0);
}

}  // namespace
}  // namespace vorn
