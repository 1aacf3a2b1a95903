/*
 * Pins down the rules of Event and Subscription: who is called when listeners change during a
 * call, and who owns a listener. The parameterized test records the calls as a string of letters
 * over two invocations, so both the immediate and the delayed effect of a change can be seen. The
 * remaining tests cover lifetime, moving and copying, listeners that throw, and null listeners.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Log.h"

namespace vorn {
namespace {

// Three listeners "a", "b", "c" on one event; "a" does something to the others during the call.
struct ChangeDuringCall {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold nothing but
    // letters, digits and underscores.
    const char* name;
    // Runs inside "a". It gets the event, the subscriptions (0 is "a", 1 is "b", 2 is empty), the
    // ids (0 is "c") and the string of calls.
    std::function<void(Event<>&, std::vector<Subscription>&, std::vector<int>&, std::string&)>
        change;
    // The letters expected from the call in which the change happens; the next field holds those
    // of the call after it.
    std::string firstCall;
    std::string secondCall;
};

class EventChangedDuringCall : public ::testing::TestWithParam<ChangeDuringCall> {};

TEST_P(EventChangedDuringCall, RemovalIsImmediateAndAdditionWaitsForTheNextCall) {
    const ChangeDuringCall& c = GetParam();
    Event<> event;
    std::string calls;
    std::vector<Subscription> subs;
    std::vector<int> ids;
    // Limits the change to the first call. Without it, "Added" would replace "d" by a fresh
    // subscription on the second call as well, and the new one would have to wait again, giving
    // "abc" instead of "abcd".
    bool changed = false;
    subs.push_back(event.Subscribe([&] {
        calls += 'a';
        if (!changed) {
            changed = true;
            c.change(event, subs, ids, calls);
        }
    }));
    subs.push_back(event.Subscribe([&] { calls += 'b'; }));
    ids.push_back(event.AddListener([&] { calls += 'c'; }));
    subs.push_back(Subscription());  // room for one added during the call

    event.Invoke();
    EXPECT_EQ(calls, c.firstCall);
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, c.secondCall);
}

// Removing one listener acts at once: with "b" gone while "a" runs, the same call yields "ac". A
// listener that removes itself has already run, so the first call is still "abc" and the second
// "bc". RemoveAllListeners differs: the running call still reaches "b" and "c", and the next call
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, EventChangedDuringCall,
    ::testing::Values(
        ChangeDuringCall{"Nothing", [](auto&, auto&, auto&, auto&) {}, "abc", "abc"},
        ChangeDuringCall{"SubscriptionReset",
                         [](auto&, auto& subs, auto&, auto&) { subs[1].Reset(); }, "ac", "ac"},
        ChangeDuringCall{"SubscriptionDestroyed",
                         [](auto&, auto& subs, auto&, auto&) { subs[1] = Subscription(); }, "ac",
                         "ac"},
        ChangeDuringCall{"RemovedById",
                         [](Event<>& e, auto&, auto& ids, auto&) { e.RemoveListener(ids[0]); },
                         "ab", "ab"},
        ChangeDuringCall{"ListenerRemovesItself",
                         [](auto&, auto& subs, auto&, auto&) { subs[0].Reset(); }, "abc", "bc"},
        ChangeDuringCall{"Added",
                         [](Event<>& e, auto& subs, auto&, std::string& calls) {
                             // The capture refers to the test body's string, not to this lambda's
                             // parameter, so "d" can still append to it in the second call.
                             subs[2] = e.Subscribe([&calls] { calls += 'd'; });
                         },
                         "abc", "abcd"},
        ChangeDuringCall{"AllRemovedFinishesTheCall",
                         [](Event<>& e, auto&, auto&, auto&) { e.RemoveAllListeners(); }, "abc",
                         ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Event, ListenerOfAnOwnerDestroyedDuringTheCallIsNotCalled) {
    // Holds its own subscription, so destroying the owner also ends its listener.
    struct Owner {
        std::vector<std::string>* calls;
        Subscription sub;
        void On() { calls->push_back("owner"); }
    };
    Event<> event;
    std::vector<std::string> calls;
    auto owner = std::make_unique<Owner>();
    owner->calls = &calls;
    // Subscribed first so that it runs before the owner's listener and destroys the owner while
    // the call is still under way.
    Subscription killer = event.Subscribe([&] {
        calls.push_back("killer");
        owner.reset();
    });
    // Captures the raw pointer, because the unique_ptr itself is null once the killer has run. The
    // pointer stays valid for as long as the subscription inside the owner does.
    owner->sub = event.Subscribe([o = owner.get()] { o->On(); });
    event.Invoke();  // under ASan a call into the dead owner fails here
    EXPECT_EQ(calls, std::vector<std::string>{"killer"});
    EXPECT_EQ(event.GetListenerCount(), 1);
}

TEST(Event, SubscriptionEndsWithItsScopeAndOutlivesItsEvent) {
    int calls = 0;
    auto event = std::make_unique<Event<>>();
    {
        Subscription sub = event->Subscribe([&] { ++calls; });
        EXPECT_TRUE(sub.Active());
        event->Invoke();
    }
    // The subscription ended with the block above, so this call must leave the count at 1.
    event->Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event->GetListenerCount(), 0);

    // The reverse order of lifetimes: the event dies first, and the subscription must notice that
    // without touching it.
    Subscription orphan = event->Subscribe([&] { ++calls; });
    event.reset();
    EXPECT_FALSE(orphan.Active());
    orphan.Reset();  // the event is gone: nothing to do, nothing to crash
}

TEST(Event, MovedSubscriptionKeepsTheListenerAndACopyHasNone) {
    Event<> event;
    int calls = 0;
    Subscription a = event.Subscribe([&] { ++calls; });
    Subscription moved = std::move(a);
    EXPECT_FALSE(a.Active());
    EXPECT_TRUE(moved.Active());
    // Two subscriptions must not own one listener, or resetting either would end it for both. The
    // copy therefore starts empty, and its Reset leaves the listener of "moved" in place, as the
    // count of 1 shows.
    Subscription copy = moved;  // a cloned component's field
    EXPECT_FALSE(copy.Active());
    copy.Reset();
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(Event, CopiedEventStartsWithoutListeners) {
    Event<> original;
    int calls = 0;
    original.AddListener([&] { ++calls; });
    // Copying an event does not copy its listeners, so invoking the clone leaves the count at 0
    // while the original still calls its own.
    Event<> clone = original;
    clone.Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clone.GetListenerCount(), 0);
    original.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(Event, ThrowingListenerIsLoggedAndTheRestRun) {
    LogCapture log;
    Event<const std::string&> event;
    std::string seen;
    event.AddListener([](const std::string&) { throw std::runtime_error("boom"); });
    event.AddListener([&](const std::string& s) { seen = s; });
    // The literal becomes a temporary string that lives until Invoke returns, so the listener
    // copies it into "seen" and does not keep the reference.
    event.Invoke("after");
    EXPECT_EQ(seen, "after");
    EXPECT_TRUE(log.Contains("boom"));
}

TEST(Event, RemovedAllListenersEndTheirSubscriptions) {
    Event<> event;
    Subscription sub = event.Subscribe([] {});
    event.RemoveAllListeners();
    EXPECT_FALSE(sub.Active());
    EXPECT_EQ(event.GetListenerCount(), 0);
    // A null listener is refused: AddListener returns 0 in place of an id, and Subscribe returns
    // an inactive subscription.
    EXPECT_EQ(event.AddListener(nullptr), 0);
    EXPECT_FALSE(event.Subscribe(nullptr).Active());
}

}  // namespace
}  // namespace vorn
