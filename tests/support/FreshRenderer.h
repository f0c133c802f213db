#pragma once

namespace vftest {

// The process-wide renderer and settings outlive every test: this ends both
// when made and again when it goes, so that a test that holds it starts
// with none, as a process of its own would (the renderer not initialised,
// its camera unturned, the settings empty), and leaves none to the next
// test of the same program. Make it before the renderer is asked for.
class FreshRenderer {
public:
    FreshRenderer();
    ~FreshRenderer();
    FreshRenderer(const FreshRenderer&) = delete;
    FreshRenderer& operator=(const FreshRenderer&) = delete;
};

} // namespace vftest
