#pragma once
#include "engine/EventMessage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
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
        if (!callback) throw std::invalid_argument("Event callback cannot be empty");
        return add([callback = std::move(callback)](const EventMessage& message, int) { callback(message); },
                   [](const EventMessage& message) {
                       return ((dynamic_cast<const Kinds*>(&message) != nullptr) || ...) ? 0 : -1;
                   });
    }
    // One handler per kind, each given its kind's messages as that kind
    // (subscribe<A, B>(handleA, handleB)), under one id. A message that is
    // more than one of the kinds goes to the first of them.
    template <class... Kinds, class... Handlers>
        requires(sizeof...(Kinds) > 0 && sizeof...(Kinds) == sizeof...(Handlers) &&
                 (!std::is_invocable_v<Handlers, const EventMessage&> && ...))
    uint64_t subscribe(Handlers... handlers)
    {
        return subscribeFor<Kinds...>(nullptr, std::move(handlers)...);
    }
    // The same for one recipient: of the messages addressed to somebody
    // (EventMessage::recipient), only those addressed to `recipient` are
    // delivered. Many objects of one kind listening for their own messages
    // then cost the bus a pointer test each, not a call each.
    template <class... Kinds, class... Handlers>
        requires(sizeof...(Kinds) > 0 && sizeof...(Kinds) == sizeof...(Handlers) &&
                 (!std::is_invocable_v<Handlers, const EventMessage&> && ...))
    uint64_t subscribeFor(const void* recipient, Handlers... handlers)
    {
        static_assert((std::is_base_of_v<EventMessage, Kinds> && ...));
        static_assert((std::is_invocable_v<Handlers, const Kinds&> && ...));
        if ((isEmpty(handlers) || ...)) throw std::invalid_argument("Event callback cannot be empty");
        return add(
            [handlers...](const EventMessage& message, int kind) {
                int index = 0;
                ((kind == index++ ? (void)handlers(static_cast<const Kinds&>(message)) : (void)0), ...);
            },
            [](const EventMessage& message) {
                int index = 0;
                int found = -1;
                ((found < 0 && dynamic_cast<const Kinds*>(&message) ? (void)(found = index) : (void)0, ++index), ...);
                return found;
            },
            recipient);
    }
    // An unknown id changes nothing.
    void unsubscribe(uint64_t id);
    // Takes ownership. Throws std::invalid_argument for a null message.
    void post(std::unique_ptr<EventMessage> message);
    void dispatch();
    // Deletes the queued messages undelivered and drops every subscription;
    // ids keep growing.
    void clear();
    // Deletes the queued messages undelivered; the subscriptions stay. For
    // an owner whose objects the waiting messages point at and which is
    // going away, while others keep listening.
    void discardPending();

    // Number of messages waiting for the next dispatch.
    size_t pendingCount() const;
    size_t subscriberCount() const;

private:
    // Which of a subscription's kinds a message is (from 0), -1 for none;
    // null for a subscription of every message.
    using Accepts = int (*)(const EventMessage&);
    // Calls the subscription's handler for the kind found.
    using Deliver = std::function<void(const EventMessage&, int)>;
    struct Subscriber;
    struct Snapshot;
    using SubscriberList = std::vector<std::shared_ptr<Subscriber>>;
    using Queue = std::deque<std::unique_ptr<EventMessage>>;

    uint64_t add(Deliver deliver, Accepts accepts, const void* recipient = nullptr);
    // An empty std::function or a null function pointer.
    template <class Handler>
    static bool isEmpty(const Handler& handler)
    {
        if constexpr (std::is_constructible_v<bool, const Handler&>)
            return !static_cast<bool>(handler);
        else
            return false;
    }

    mutable std::mutex subscriberMutex_;
    SubscriberList subscribers_;
    // The subscribers as dispatches deliver to them, made again after a
    // change; null until a dispatch needs it.
    std::shared_ptr<Snapshot> snapshot_;
    uint64_t nextId_ = 1;

    mutable std::mutex queueMutex_;
    Queue queue_;
};
