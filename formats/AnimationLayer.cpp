#include "formats/AnimationLayer.h"

#include "data/PakArchive.h"

// Out of line, where PakArchive is complete.
AnimationLayer::AnimationLayer() = default;
AnimationLayer::~AnimationLayer() = default;
