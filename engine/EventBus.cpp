#include "engine/EventBus.h"

#include <atomic>
#include <stdexcept>
#include <utility>

// Shared between the live list and the snapshots that dispatches deliver
// from: removing a subscriber clears `live`, which every snapshot sees, and
// the callback itself stays valid until the last snapshot lets go of it.
struct EventBus::Subscriber {
    Subscriber(uint64_t id, Callback callback) : id(id), callback(std::move(callback)) {}

    const uint64_t id;
    const Callback callback;
    std::atomic<bool> live{true};
};

EventBus::EventBus() = default;

EventBus::~EventBus() = default;

EventBus* EventBus::instance()
{
    static EventBus bus;
    return &bus;
}

uint64_t EventBus::subscribe(Callback callback)
{
    if (!callback) throw std::invalid_argument("Event callback cannot be empty");
    std::lock_guard<std::mutex> lock(subscriberMutex_);
    const uint64_t id = nextId_;
    subscribers_.push_back(std::make_shared<Subscriber>(id, std::move(callback)));
    ++nextId_;
    return id;
}

void EventBus::unsubscribe(uint64_t id)
{
    std::shared_ptr<Subscriber> removed;  // released after the lock
    std::lock_guard<std::mutex> lock(subscriberMutex_);
    for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->live.store(false);
            removed = std::move(*it);
            subscribers_.erase(it);
            return;
        }
    }
}

void EventBus::post(std::unique_ptr<EventMessage> message)
{
    if (!message) throw std::invalid_argument("Event message cannot be null");
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(message));
}

void EventBus::dispatch()
{
    Queue taken;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        taken.swap(queue_);
    }
    if (taken.empty()) return;

    SubscriberList snapshot;
    {
        std::lock_guard<std::mutex> lock(subscriberMutex_);
        snapshot = subscribers_;
    }

    while (!taken.empty()) {
        const std::unique_ptr<EventMessage> message = std::move(taken.front());
        taken.pop_front();
        try {
            for (const std::shared_ptr<Subscriber>& subscriber : snapshot) {
                if (subscriber->live.load()) subscriber->callback(*message);
            }
        } catch (...) {
            // Keep the messages nobody has seen yet for the next dispatch,
            // ahead of anything posted meanwhile; `message` and, should the
            // queue fail to grow, `taken` free themselves on the way out.
            std::lock_guard<std::mutex> lock(queueMutex_);
            queue_.insert(queue_.begin(), std::make_move_iterator(taken.begin()),
                          std::make_move_iterator(taken.end()));
            taken.clear();
            throw;
        }
    }
}

void EventBus::clear()
{
    Queue dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dropped.swap(queue_);
    }
    SubscriberList removed;
    {
        std::lock_guard<std::mutex> lock(subscriberMutex_);
        removed.swap(subscribers_);
    }
    for (const std::shared_ptr<Subscriber>& subscriber : removed) subscriber->live.store(false);
    // Messages, then callbacks, are destroyed here, in order and outside the
    // locks, so that their destructors may use the bus.
    while (!dropped.empty()) dropped.pop_front();
}

void EventBus::discardPending()
{
    Queue dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dropped.swap(queue_);
    }
    // Destroyed outside the lock, in order, so that their destructors may use
    // the bus.
    while (!dropped.empty()) dropped.pop_front();
}

size_t EventBus::pendingCount() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

size_t EventBus::subscriberCount() const
{
    std::lock_guard<std::mutex> lock(subscriberMutex_);
    return subscribers_.size();
}
