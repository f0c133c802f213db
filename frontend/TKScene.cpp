/*
 * Builds and draws one gameflow scene from its gameflow record and the option screen of the same
 * id. init empties the sprite list, loads the background layers and the two palette ranges, loads
 * the chick shapes for scene 107, and builds one sprite per gameflow sprite found among the option
 * screen's foreground sprites. render then runs once a frame: it frees the sprites retired by the
 * last rebuild, takes one animation step, asks for the tune, merges the palette ranges, and draws
 * the layers, the chick and the sprites. Owned sprite parts move to a retired list on
 * clearSprites, and a generation counter lets drawSprites notice a rebuild made by a callback.
 */
#include "frontend/TKScene.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/FontManager.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "data/TreArchive.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "platform/Clock.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"

#include <algorithm>
#include <cstdio>
#include <utility>

TKScene::TKScene(PakArchive* shapeArchive, PakArchive* paletteArchive)
    : shapeArchive(shapeArchive),
      paletteArchive(paletteArchive),
      mixer(HXMixer::instance()),
      display(PalettedDisplay::instance()),
      career(GameState::instance()),
      fonts(FontManager::instance()),
      assets(AssetManager::instance())
{
}

TKScene::~TKScene() = default;

uint32_t TKScene::nowTicks()
{
    return static_cast<uint32_t>(Clock::ticks() / 10);
}

uint8_t TKScene::takeAnimationStep()
{
    const uint32_t now = nowTicks();
    // Unsigned subtraction stays right when the clock wraps. For example, with lastTick 100, now
    // 113 gives 13 and a step, while 112 gives none. The first call steps once now exceeds 24.
    if (now - lastTick > 12) {
        lastTick = now;
        return 1;
    }
    return 0;
}

std::vector<AnimatedSprite*>* TKScene::init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback)
{
    gameflowScene = scene;
    optionScreen = screen;
    clearSprites();
    loadBackground();

    chickShapes = nullptr;
    // The chick set from a previous init is dropped, and its countdown and frame restart.
    ownedChick_.reset();
    sceneId = scene ? scene->id : 0;
    chickDelay = kChickDelayFrames;
    chickFrame = 0;
    if (sceneId == kChickSceneId && assets) {
        if (const TreEntry* file = assets->getEntryByName(kChickShapesPath)) {
            ownedChick_.reset(new ShapeSet);
            ownedChick_->initFromShapeList(file->data, file->size);
            chickShapes = ownedChick_.get();
        }
    }

    if (scene) {
        for (const GameFlowSprite* flowSprite : scene->sprites) {
            if (!flowSprite) continue;
            const OptionSprite* option = findOptionSprite(flowSprite->id);
            if (!option) {
                std::printf("%d, ID Sprite not found !!\n", flowSprite->id);
                continue;
            }
            AnimatedSprite* sprite = buildSprite(*option, true);
            // The id byte keeps the gameflow sprite's id, so that the
            // gameflow screen can find the sprite a click came from.
            sprite->id = flowSprite->id;
            SpriteFrames* frames = sprite->animation;
            // Only a sprite with a rectangle or polygon hit area can be clicked, so only those get
            // the callback.
            if (frames->rect || frames->polygon) sprite->callback = callback;
            frames->spriteId = flowSprite->id;
            frames->secondInfoByte = flowSprite->secondInfoByte;
            frames->effects = flowSprite->effects;
            frames->requirements = flowSprite->requirements;
            sprites.push_back(sprite);
        }
    }

    // Each sprite is checked against the career's gameflow flags once the whole list is built.
    for (AnimatedSprite* sprite : sprites) sprite->checkRequirements(career->gameflowFlags);
    return &sprites;
}

void TKScene::render()
{
    // Freed at the start of the frame, after last frame's drawSprites has finished with any sprite
    // a callback dropped.
    releaseRetiredSprites();
    const uint8_t step = takeAnimationStep();
    playTune();
    // Both ranges are written into one palette, the foreground last so it wins where they overlap.
    // The display receives the result once, before the sprites are drawn.
    applyPaletteRange(backgroundPalette);
    drawBackgrounds(step);
    applyPaletteRange(foregroundPalette);
    drawChick(step);
    if (display) display->setPalette(palette.data());
    drawSprites();
}

