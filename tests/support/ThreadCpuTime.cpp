/*
 * Reads the calling thread's processor time, user plus kernel, in seconds: GetThreadTimes on
 * Windows, CLOCK_THREAD_CPUTIME_ID elsewhere; a failed query gives 0.0.
 */
#include "support/ThreadCpuTime.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace vftest {

double threadCpuSeconds()
{
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100 ns ticks, so 10^7 ticks make one second.
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
#endif
}

} // namespace vftest
