#include "support/TrainingFlightRun.h"

namespace vftest {

void TrainingFlightRun::takeTheControls()
{
    server.use();
    input = std::make_unique<XTestInput>();
    ASSERT_TRUE(input->ok());
    x = std::make_unique<XWindowControl>(server.display());
    said = dir / "said.txt";
    hands = std::make_unique<TrainingFlightDriver>(*input, *x, dir.path(), said);
}

} // namespace vftest