void TKScene::playTune()
{
    if (!optionScreen || !optionScreen->tune || !mixer || !career) return;
    HXMusic* music = mixer->music();
    if (!music) return;
    // A tune modifier without tracks, or a tune past its list, asks for nothing.
    const auto tracks = music->gameflowSets.find(career->tuneModifier);
    if (tracks == music->gameflowSets.end()) return;
    const uint8_t index = (*optionScreen->tune)[0];
    // An index past the track list, or a null track, plays nothing.
    if (index >= tracks->second.size() || !tracks->second[index]) return;
    mixer->playTrack(tracks->second[index], 1);
}

void TKScene::drawChick(uint8_t step)
{
    if (!chickShapes || sceneId != kChickSceneId) return;
    --chickDelay;
    // Nothing is drawn for the first 1000 renders of scene 107, since chickDelay must drop below
    // zero. After that the frame moves on only on animation steps and then holds at frame 8.
    if (chickDelay >= 0) return;
    if (step) chickFrame = std::min(chickFrame + 1, kChickLastFrame);
    if (display) display->surface().drawShape(chickShapes->getShape(static_cast<size_t>(chickFrame)));
}

OwnedShapeSet TKScene::loadShapeSet(uint8_t entry) const
{
    OwnedShapeSet set(new ShapeSet);
    const PakEntry* found = shapeArchive ? shapeArchive->getEntry(entry) : nullptr;
    // The set is always allocated, so callers get an empty set rather than null.
    if (!found || !found->data) return set;
    PakArchive nested;
    nested.parse("", found->data, found->size, shapeArchive->keepEntries());
    // If the entry parses as a nested PAK, it gives one shape per entry. Otherwise its bytes are
    // read as a shape list.
    if (nested.isValid())
        set->initFromPak(nested);
    else
        set->initFromShapeList(found->data, found->size);
    return set;
}

void TKScene::loadBackground()
{
    // Reset first, so a screen without ranges does not keep the previous screen's palettes.
    backgroundPalette = {};
    foregroundPalette = {};
    if (!optionScreen) return;
    if (const OptionBackground* back = optionScreen->background) {
        for (const OptionPair* shape : back->shapes)
            if (shape) addBackgroundLayer(loadShapeSet((*shape)[0]));
        if (back->palette) backgroundPalette = paletteEntry((*back->palette)[0]);
    }
    if (const OptionForeground* fore = optionScreen->foreground)
        if (fore->palette) foregroundPalette = paletteEntry((*fore->palette)[0]);
}

BackgroundLayer* TKScene::addBackgroundLayer(OwnedShapeSet shapes)
{
    auto layer = std::make_unique<BackgroundLayer>();
    layer->shapes = shapes.get();
    // The set and the layer move into owning vectors. The heap objects themselves do not move, so
    // the raw pointers in the layer and in backgrounds stay valid.
    ownedLayerSets_.push_back(std::move(shapes));
    backgrounds.push_back(layer.get());
    ownedLayers_.push_back(std::move(layer));
    return backgrounds.back();
}

PaletteBytes TKScene::paletteEntry(uint8_t entry) const
{
    const PakEntry* found = paletteArchive ? paletteArchive->getEntry(entry) : nullptr;
    // The range points into the palette archive's bytes and is usable only while that archive
    // lives.
    if (!found || !found->data) return {};
    return {found->data, found->size};
}

void TKScene::applyPaletteRange(const PaletteBytes& range)
{
    if (!range) return;
    // Reads at most 772 bytes (4 header bytes plus 256 triples), even if the entry is longer.
    ByteStream stream(range.data, std::min(range.size, kPaletteRangeSize));
    readPaletteRange(palette.data(), stream);
}

void TKScene::drawBackgrounds(uint8_t step)
{
    for (BackgroundLayer* layer : backgrounds) {
        const ShapeSet* set = layer ? layer->shapes : nullptr;
        if (!set) continue;
        const std::vector<uint8_t>& indices = set->sourceIndex;
        if (layer->frame >= indices.size()) layer->frame = 0;
        const size_t shape = indices.empty() ? 0 : indices[layer->frame];
        if (display) display->surface().drawShape(set->getShape(shape));
        // With three indices, frame 2 and step 1, (2 + 1) % 3 wraps to 0. A layer with fewer than
        // two indices never moves. An empty one draws shape 0.
        if (indices.size() >= 2) layer->frame = static_cast<uint8_t>((layer->frame + step) % indices.size());
    }
}

