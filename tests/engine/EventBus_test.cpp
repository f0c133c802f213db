/*
 * Tests EventBus. Subscribers register callbacks, optionally limited to message kinds or to one
 * recipient. post queues messages, and dispatch delivers them in posting order to each live
 * subscriber in subscription order, deleting each message once after delivery. Counted messages
 * count their constructions and destructions, and TearDown clears the bus and compares the counts,
 * so every test also checks that nothing leaks or is freed twice. Most tests pin down what
 * posting, subscribing, unsubscribing, clearing or throwing from inside a callback does to a
 * dispatch in progress; the later ones use the mission and flight message types and tell them
 * apart with dynamic_cast.
 */
#include <gtest/gtest.h>

#include "mission/AIRefreshEvent.h"
#include "mission/CameraViewChanged.h"
#include "mission/CameraViewRequest.h"
#include "engine/EventBus.h"
#include "flight/MissionEventActorHit.h"
#include "mission/MissionEventSceneActivated.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/PlaneAttitudeEvent.h"
#include "mission/PlaneControlEvent.h"
#include "mission/PlaneFireEvent.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/PlaneWreckEvent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Atomic because one test posts from four threads at once; SetUp zeroes both before each test.
std::atomic<int> created{0};
std::atomic<int> deleted{0};

// A message that counts its creations and deletions, so that a test can see
// that the bus frees every message exactly once.
class Counted : public EventMessage {
public:
    explicit Counted(int tag) : tag(tag) { ++created; }
    ~Counted() override { ++deleted; }
    const int tag;
};

std::unique_ptr<EventMessage> msg(int tag)
{
    return std::make_unique<Counted>(tag);
}

// Gives -1 for any message that is not Counted, which is why the mission and flight kinds log as
// "name:-1".
int tagOf(const EventMessage& m)
{
    const auto* counted = dynamic_cast<const Counted*>(&m);
    return counted ? counted->tag : -1;
}

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        created = 0;
        deleted = 0;
    }
    // Every message made in a test is freed exactly once by the end of it.
    void TearDown() override
    {
        // clear deletes whatever is still queued, so created and deleted can then be compared.
        bus.clear();
        EXPECT_EQ(deleted.load(), created.load()) << "messages leaked or deleted twice";
    }

    // A subscriber that records "name:tag" for each message it receives.
    uint64_t recorder(const std::string& name)
    {
        // The name is captured by value, so the caller's string need not outlive the subscription.
        // The returned id lets a test unsubscribe it.
        return bus.subscribe([this, name](const EventMessage& m) { log.push_back(name + ":" + std::to_string(tagOf(m))); });
    }

    EventBus bus;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(EventBusTest, IdsStartAtOneAndAreNeverReused)
{
    const auto noop = [](const EventMessage&) {};
    EXPECT_EQ(bus.subscribe(noop), 1u);
    EXPECT_EQ(bus.subscribe(noop), 2u);
    EXPECT_EQ(bus.subscribe(noop), 3u);
    bus.unsubscribe(2);
    // Id 2 was freed, but the counter does not go back to fill the gap.
    EXPECT_EQ(bus.subscribe(noop), 4u);
    bus.clear();
    EXPECT_EQ(bus.subscriberCount(), 0u);
    // clear removes every subscriber, but the id counter carries on.
    EXPECT_EQ(bus.subscribe(noop), 5u);
}

TEST_F(EventBusTest, MessagesReachEverySubscriberInOrderAndAreThenDeleted)
{
    recorder("s1");
    bus.subscribe([this](const EventMessage& m) {
        // Logging the deleted count on each call shows that message 1 is deleted only after its
        // last subscriber, and before message 2 is delivered.
        log.push_back("s2:" + std::to_string(tagOf(m)) + " deleted " + std::to_string(deleted.load()));
    });
    bus.post(msg(1));
    bus.post(msg(2));
    EXPECT_EQ(bus.pendingCount(), 2u);
    EXPECT_TRUE(log.empty()) << "posting delivers nothing";
    bus.dispatch();
    EXPECT_EQ(log, (Log{"s1:1", "s2:1 deleted 0", "s1:2", "s2:2 deleted 1"}));
    EXPECT_EQ(deleted.load(), 2);
    EXPECT_EQ(bus.pendingCount(), 0u);
}

