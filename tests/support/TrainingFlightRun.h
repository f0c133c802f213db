#pragma once
// A whole desktop or VR program run over the synthetic data set on an X server
// of the test's own, driven by real keys and clicks into the training flight:
// the setup the training flight's tests share.
#include "support/SyntheticGameRun.h"
#include "support/TrainingFlightDriver.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vftest {

class TrainingFlightRun : public SyntheticGameRun {
protected:
    // The built-in key bindings, whatever the machine's settings.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare("[Input]\nbindings_file=none\n")); }

    // Points X at the test's server and makes the keyboard, the window's
    // control and the hands that drive them; the program's standard output
    // is to go to `said` (see runGameSaying). The run's pictures are kept in
    // the build's artefacts folder `artefacts`.
    void takeTheControls(const std::string& artefacts);
    // Keeps `image` as `name`.png among the run's pictures.
    void keep(const Image& image, const std::string& name) const;

    std::filesystem::path said;
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<XWindowControl> x;
    std::unique_ptr<TrainingFlightDriver> hands;

private:
    std::string artefacts_;
};

} // namespace vftest