void TKScene::drawSprites()
{
    // A click animation calls its callback from draw, and the callback may
    // rebuild the list: walk a copy, and stop once the list was rebuilt (the
    // sprites dropped stay alive until the next render).
    const std::vector<AnimatedSprite*> walk = sprites;
    const uint32_t generation = spriteListGeneration_;
    for (AnimatedSprite* sprite : walk) {
        if (sprite && sprite->visible) sprite->draw();
        if (spriteListGeneration_ != generation) return;
    }
}

OptionSprite* TKScene::findOptionSprite(uint8_t spriteId) const
{
    if (!optionScreen || !optionScreen->foreground) return nullptr;
    const auto& map = optionScreen->foreground->sprites;
    const auto found = map.find(spriteId);
    return found == map.end() ? nullptr : found->second;
}

AnimatedSprite* TKScene::buildSprite(const OptionSprite& option, bool dropPlaceholder)
{
    auto parts = std::make_unique<SpriteParts>();
    parts->sprite = std::make_unique<AnimatedSprite>();
    parts->frames = std::make_unique<SpriteFrames>();
    AnimatedSprite& sprite = *parts->sprite;
    SpriteFrames& frames = *parts->frames;
    std::string* label = option.label ? option.label : &emptyLabel_;

    if (option.rect) {
        parts->rect = std::make_unique<std::array<uint16_t, 4>>(*option.rect);
        frames.rect = parts->rect.get();
        const std::array<uint16_t, 4>& r = *parts->rect;
        sprite.x = r[0];
        sprite.y = r[1];
        // The sizes are worked in 32-bit signed numbers. A rect of {10, 20, 60, 40} gives x 10, y
        // 20, width 50 and height 20.
        sprite.width = int32_t{r[2]} - int32_t{r[0]};
        sprite.height = int32_t{r[3]} - int32_t{r[1]};
        sprite.label = label;
    }
    if (option.quad) {
        parts->polygon = std::make_unique<std::vector<PolygonPoint*>>();
        for (size_t i = 0; i < parts->corners.size(); ++i) {
            // The quad's eight values are read as four (x, y) corners. The polygon points at
            // corners inside the heap-held parts, so the pointers survive the move into
            // ownedSprites_.
            parts->corners[i] = {(*option.quad)[2 * i], (*option.quad)[2 * i + 1]};
            parts->polygon->push_back(&parts->corners[i]);
        }
        frames.polygon = parts->polygon.get();
        sprite.polygon = parts->polygon.get();
        sprite.label = label;
    }

    frames.shapeIndex = option.shapeEntry;
    parts->shapes = loadShapeSet(option.shapeEntry);
    if (dropPlaceholder) parts->shapes->dropLeadingPlaceholder();
    frames.shapes = parts->shapes.get();
    frames.frameIndex = 0;
    if (option.clickAnimation) {
        frames.mode = 1;
        frames.frameIndex = 1;
    }
    // An empty sequence is read as none: the frame would index nothing.
    if (option.sequence && !option.sequence->empty()) {
        // A non-empty sequence overrides the click animation's start frame of 1 and starts at
        // frame 0, but keeps mode 1.
        frames.frames = option.sequence;
        frames.frameIndex = 0;
    }
    sprite.animation = &frames;

    AnimatedSprite* built = parts->sprite.get();
    ownedSprites_.push_back(std::move(parts));
    return built;
}

AnimatedSprite* TKScene::makeSprite(uint8_t spriteId)
{
    const OptionSprite* option = findOptionSprite(spriteId);
    if (!option) return nullptr;
    // Unlike init, the set's first shape is kept here.
    AnimatedSprite* sprite = buildSprite(*option, false);
    sprite->id = spriteId;
    sprite->animation->spriteId = spriteId;
    return sprite;
}

void TKScene::clearSprites()
{
    sprites.clear();
    // Bumping the generation tells a drawSprites walk that is under way to stop. The parts are
    // retired, not freed, so the sprites stay readable until the next render.
    ++spriteListGeneration_;
    for (auto& parts : ownedSprites_) retiredSprites_.push_back(std::move(parts));
    ownedSprites_.clear();
}

void TKScene::releaseRetiredSprites()
{
    retiredSprites_.clear();
}