TEST_F(EventBusTest, DispatchOfAnEmptyQueueCallsNobody)
{
    recorder("s1");
    bus.dispatch();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBusTest, MessagesPostedDuringDispatchWaitForTheNextOne)
{
    bus.subscribe([this](const EventMessage& m) {
        // Message 10 is posted while message 1 is being delivered, so it belongs to the next
        // dispatch.
        if (tagOf(m) == 1) bus.post(msg(10));
    });
    recorder("s2");
    bus.post(msg(1));
    bus.post(msg(2));
    bus.dispatch();
    EXPECT_EQ(log, (Log{"s2:1", "s2:2"}));
    EXPECT_EQ(bus.pendingCount(), 1u);
    bus.dispatch();
    EXPECT_EQ(log, (Log{"s2:1", "s2:2", "s2:10"}));
}

TEST_F(EventBusTest, SubscriptionMadeDuringDispatchReceivesNothingOfIt)
{
    bool added = false;
    bus.subscribe([&](const EventMessage&) {
        // "late" is subscribed while message 1 is delivered. It gets neither 1 nor 2 from this
        // dispatch, only message 3 from the next one.
        if (!added) recorder("late");
        added = true;
    });
    bus.post(msg(1));
    bus.post(msg(2));
    bus.dispatch();
    EXPECT_TRUE(log.empty());
    bus.post(msg(3));
    bus.dispatch();
    EXPECT_EQ(log, (Log{"late:3"}));
}

TEST_F(EventBusTest, UnsubscribeKeepsTheOthersInOrder)
{
    recorder("a");
    const uint64_t b = recorder("b");
    recorder("c");
    bus.unsubscribe(b);
    bus.unsubscribe(999);  // unknown: nothing happens
    bus.post(msg(1));
    bus.dispatch();
    EXPECT_EQ(log, (Log{"a:1", "c:1"}));
}

TEST_F(EventBusTest, SubscriberRemovedDuringDispatchIsNotCalledAgain)
{
    // A listener that unsubscribes when destroyed, as the mission, the camera
    // director and the actors do; the first subscriber destroys it while the
    // first message is being delivered.
    struct Listener {
        Listener(EventBus& bus, Log& log) : bus(bus), log(log)
        {
            id = bus.subscribe([this](const EventMessage& m) { this->log.push_back("listener:" + std::to_string(tagOf(m))); });
        }
        ~Listener() { bus.unsubscribe(id); }
        EventBus& bus;
        Log& log;
        uint64_t id = 0;
    };
    Listener* listener = nullptr;
    bus.subscribe([&](const EventMessage& m) {
        log.push_back("owner:" + std::to_string(tagOf(m)));
        if (tagOf(m) == 1) {
            // The listener is destroyed before its turn on message 1. Its unsubscribe takes effect
            // at once, so it logs nothing, not even message 1.
            delete listener;
            listener = nullptr;
        }
    });
    listener = new Listener(bus, log);
    recorder("after");
    bus.post(msg(1));
    bus.post(msg(2));
    bus.dispatch();
    EXPECT_EQ(log, (Log{"owner:1", "after:1", "owner:2", "after:2"}));
}

TEST_F(EventBusTest, SubscriberMayRemoveItselfWhileCalled)
{
    uint64_t self = 0;
    int calls = 0;
    // text lives inside the closure. Checking its size after the unsubscribe shows the closure
    // stays alive until the call returns.
    self = bus.subscribe([&, text = std::string(64, 'x')](const EventMessage&) {
        bus.unsubscribe(self);
        ++calls;
        EXPECT_EQ(text.size(), 64u) << "the callback stays intact while it runs";
    });
    recorder("other");
    bus.post(msg(1));
    bus.post(msg(2));
    bus.dispatch();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log, (Log{"other:1", "other:2"}));
}

