#include "formats/AnimationSprite.h"

#include "data/PakArchive.h"

// Out of line, where PakArchive is complete.
AnimationSprite::AnimationSprite() = default;
AnimationSprite::~AnimationSprite() = default;
