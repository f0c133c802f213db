#include "formats/AnimationShot.h"

#include "data/PakArchive.h"

// Out of line, where PakArchive is complete.
AnimationShot::AnimationShot() = default;
AnimationShot::~AnimationShot() = default;
