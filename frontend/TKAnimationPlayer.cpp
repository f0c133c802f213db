/*
 * Plays mid-game animation shots, loaded by default from MID_1.IFF. Each frame restores a base
 * palette, overlays the palettes of the shot's records, and draws backgrounds, characters, sprites
 * and foregrounds back to front. Every shape goes first into a scratch surface that tracks a dirty
 * box, then is copied to the display with a transparent key. A tick fires when more than six
 * hundredths of a second have passed; ticks move records, step frames, and count the shot toward
 * its duration. After the last shot the player wraps to the first and stops the activity. Text
 * lines come from the midgame text file and are drawn in one of two fonts.
 */
#include "frontend/TKAnimationPlayer.h"

#include "audio/HXMixer.h"
#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "formats/ConvAssetManager.h"
#include "formats/HXMidgame.h"
#include "formats/TKAnimationArchive.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cstring>

namespace {

using SceneArt::kWidth;
using SceneArt::kHeight;
// copyScratch resets the scratch surface to this value after every copy, so it is the default key
// that copyScratch skips.
constexpr uint8_t kTransparent = 255;
using SceneArt::kPaletteRangeBytes;
// A tick needs more than this many hundredths of a second since the last.
constexpr uint32_t kTickHundredths = 6;

const char* const kIntroFile = "MID_1.IFF";
const char* const kMidgameTextsPath = "..\\..\\DATA\\MIDGAMES\\MIDGAMES.IFF";
const char* const kIntroPackPath = "..\\..\\DATA\\MIDGAMES\\MID1.PAK";
constexpr size_t kIntroFontEntry = 27;
const char* const kConversationFontPath = "..\\..\\DATA\\FONTS\\CONVFONT.SHP";

// Differences of this value are taken unsigned in composeFrame, so they stay right when the
// counter wraps around.
uint32_t hundredths()
{
    return static_cast<uint32_t>(Clock::ticks() / 10);
}

// Positions move by wrapping arithmetic: an x that never meets its end keeps
// moving for as long as the shot lasts.
int32_t stepped(int32_t value, int32_t step)
{
    // Wrapping in unsigned avoids signed overflow. For example, an x of 5 stepping by 3 toward 10
    // goes 8, 11, 14, …; it never equals 10, so it keeps moving.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
}

// x moves until it meets its end exactly; y until it reaches or passes it.
void move(AnimationMotion& record)
{
    // A record with no step at all never moves, even when it is away from its end.
    if (record.stepX == 0 && record.stepY == 0) return;
    if (record.currentX != record.endX) record.currentX = stepped(record.currentX, record.stepX);
    // For example, y at 9 with stepY −2 and endY 4 goes 7, 5, 3 and then stops at 3, past its end.
    if ((record.stepY < 0 && record.currentY > record.endY) || (record.stepY > 0 && record.currentY < record.endY))
        record.currentY = stepped(record.currentY, record.stepY);
}

bool hasShapes(const ShapeSet* set)
{
    return set && set->count() > 0;
}

} // namespace

int32_t TKAnimationPlayer::mouthCounter = 0;

TKAnimationPlayer::TKAnimationPlayer()
    : conversations(ConvAssetManager::instance()),
      lastTick(hundredths()),
      scratch(std::make_unique<IndexedSurface>(kWidth, kHeight))
{
    if (!engine) engine = GameEngine::instance();
    mixer = HXMixer::instance();
    // shotLists is kept at no more than one entry per bucket on average, starting with 8 buckets.
    shotLists.max_load_factor(1.0f);
    shotLists.rehash(8);
    scratch->clear();
}

TKAnimationPlayer::~TKAnimationPlayer() = default;

void TKAnimationPlayer::init()
{
    if (const TreEntry* entry = assets->getEntryByName(assets->optPalettesPakPath))
        fallbackPalettes.parse("OPTPALS.PAK", entry->data, entry->size);

    loadAnimation(kIntroFile);

    // basePalette is a snapshot of the display palette taken at this point. composeFrame copies it
    // back on every frame, so the palettes of one shot never carry over into the next.
    std::memcpy(basePalette, display->palette(), sizeof(basePalette));
    std::memcpy(palette, display->palette(), sizeof(palette));
    shotIndex = 0;
    tickCounter = 1;

    midgameTexts = std::make_unique<HXMidgame>();
    if (const TreEntry* entry = assets->getEntryByName(kMidgameTextsPath))
        midgameTexts->parse(entry->data, entry->size);

    if (const TreEntry* entry = assets->getEntryByName(kIntroPackPath)) {
        PakArchive introPack;
        introPack.parse("MID1.PAK", entry->data, entry->size);
        // The font is itself a pack stored as entry 27 of MID1.PAK. If either pack is absent,
        // fontPlaces[0] is left unset here.
        if (const PakEntry* fontEntry = introPack.getEntry(kIntroFontEntry)) {
            PakArchive fontPack;
            fontPack.parse("MID1.PAK", fontEntry->data, fontEntry->size, introPack.keepEntries());
            introFont = std::make_unique<ShapeFont>();
            introFont->initFromPak(fontPack);
            fontPlaces[0] = introFont.get();
        }
    }
    fontPlaces[1] = fonts->getFont(kConversationFontPath);
}

