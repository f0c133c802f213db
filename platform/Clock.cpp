/*
 * Serves every time reading as nanoseconds since one origin, taken from the steady clock or, in
 * manual mode, from a stored count that only delay and advance move. ticks, performanceCounter and
 * seconds all derive from that one value, so in manual mode they stand still together.
 */
#include "platform/Clock.h"

#include <atomic>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

const Steady::time_point& origin()
{
    // Set on the first call from any reading, so the origin is the moment the clock was first
    // used.
    static const Steady::time_point start = Steady::now();
    return start;
}

std::atomic<bool> manualMode{false};
std::atomic<int64_t> manualNs{0};

// The origin is fixed before the clock is read: were `now` read first, the
// very first reading would fall before the origin and come out negative.
int64_t sinceOriginNs()
{
    const Steady::time_point& start = origin();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - start).count();
}

int64_t nowNs()
{
    if (manualMode.load(std::memory_order_acquire)) return manualNs.load(std::memory_order_acquire);
    return sinceOriginNs();
}

} // namespace

uint64_t Clock::ticks()
{
    return static_cast<uint64_t>(nowNs() / 1000000);
}

uint64_t Clock::performanceCounter()
{
    return static_cast<uint64_t>(nowNs());
}

uint64_t Clock::performanceFrequency()
{
    return 1000000000ull;
}

double Clock::seconds()
{
    return static_cast<double>(nowNs()) * 1e-9;
}

void Clock::delay(uint32_t ms)
{
    if (manualMode.load(std::memory_order_acquire)) {
        manualNs.fetch_add(static_cast<int64_t>(ms) * 1000000, std::memory_order_acq_rel);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Clock::setManual(bool manual)
{
    if (manual == manualMode.load()) return;
    // Seeding the count with the real elapsed time stops manual readings from falling back to zero
    // when the mode is switched on; switching back off returns to the steady clock, so readings
    // may jump.
    if (manual) manualNs.store(sinceOriginNs());
    manualMode.store(manual, std::memory_order_release);
}

bool Clock::isManual()
{
    return manualMode.load(std::memory_order_acquire);
}

void Clock::advance(std::chrono::nanoseconds by)
{
    manualNs.fetch_add(by.count(), std::memory_order_acq_rel);
}

void Clock::advanceMs(double ms)
{
    advance(std::chrono::nanoseconds(static_cast<int64_t>(ms * 1e6)));
}