TEST_F(EventBusTest, ClearDeletesQueuedMessagesWithoutDeliveringThem)
{
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    // The closure holds the only other owner of token, so watch expiring after clear proves the
    // closure itself was destroyed.
    bus.subscribe([token](const EventMessage&) {});
    token.reset();
    recorder("s");
    bus.post(msg(1));
    bus.post(msg(2));
    bus.clear();
    EXPECT_EQ(deleted.load(), 2);
    EXPECT_TRUE(watch.expired()) << "the callbacks are destroyed";
    EXPECT_EQ(bus.pendingCount(), 0u);
    EXPECT_EQ(bus.subscriberCount(), 0u);
    bus.dispatch();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBusTest, DiscardPendingDeletesTheQueueAndKeepsEveryListener)
{
    recorder("a");
    recorder("b");
    bus.post(msg(1));
    bus.post(msg(2));
    // Deletes both queued messages but keeps the two subscriptions.
    bus.discardPending();
    EXPECT_EQ(deleted.load(), 2);
    EXPECT_EQ(bus.pendingCount(), 0u);
    bus.dispatch();
    EXPECT_TRUE(log.empty()) << "nothing of the dropped queue is delivered";
    bus.post(msg(3));
    bus.dispatch();
    EXPECT_EQ(log, (Log{"a:3", "b:3"})) << "both still listen";
}

TEST_F(EventBusTest, ClearDuringDispatchStopsTheRestOfIt)
{
    bus.subscribe([this](const EventMessage& m) {
        if (tagOf(m) == 1) {
            bus.post(msg(5));
            // Clearing while message 1 is with the first subscriber ends the dispatch: "s" never
            // sees 1. The three deletions are 1, 2 and 5, the message posted just before the
            // clear.
            bus.clear();  // as when a mission is unloaded from a handler
        }
    });
    recorder("s");
    bus.post(msg(1));
    bus.post(msg(2));
    bus.dispatch();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(deleted.load(), 3);
    EXPECT_EQ(bus.pendingCount(), 0u);
}

TEST_F(EventBusTest, RefusedArgumentsThrowAndChangeNothing)
{
    recorder("s");
    bus.post(msg(1));
    try {
        // A null message is refused; the queue still holds only message 1.
        bus.post(nullptr);
        FAIL() << "a null message was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Event message cannot be null");
    }
    try {
        bus.subscribe(EventBus::Callback{});
        FAIL() << "an empty callback was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Event callback cannot be empty");
    }
    EXPECT_EQ(bus.pendingCount(), 1u);
    EXPECT_EQ(bus.subscriberCount(), 1u);
    EXPECT_EQ(bus.subscribe([](const EventMessage&) {}), 2u) << "a refused callback uses up no id";
}

TEST_F(EventBusTest, ThrowingSubscriberLeaksNothingAndKeepsTheRestQueued)
{
    bool fail = true;
    bus.subscribe([&](const EventMessage& m) {
        if (tagOf(m) == 1) bus.post(msg(10));
        if (fail && tagOf(m) == 2) throw std::runtime_error("handler failed");
    });
    recorder("s");
    for (int tag = 1; tag <= 4; ++tag) bus.post(msg(tag));

    // Message 1 reaches both subscribers, and the first one posts 10. Message 2 throws in the
    // first subscriber before "s" sees it, and dispatch passes the exception on. Messages 1 and 2
    // are deleted; 3, 4 and 10 stay queued.
    EXPECT_THROW(bus.dispatch(), std::runtime_error);
    EXPECT_EQ(log, (Log{"s:1"}));
    EXPECT_EQ(deleted.load(), 2) << "the delivered message and the one that failed are deleted";
    EXPECT_EQ(bus.pendingCount(), 3u);

    fail = false;
    bus.dispatch();
    EXPECT_EQ(log, (Log{"s:1", "s:3", "s:4", "s:10"})) << "the undelivered messages come first, in order";
    EXPECT_EQ(deleted.load(), created.load());
}

TEST_F(EventBusTest, PostsFromSeveralThreadsAreEachDeliveredOnce)
{
    // Tags run from 0 to 1999, one slot each; at() throws on any tag outside that range.
    std::vector<int> seen(4 * 500, 0);
    bus.subscribe([&](const EventMessage& m) { ++seen.at(tagOf(m)); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 500; ++i) bus.post(msg(t * 500 + i));
        });
    }
    for (std::thread& t : threads) t.join();
    bus.dispatch();
    // All 2000 slots are exactly 1: no post was lost or delivered twice.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
}

