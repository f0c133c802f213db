#include "engine/Loader.h"

namespace {

std::mutex& holderMutex()
{
    static std::mutex m;
    return m;
}

// The global owning pointer. Created on first use, so it is destroyed (and
// the worker joined) before the asset manager whose constructor made it.
std::unique_ptr<Loader>& holder()
{
    static std::unique_ptr<Loader> loader;
    return loader;
}

} // namespace

Loader::Loader() = default;

Loader::~Loader()
{
    // Joining from the worker itself throws std::system_error (deadlock),
    // which ends the program: a job must never destroy its own loader.
    joinWorker();
}

Loader* Loader::instance()
{
    std::unique_ptr<Loader>& loader = holder();
    const std::lock_guard<std::mutex> lock(holderMutex());
    if (!loader) loader = std::make_unique<Loader>();
    return loader.get();
}

void Loader::start(Job job)
{
    joinWorker();
    reset();
    worker_ = std::thread([this, job = std::move(job)] { threadMain(job); });
}

void Loader::threadMain(const Job& job)
{
    done_.store(false, std::memory_order_release);
    job(this);
    // Done is raised only after the job returned, so everything the job did
    // is complete when the main thread sees it.
    done_.store(true, std::memory_order_release);
    addMessage("Finished loading.");
}

void Loader::addMessage(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    logLines_.push_back(line);
    while (logLines_.size() > maxLogLines) logLines_.pop_front();
}

std::vector<std::string> Loader::getMessages() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return {logLines_.begin(), logLines_.end()};
}

void Loader::joinWorker()
{
    if (worker_.joinable()) worker_.join();
}

void Loader::reset()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    done_.store(false, std::memory_order_release);
    progress_.store(0.0f, std::memory_order_release);
    logLines_.clear();
}
