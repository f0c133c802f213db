#pragma once
#include "engine/EventMessage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
    struct Subscriber;
    using SubscriberList = std::vector<std::shared_ptr<Subscriber>>;
    using Queue = std::deque<std::unique_ptr<EventMessage>>;

    mutable std::mutex subscriberMutex_;
    SubscriberList subscribers_;
    uint64_t nextId_ = 1;

    mutable std::mutex queueMutex_;
    Queue queue_;
};