TEST_F(EventBusTest, SubscribersTellMessageKindsApartByType)
{
    // Made-up addresses, compared only by value in this test.
    auto* mission = reinterpret_cast<TKMission*>(0x1000);
    auto* plane = reinterpret_cast<TKPlane*>(0x2000);
    std::vector<std::string> kinds;
    bus.subscribe([&](const EventMessage& m) {
        if (const auto* u = dynamic_cast<const MissionUpdateEvent*>(&m)) {
            kinds.push_back("update " + std::to_string(u->id) + " area " + std::to_string(u->areaId));
            EXPECT_EQ(u->mission, mission);
            EXPECT_EQ(u->frameDelta, 0.02f);
        } else if (const auto* r = dynamic_cast<const CameraViewRequest*>(&m)) {
            kinds.push_back("view " + std::to_string(r->viewId) + " " + r->name);
        } else if (const auto* f = dynamic_cast<const PlaneFireEvent*>(&m)) {
            kinds.push_back("fire " + std::to_string(f->hardpointIndex));
            EXPECT_EQ(f->plane, plane);
            EXPECT_EQ(f->mission, mission);
        } else if (dynamic_cast<const AIRefreshEvent*>(&m)) {
            kinds.push_back("ai");
        } else {
            kinds.push_back("other");
        }
    });
    // Id 7, frame delta 0.02, area 255 and the mission pointer are the fields checked below.
    bus.post(std::make_unique<MissionUpdateEvent>(7, 0.02f, "", "", 255, 0, mission));
    bus.post(std::make_unique<AIRefreshEvent>(mission));
    bus.post(std::make_unique<CameraViewRequest>(18, "STARTCAM", 0, nullptr, nullptr));
    bus.post(std::make_unique<PlaneFireEvent>(plane, 3, nullptr, mission));
    // The subscriber does not test for this kind, so it falls through to "other".
    bus.post(std::make_unique<PlaneWreckEvent>(plane));
    bus.dispatch();
    EXPECT_EQ(kinds, (Log{"update 7 area 255", "ai", "view 18 STARTCAM", "fire 3", "other"}));
}

// A kind derived from another: subscribers of the base kind receive it too.
class LateUpdate : public MissionUpdateEvent {
};

TEST_F(EventBusTest, KindedSubscriptionsReceiveOnlyTheirKindsInSubscriptionOrder)
{
    auto kindOf = [](const EventMessage& m) -> std::string {
        if (dynamic_cast<const LateUpdate*>(&m)) return "late";
        if (dynamic_cast<const MissionUpdateEvent*>(&m)) return "update";
        if (dynamic_cast<const AIRefreshEvent*>(&m)) return "ai";
        if (dynamic_cast<const PlaneWreckEvent*>(&m)) return "wreck";
        if (dynamic_cast<const Counted*>(&m)) return "counted";
        return "other";
    };
    // subscribe<Kinds...> calls its callback only for the named kinds and types derived from them.
    // It still runs in the same subscription order as the unkinded "all" subscriber.
    bus.subscribe<MissionUpdateEvent>([&](const EventMessage& m) { log.push_back("U:" + kindOf(m)); });
    bus.subscribe([&](const EventMessage& m) { log.push_back("all:" + kindOf(m)); });
    bus.subscribe<AIRefreshEvent, PlaneWreckEvent>([&](const EventMessage& m) { log.push_back("AW:" + kindOf(m)); });
    bus.subscribe<LateUpdate>([&](const EventMessage& m) { log.push_back("L:" + kindOf(m)); });
    bus.subscribe<Counted>([&](const EventMessage& m) { log.push_back("C:" + std::to_string(tagOf(m))); });

    // Each kind twice, so that the second delivery takes the route the first
    // one worked out.
    for (int round = 0; round < 2; ++round) {
        bus.post(std::make_unique<MissionUpdateEvent>());
        bus.post(std::make_unique<AIRefreshEvent>());
        bus.post(std::make_unique<LateUpdate>());
        bus.post(std::make_unique<PlaneWreckEvent>());
        bus.post(msg(round));
        bus.post(std::make_unique<CameraViewRequest>());
    }
    bus.dispatch();
    // One round, traced: MissionUpdateEvent reaches U then all; AIRefreshEvent reaches all then
    // AW; LateUpdate reaches U as a MissionUpdateEvent, then all, then L; CameraViewRequest
    // reaches only all.
    const Log once = {"U:update", "all:update", "all:ai",    "AW:ai",  "U:late",        "all:late",
                      "L:late",   "all:wreck",  "AW:wreck", "all:counted"};
    Log expected;
    for (int round = 0; round < 2; ++round) {
        expected.insert(expected.end(), once.begin(), once.end());
        expected.push_back("C:" + std::to_string(round));
        expected.push_back("all:other");
    }
    EXPECT_EQ(log, expected);
    // A kinded subscription also refuses an empty callback.
    EXPECT_THROW(bus.subscribe<AIRefreshEvent>(EventBus::Callback()), std::invalid_argument);
}

