#pragma once

namespace vftest {

// The processor time the calling thread has used, in seconds. Tests that
// bound what a piece of work costs measure it with this rather than the wall
// clock: on a busy machine the thread waits for a core, and the wall clock
// counts the waiting as the work's own.
double threadCpuSeconds();

} // namespace vftest