void TKAnimationPlayer::loadAnimation(const char* fileName)
{
    AnimationShotList list;
    TKAnimationArchive reader;
    reader.parseFile(fileName, list);
    replaceShots(std::move(list));
}

void TKAnimationPlayer::replaceShots(AnimationShotList list)
{
    shots() = std::move(list);
    shotIndex = 0;
    tickCounter = 1;
    // A list starts with every sprite at frame 1, whatever its first frame.
    for (auto& shot : shots()) {
        resetShot(*shot);
        for (auto& sprite : shot->sprites) sprite->currentFrame = 1;
    }
}

void TKAnimationPlayer::resetShot(AnimationShot& shot)
{
    for (auto* layers : {&shot.backgrounds, &shot.foregrounds})
        for (auto& layer : *layers) layer->restart();
    for (auto& sprite : shot.sprites) {
        sprite->restart();
        // Starts at frame 1 at the earliest, so a firstFrame of 0 or less also starts at 1.
        sprite->currentFrame = std::max<int32_t>(sprite->firstFrame, 1);
    }
}

void TKAnimationPlayer::stop()
{
    // Asks the engine to stop only while running and with an engine to ask.
    if (running && engine) engine->stopActivity();
}

void TKAnimationPlayer::runFrame()
{
    checkExitKeys();
    // Nothing to play: the player ends without drawing a shot.
    if (shots().empty()) {
        stop();
        return;
    }
    display->setDrawColor();
    composeFrame();
    display->renderFrame();
}

void TKAnimationPlayer::composeFrame()
{
    AnimationShotList& list = shots();
    if (list.empty()) return;
    // An out-of-range shotIndex falls back to the first shot.
    if (shotIndex < 0 || static_cast<size_t>(shotIndex) >= list.size()) shotIndex = 0;

    std::memcpy(palette, basePalette, sizeof(palette));
    display->setPalette(palette);
    IndexedSurface& surface = display->surface();
    surface.fill(0);

    const uint32_t now = hundredths();
    // For example, with lastTick at 100, now = 106 gives no tick and now = 107 does, so ticks come
    // at least 7 hundredths apart.
    const bool tick = now - lastTick > kTickHundredths;
    if (tick) lastTick = now;

    AnimationShot& shot = *list[static_cast<size_t>(shotIndex)];
    startMusicAndVoice(shot);
    // The palette is assembled before drawing, from the records of the current shot only.
    assemblePalette(shot);
    for (auto& layer : shot.backgrounds) drawLayer(*layer, tick);
    for (auto& character : shot.characters) drawCharacter(*character, tick);
    for (auto& sprite : shot.sprites) drawSprite(*sprite, tick);
    for (auto& layer : shot.foregrounds) drawLayer(*layer, tick);
    // advance runs after drawing, so the frame on which a shot ends is still shown.
    advance(tick);

    // Rows 0–22 and 152 to the bottom are cleared to colour 0 after the picture is drawn, so only
    // rows 23–151 show it; the texts drawn next can still appear in the cleared rows.
    for (int row = 0; row <= 22; ++row) surface.fillRow(row, 0);
    for (int row = 152; row < kHeight; ++row) surface.fillRow(row, 0);
    // Reads list[shotIndex] again because advance may have moved to the next shot, whose texts
    // then show on this frame.
    drawTexts(*list[static_cast<size_t>(shotIndex)]);
}

void TKAnimationPlayer::startMusicAndVoice(AnimationShot& shot)
{
    // A tune starts only when it differs from the one already playing, so shots that share a tune
    // play it on without a restart.
    if (shot.tune != AnimationShot::kNoTune && shot.tune != currentTune) {
        mixer->selectBank(0);
        mixer->playTune(static_cast<int32_t>(shot.tune), 1);
        currentTune = shot.tune;
    }
    // The clip plays once per run of the shot: right away when soundTick is 0, otherwise on the
    // tick that equals soundTick. advance clears soundPlayed when the shot ends.
    if (shot.soundClip && !shot.soundPlayed &&
        (shot.soundTick == 0 || static_cast<int64_t>(shot.soundTick) == tickCounter)) {
        mixer->playSound(shot.soundClip->data, shot.soundClip->size);
        shot.soundPlayed = true;
    }
}