TEST_F(EventBusTest, KindedRoutesFollowSubscriptionChanges)
{
    // Between dispatches of the same kinds, subscribers come and go; each
    // dispatch delivers to the subscriptions live when it began.
    auto note = [this](std::string who) { return [this, who](const EventMessage&) { log.push_back(who); }; };
    const uint64_t first = bus.subscribe<AIRefreshEvent>(note("first"));
    bus.post(std::make_unique<AIRefreshEvent>());
    bus.post(std::make_unique<MissionUpdateEvent>());
    bus.dispatch();
    EXPECT_EQ(log, (Log{"first"}));

    log.clear();
    bus.subscribe<MissionUpdateEvent>(note("second"));
    bus.subscribe<AIRefreshEvent>([&](const EventMessage&) {
        log.push_back("third");
        // Each run of third adds another subscriber. The one added in the second dispatch is first
        // called in the third, and the one added there is never called, so the final count is 4:
        // second, third and these two.
        bus.subscribe<AIRefreshEvent>(note("made during dispatch"));
    });
    bus.unsubscribe(first);
    bus.post(std::make_unique<AIRefreshEvent>());
    bus.post(std::make_unique<MissionUpdateEvent>());
    bus.dispatch();
    // first is already unsubscribed, and the subscription that third makes during this dispatch is
    // not called in it.
    EXPECT_EQ(log, (Log{"third", "second"}));

    log.clear();
    bus.post(std::make_unique<AIRefreshEvent>());
    bus.dispatch();
    EXPECT_EQ(log, (Log{"third", "made during dispatch"}));
    EXPECT_EQ(bus.subscriberCount(), 4u);
}

// Planes listen for the messages addressed to them: each gets its own and
// those addressed to nobody, never another plane's; a listener for nobody
// in particular gets them all.
TEST_F(EventBusTest, AListenerForOneRecipientGetsOnlyItsOwnAndUnaddressedMessages)
{
    auto* first = reinterpret_cast<TKPlane*>(0x1000);
    auto* second = reinterpret_cast<TKPlane*>(0x2000);
    auto listen = [this](TKPlane* plane, const std::string& name) {
        // subscribeFor takes the recipient and one handler per kind. The wreck handler tells own,
        // other and unaddressed messages apart, though the expected log never shows "other".
        bus.subscribeFor<PlaneWreckEvent, MissionUpdateEvent>(
            plane,
            [this, plane, name](const PlaneWreckEvent& w) {
                log.push_back(name + (w.plane == plane ? " own" : w.plane ? " other" : " none"));
            },
            [this, name](const MissionUpdateEvent&) { log.push_back(name + " update"); });
    };
    listen(first, "first");
    listen(second, "second");
    bus.subscribe<PlaneWreckEvent>([this](const PlaneWreckEvent&) { log.push_back("anyone"); });
    bus.post(std::make_unique<PlaneWreckEvent>(second));
    bus.post(std::make_unique<PlaneWreckEvent>(first));
    bus.post(std::make_unique<PlaneWreckEvent>(nullptr));
    bus.post(std::make_unique<MissionUpdateEvent>());
    bus.dispatch();
    // The wreck for second reaches second, then anyone; the unaddressed wreck reaches both planes,
    // then anyone; the update reaches both planes.
    EXPECT_EQ(log, (Log{"second own", "anyone", "first own", "anyone", "first none", "second none", "anyone",
                        "first update", "second update"}));
}

