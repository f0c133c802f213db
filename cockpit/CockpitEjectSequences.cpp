// The crash and ejection sequences as a count of their frames only: the art
// itself is drawn by the cockpit's own drawing of these sequences.
#include "cockpit/CockpitDisplay.h"

#include "data/ShapeSet.h"

namespace {

bool countFrame(int& frame, const ShapeSet* art)
{
    const int frames = art ? static_cast<int>(art->count()) : 0;
    ++frame;
    return frame >= frames;
}

} // namespace

bool CockpitDisplay::drawEjectSequence1()
{
    return countFrame(ejectFrame, ejectArt1.get());
}

bool CockpitDisplay::drawEjectSequence2()
{
    return countFrame(ejectFrame, ejectArt2.get());
}

bool CockpitDisplay::drawEjectSequence3()
{
    return countFrame(ejectFrame, ejectArt3.get());
}