bool TKAnimationPlayer::applyPaletteEntry(const PakArchive& archive, uint8_t entry)
{
    const PakEntry* range = archive.getEntry(entry);
    if (!range) return false;
    // At most kPaletteRangeBytes of the entry are read.
    ByteStream stream(range->data, std::min(range->size, kPaletteRangeBytes));
    readPaletteRange(palette, stream);
    return true;
}

// A record's palette entry (unless it is `none`) from its own palette archive
// or the fallback one, then its shape set's palette unless it keeps the
// picture's. An entry past its archive leaves both out.
template <class Record>
void TKAnimationPlayer::applyPalettes(const Record& record, uint8_t none)
{
    if (record.paletteEntry != none) {
        const PakArchive& archive = record.paletteArchive ? *record.paletteArchive : fallbackPalettes;
        if (!applyPaletteEntry(archive, record.paletteEntry)) return;
    }
    if (record.palette && !record.keepPalette) copyPaletteSkippingKeyColors(palette, record.palette->colors(), true);
}

void TKAnimationPlayer::assemblePalette(const AnimationShot& shot)
{
    // Backgrounds treat entry 255 as "none", while foregrounds and sprites use 0; records applied
    // later overwrite the colours of earlier ones.
    for (const auto& layer : shot.backgrounds) applyPalettes(*layer, 255);
    for (const auto& layer : shot.foregrounds) applyPalettes(*layer, 0);
    for (const auto& sprite : shot.sprites) applyPalettes(*sprite, 0);
    for (const auto& character : shot.characters) {
        // Characters read their palettes from the conversation palettes; entry 0, a missing entry
        // and an empty entry are skipped.
        if (character->paletteEntry == 0) continue;
        const PakEntry* range = conversations->convPalettes.getEntry(character->paletteEntry);
        if (!range || range->size == 0) continue;
        ByteStream stream(range->data, std::min(range->size, kPaletteRangeBytes));
        readPaletteRange(palette, stream);
    }
    display->setPalette(palette);
}

void TKAnimationPlayer::drawLayer(AnimationLayer& layer, bool tick)
{
    if (hasShapes(layer.shapeSet.get())) {
        // A negative frame draws shape 0. A layer moves after it is drawn, so the move shows on
        // the next frame.
        drawIntoScratch(layer.shapeSet->getShape(static_cast<size_t>(std::max(layer.frame, 0))));
        copyScratch(layer.currentX, layer.currentY, kTransparent);
    }
    if (tick) move(layer);
}

void TKAnimationPlayer::drawCharacter(const AnimationCharacter& character, bool tick)
{
    if (!hasShapes(character.face)) return;
    const ShapeSet& face = *character.face;
    // Shape 1 is drawn first, then a mouth shape (3 to 12) while talking, then parts B, A and C,
    // all in scratch, before one copy to the display.
    drawIntoScratch(face.getShape(1));
    if (character.talking) {
        // mouthCounter is static and shared by all players; each talking character drawn on a tick
        // moves it on by one.
        if (tick) mouthCounter = (mouthCounter + 1) % 10;
        drawIntoScratch(face.getShape(static_cast<size_t>(mouthCounter + 3)));
    }
    drawIntoScratch(face.getShape(character.partB));
    drawIntoScratch(face.getShape(character.partA));
    drawIntoScratch(face.getShape(character.partC));
    copyScratch(character.x, character.y, kTransparent);
}

void TKAnimationPlayer::drawSprite(AnimationSprite& sprite, bool tick)
{
    if (!sprite.shapeSet) return;
    const ShapeSet& set = *sprite.shapeSet;
    // With baseFrame set, shape 1 lies under the current frame in scratch.
    if (sprite.baseFrame) drawIntoScratch(set.getShape(1));
    if (tick) {
        move(sprite);
        const int32_t last = static_cast<int32_t>(set.count()) - 1;
        // Unlike a layer, a sprite moves and steps its frame before drawing. For a set of 5 shapes
        // (last = 4), frames run 1–4; then a looping sprite returns to 1, skipping 0, and any
        // other sprite holds at 4.
        if (++sprite.currentFrame > last) sprite.currentFrame = sprite.loop ? 1 : last;
    }
    drawIntoScratch(set.getShape(static_cast<size_t>(std::max(sprite.currentFrame, 0))));
    // A sprite's shape may carry its own background colour in its corner.
    copyScratch(sprite.currentX, sprite.currentY, scratch->pixels()[0]);
}

