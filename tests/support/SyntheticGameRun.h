#pragma once
// A whole program (the test's parameter names it) run over the synthetic data
// set in a fresh working folder under its own X server, its window drawn at
// 1920x1080 in both builds (the VR build's mirror window is always this size).
#include "support/PrivateXServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace vftest {

class SyntheticGameRun : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare("")); }

    // The loading screen's font, the data set, and the settings with
    // `moreSettings` appended after the window's section.
    void prepare(const std::string& moreSettings);

    PrivateXServer server{"2048x1200x24"};
    TempDir dir;
};

} // namespace vftest
