#include "engine/EventBus.h"

#include <atomic>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <utility>

// Shared between the live list and the snapshots that dispatches deliver
// from: removing a subscriber clears `live`, which every snapshot sees, and
// the callback itself stays valid until the last snapshot lets go of it.
struct EventBus::Subscriber {
    Subscriber(uint64_t id, Deliver deliver, Accepts accepts, const void* recipient)
        : id(id), deliver(std::move(deliver)), accepts(accepts), recipient(recipient)
    {
    }

    const uint64_t id;
    const Deliver deliver;
    const Accepts accepts;
    const void* const recipient;  // null: every message of its kinds
    std::atomic<bool> live{true};
};

// The subscriptions at one moment, and for each dynamic type of message seen
// since, the ones that want it, in subscription order. The list never
// changes, so a route, once found, holds for as long as the snapshot lives.
struct EventBus::Snapshot {
    explicit Snapshot(SubscriberList subscribers) : subscribers(std::move(subscribers)) {}

    struct Stop {
        Subscriber* subscriber;
        int kind;
    };
    using Route = std::vector<Stop>;

    const Route& route(const EventMessage& message)
    {
        const std::type_info* type = &typeid(message);
        std::lock_guard<std::mutex> lock(routeMutex);
        auto found = routes.find(type);
        if (found == routes.end()) {
            Route wanting;
            for (const std::shared_ptr<Subscriber>& subscriber : subscribers) {
                const int kind = subscriber->accepts ? subscriber->accepts(message) : 0;
                if (kind >= 0) wanting.push_back({subscriber.get(), kind});
            }
            found = routes.emplace(type, std::move(wanting)).first;
        }
        return found->second;
    }

    const SubscriberList subscribers;
    std::mutex routeMutex;  // dispatches on several threads may share a snapshot
    std::unordered_map<const std::type_info*, Route> routes;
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
    return add([callback = std::move(callback)](const EventMessage& message, int) { callback(message); }, nullptr);
}

uint64_t EventBus::add(Deliver deliver, Accepts accepts, const void* recipient)
{
    std::lock_guard<std::mutex> lock(subscriberMutex_);
    const uint64_t id = nextId_;
    subscribers_.push_back(std::make_shared<Subscriber>(id, std::move(deliver), accepts, recipient));
    snapshot_.reset();
    ++nextId_;
    return id;
}

void EventBus::unsubscribe(uint64_t id)
{
    std::shared_ptr<Subscriber> removed;  // released after the lock
    std::shared_ptr<Snapshot> stale;
    std::lock_guard<std::mutex> lock(subscriberMutex_);
    for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->live.store(false);
            removed = std::move(*it);
            subscribers_.erase(it);
            stale = std::move(snapshot_);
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

    std::shared_ptr<Snapshot> snapshot;
    {
        std::lock_guard<std::mutex> lock(subscriberMutex_);
        if (!snapshot_) snapshot_ = std::make_shared<Snapshot>(subscribers_);
        snapshot = snapshot_;
    }

    while (!taken.empty()) {
        const std::unique_ptr<EventMessage> message = std::move(taken.front());
        taken.pop_front();
        try {
            const void* to = message->recipient();
            for (const Snapshot::Stop& stop : snapshot->route(*message)) {
                const void* listener = stop.subscriber->recipient;
                if (to && listener && listener != to) continue;
                if (stop.subscriber->live.load()) stop.subscriber->deliver(*message, stop.kind);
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
    std::shared_ptr<Snapshot> stale;
    {
        std::lock_guard<std::mutex> lock(subscriberMutex_);
        removed.swap(subscribers_);
        stale = std::move(snapshot_);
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