void TKAnimationPlayer::advance(bool tick)
{
    if (tick) ++tickCounter;
    AnimationShotList& list = shots();
    AnimationShot& shot = *list[static_cast<size_t>(shotIndex)];
    // A shot lasts while duration ≥ tickCounter. For example, a duration of 3 shows ticks 1–3 and
    // ends when the counter reaches 4.
    if (shot.duration >= tickCounter) return;
    tickCounter = 1;
    shot.soundPlayed = false;
    // Resets the shot that ends, so it restarts if played again, and also the shot that begins.
    resetShot(shot);
    if (static_cast<size_t>(++shotIndex) >= list.size()) {
        shotIndex = 0;
        stop();
    }
    resetShot(*list[static_cast<size_t>(shotIndex)]);
}

void TKAnimationPlayer::drawTexts(const AnimationShot& shot)
{
    if (!midgameTexts) return;
    IndexedSurface& surface = display->surface();
    for (const auto& line : shot.texts) {
        // A line is skipped when its key is empty, its index lies outside the key's texts, its
        // font index is not 0 or 1, or that font is unset.
        if (line->midgameKey.empty() || line->textIndex < 0) continue;
        const std::vector<std::string>& texts = midgameTexts->textsOf(line->midgameKey);
        if (static_cast<size_t>(line->textIndex) >= texts.size()) continue;
        if (line->fontIndex < 0 || line->fontIndex > 1 || !fontPlaces[line->fontIndex]) continue;
        surface.printString(fontPlaces[line->fontIndex], TextPosition{line->x, line->y},
                            texts[static_cast<size_t>(line->textIndex)].c_str(), line->colour);
    }
}

void TKAnimationPlayer::drawIntoScratch(RLEShape* shape)
{
    if (!shape) return;
    scratch->drawShape(shape);
    // A shape that is not expanded counts as covering the whole screen. The expanded box is
    // clamped in 64 bits to the screen.
    Box drawn{0, 0, kWidth, kHeight};
    if (shape->isExpanded()) {
        const int64_t x = shape->x, y = shape->y;
        drawn.x0 = static_cast<int>(std::clamp<int64_t>(x, 0, kWidth));
        drawn.y0 = static_cast<int>(std::clamp<int64_t>(y, 0, kHeight));
        drawn.x1 = static_cast<int>(std::clamp<int64_t>(x + shape->bufferWidth(), 0, kWidth));
        drawn.y1 = static_cast<int>(std::clamp<int64_t>(y + shape->bufferHeight(), 0, kHeight));
    }
    if (drawn.empty()) return;
    // An empty dirty box takes the drawn box directly instead of growing from its own coordinates.
    if (dirty.empty()) {
        dirty = drawn;
        return;
    }
    dirty.x0 = std::min(dirty.x0, drawn.x0);
    dirty.y0 = std::min(dirty.y0, drawn.y0);
    dirty.x1 = std::max(dirty.x1, drawn.x1);
    dirty.y1 = std::max(dirty.y1, drawn.y1);
}

void TKAnimationPlayer::copyScratch(int32_t atX, int32_t atY, uint8_t transparent)
{
    // With the usual key only what was drawn can differ from it; with any
    // other key the untouched 255s are copied as well.
    const Box region = transparent == kTransparent ? dirty : Box{0, 0, kWidth, kHeight};
    // Intersects the region with the part that lands on screen. For example, atX = −10 starts
    // columns at 10, and atX = 300 ends them at kWidth − 300.
    const int64_t x0 = std::max<int64_t>(region.x0, -int64_t{atX});
    const int64_t x1 = std::min<int64_t>(region.x1, kWidth - int64_t{atX});
    const int64_t y0 = std::max<int64_t>(region.y0, -int64_t{atY});
    const int64_t y1 = std::min<int64_t>(region.y1, kHeight - int64_t{atY});
    uint8_t* target = display->surface().pixels();
    const uint8_t* source = scratch->pixels();
    for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* from = source + row * kWidth;
        const int64_t to = (row + atY) * kWidth + atX;
        for (int64_t column = x0; column < x1; ++column)
            if (from[column] != transparent) target[to + column] = from[column];
    }
    // Only the dirty box is reset to 255; the full-screen region used with other keys is not.
    if (!dirty.empty())
        for (int row = dirty.y0; row < dirty.y1; ++row)
            std::memset(scratch->pixels() + row * kWidth + dirty.x0, kTransparent, static_cast<size_t>(dirty.x1 - dirty.x0));
    dirty = Box{};
}