TEST_F(EventBusTest, HandlersPerKindGetTheirKindOnlyUnderOneId)
{
    // One id covers both typed handlers, and each handler gets its own kind already cast.
    const uint64_t id = bus.subscribe<MissionUpdateEvent, AIRefreshEvent>(
        [this](const MissionUpdateEvent& u) { log.push_back("update " + std::to_string(u.id)); },
        [this](const AIRefreshEvent& r) { log.push_back(r.mission ? "ai with mission" : "ai"); });
    recorder("all");
    auto* mission = reinterpret_cast<TKMission*>(0x1000);
    bus.post(std::make_unique<AIRefreshEvent>(mission));
    bus.post(msg(4));
    bus.post(std::make_unique<MissionUpdateEvent>(9, 0.0f, "", "", 255, 0, nullptr));
    bus.post(std::make_unique<LateUpdate>());  // a MissionUpdateEvent too
    bus.post(std::make_unique<PlaneWreckEvent>());
    bus.dispatch();
    // LateUpdate reaches the MissionUpdateEvent handler with a default id of 0. msg(4) and the
    // PlaneWreckEvent reach only "all".
    EXPECT_EQ(log, (Log{"ai with mission", "all:-1", "all:4", "update 9", "all:-1", "update 0", "all:-1", "all:-1"}));

    log.clear();
    // Unsubscribing the one id drops both handlers at once.
    bus.unsubscribe(id);
    bus.post(std::make_unique<MissionUpdateEvent>());
    bus.dispatch();
    EXPECT_EQ(log, (Log{"all:-1"}));
    EXPECT_THROW(bus.subscribe<AIRefreshEvent>(std::function<void(const AIRefreshEvent&)>()), std::invalid_argument);
    // The refused typed handler added no subscription.
    EXPECT_EQ(bus.subscriberCount(), 1u);
}

TEST(EventMessages, EveryKindIsAnEventMessageTheBusCanDelete)
{
    // Each kind is built, then deleted through unique_ptr<EventMessage> when the array goes out of
    // scope, which relies on the virtual destructor asserted below.
    const std::unique_ptr<EventMessage> all[] = {
        std::make_unique<MissionUpdateEvent>(),
        std::make_unique<AIRefreshEvent>(),
        std::make_unique<MissionEventSceneActivated>(),
        std::make_unique<MissionEventActorHit>(),
        std::make_unique<CameraViewRequest>(),
        std::make_unique<CameraViewChanged>(3, "CHASE"),
        std::make_unique<PlaneControlEvent>(nullptr, 80.0f, 0.5f, -0.5f, 0.0f, 1, 0, 1, 1),
        std::make_unique<PlaneKinematicEvent>(),
        std::make_unique<PlaneFireEvent>(),
        std::make_unique<PlaneWreckEvent>(),
        std::make_unique<PlaneAttitudeEvent>(nullptr, 900.0f, 0.0f, -450.0f),
    };
    static_assert(std::has_virtual_destructor_v<EventMessage>);
    static_assert(std::is_base_of_v<Message, EventMessage>);
    EXPECT_EQ(MissionUpdateEvent().areaId, 255) << "no area unless one is given";
    // Index 6 is the PlaneControlEvent; throttle 80 and analog 1 come from its constructor
    // arguments.
    const auto* control = dynamic_cast<const PlaneControlEvent*>(all[6].get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->throttle, 80.0f);
    EXPECT_EQ(control->analog, 1);
    // Index 10 is the PlaneAttitudeEvent, whose roll comes from its last argument.
    const auto* attitude = dynamic_cast<const PlaneAttitudeEvent*>(all[10].get());
    ASSERT_NE(attitude, nullptr);
    EXPECT_EQ(attitude->roll, -450.0f);
}

TEST(EventBus, ProcessWideInstance)
{
    EventBus* bus = EventBus::instance();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(EventBus::instance(), bus);
    // Expects id 1, so this must be the first subscription to the shared instance in the process;
    // the fixture's tests each use their own EventBus.
    EXPECT_EQ(bus->subscribe([](const EventMessage&) {}), 1u);
}
