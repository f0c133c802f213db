/*
 * Makes the X input, the window control and the driver on the test's own server, with the
 * program's output going to said.txt in the run folder, and keeps pictures under the artefacts
 * folder given.
 */
#include "support/TrainingFlightRun.h"

#include "support/GameRun.h"

namespace vftest {

void TrainingFlightRun::takeTheControls(const std::string& artefacts)
{
    artefacts_ = artefacts;
    server.use();
    input = std::make_unique<XTestInput>();
    ASSERT_TRUE(input->ok());
    x = std::make_unique<XWindowControl>(server.display());
    said = dir / "said.txt";
    hands = std::make_unique<TrainingFlightDriver>(*input, *x, dir.path(), said);
}

void TrainingFlightRun::keep(const Image& image, const std::string& name) const
{
    keepArtefact(image, artefacts_, name);
}

} // namespace vftest
