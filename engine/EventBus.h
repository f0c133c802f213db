#pragma once
#include "engine/EventMessage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// Carries the simulation's messages between the in-flight activity, the
// mission with its actors, scenes and planes, the AI and the camera director.
// Posted messages wait in a queue, owned by the bus, until somebody
// dispatches it; each is then delivered to every subscriber in subscription
// order and deleted. The bus never dispatches on its own.
//
// Delivery rules:
//  - messages posted during a dispatch wait for the next one;
//  - a subscription made during a dispatch receives nothing of it;
//  - a subscriber removed during a dispatch (unsubscribe or clear) is not
//    called again; removed on the dispatching thread (a callback included),
//    its owner may be destroyed right after removing it. Removed from another
//    thread, a delivery already running may still be inside its callback:
//    its owner must outlive the dispatch under way (remove it on the
//    dispatching thread, or destroy it only once that thread says so);
//  - when a callback throws, the message being delivered is deleted and the
//    undelivered ones go back to the head of the queue, in order, for the
//    next dispatch; the exception then leaves dispatch().
//
// A subscription names the message kinds it wants (subscribe<A, B>) or takes
// every message (subscribe). A kind includes the classes derived from it, as
// a dynamic_cast would. Which subscribers want a message is worked out once
// per dynamic type of message and set of subscriptions, not per delivery:
// a frame's messages reach the few subscribers that want them without every
// other subscriber testing their types.
//
// post, subscribe and unsubscribe are safe from any thread; callbacks run
// with no lock of the bus held, so they may post, subscribe or unsubscribe.
class EventBus {
public:
    using Callback = std::function<void(const EventMessage&)>;

    EventBus();
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // The process-wide bus, created on first use.
    static EventBus* instance();

    // Returns the subscription's id: 1 for the first, never reused.
    // Throws std::invalid_argument for an empty callback.
    uint64_t subscribe(Callback callback);
    // The same for the messages that are a `Kinds` (one or more classes
    // derived from EventMessage); the callback is given no other message.
    template <class... Kinds>
    uint64_t subscribe(Callback callback)
    {
        static_assert(sizeof...(Kinds) > 0);
        static_assert((std::is_base_of_v<EventMessage, Kinds> && ...));
        return add(std::move(callback),
                   [](const EventMessage& message) { return ((dynamic_cast<const Kinds*>(&message) != nullptr) || ...); });
    }
    // An unknown id changes nothing.
    void unsubscribe(uint64_t id);
    // Takes ownership. Throws std::invalid_argument for a null message.
    void post(std::unique_ptr<EventMessage> message);
    void dispatch();
    // Deletes the queued messages undelivered and drops every subscription;
    // ids keep growing.
    void clear();

    // Number of messages waiting for the next dispatch.
    size_t pendingCount() const;
    size_t subscriberCount() const;

private:
    // Whether a subscription wants a message; null for every message.
    using Accepts = bool (*)(const EventMessage&);
    struct Subscriber;
    struct Snapshot;
    using SubscriberList = std::vector<std::shared_ptr<Subscriber>>;
    using Queue = std::deque<std::unique_ptr<EventMessage>>;

    uint64_t add(Callback callback, Accepts accepts);

    mutable std::mutex subscriberMutex_;
    SubscriberList subscribers_;
    // The subscribers as dispatches deliver to them, made again after a
    // change; null until a dispatch needs it.
    std::shared_ptr<Snapshot> snapshot_;
    uint64_t nextId_ = 1;

    mutable std::mutex queueMutex_;
    Queue queue_;
};
