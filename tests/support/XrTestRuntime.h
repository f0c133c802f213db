#pragma once
#include "support/xrruntime/TestRuntimeState.h"

#include <string>

namespace vftest {

// The test OpenXR runtime built with the tests, as the real OpenXR loader
// finds it. Creating this object points the loader at the runtime's manifest
// (XR_RUNTIME_JSON) and loads the runtime library first, so that the test
// scripts and reads the very state the loader's copy uses. One per process.
class XrTestRuntime {
public:
    XrTestRuntime();
    ~XrTestRuntime();
    XrTestRuntime(const XrTestRuntime&) = delete;
    XrTestRuntime& operator=(const XrTestRuntime&) = delete;

    bool ok() const { return state_ != nullptr; }
    const std::string& error() const { return error_; }

    vfxrt::State& state() { return *state_; }
    vfxrt::Scenario& scenario() { return state_->scenario; }

    // Points the loader at a manifest that does not exist: no runtime at all.
    static void useNoRuntime();
    static std::string manifestPath();

private:
    void* library_ = nullptr;
    vfxrt::State* state_ = nullptr;
    std::string error_;
};

} // namespace vftest
