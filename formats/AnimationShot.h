#pragma once
#include "formats/AnimationCharacter.h"
#include "formats/AnimationLayer.h"
#include "formats/AnimationSprite.h"
#include "formats/AnimationText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PakArchive;

// A voice clip in memory: bytes owned by the asset manager.
struct AnimationClip {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// One shot of a cut-scene: a timed picture of layers, characters, sprites and
// text lines, with an optional tune and voice clip. The shot owns its records.
struct AnimationShot {
    std::vector<std::unique_ptr<AnimationLayer>> backgrounds;
    std::vector<std::unique_ptr<AnimationSprite>> sprites;
    std::vector<std::unique_ptr<AnimationLayer>> foregrounds;
    std::vector<std::unique_ptr<AnimationCharacter>> characters;
    std::vector<std::unique_ptr<AnimationText>> texts;
    int32_t duration = 0;      // in player ticks
    uint32_t tune = kNoTune;   // a tune of music bank 0
    std::optional<AnimationClip> soundClip;
    uint32_t soundTick = 0;    // 0: the clip starts at once
    std::unique_ptr<PakArchive> soundArchive;
    uint32_t soundEntry = 0;
    bool soundPlayed = false;

    static constexpr uint32_t kNoTune = 255;

    AnimationShot();
    ~AnimationShot();
};

// A cut-scene: its shots in playing order.
using AnimationShotList = std::vector<std::unique_ptr<AnimationShot>>;
