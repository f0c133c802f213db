/*
 * Plays one conversation script as a queue of frames. setConvId takes an entry of "CONV.PAK",
 * explodes it when it is in imploded form, and setConversation reads every record up front:
 * parseFrame turns each record into a frame, and readNextFrame carries the location, colour and
 * branch marker over from earlier frames. On each runFrame, advance makes the head of the queue
 * current, checks input and timeouts, and drops finished frames. drawFrame then draws the
 * location, palettes, faces or figures, letterbox bands and text. Choice and wingman frames only
 * end through their areas' callbacks, and a yes/no answer also removes the queued frames of the
 * other branch.
 */
#include "frontend/TKConvPlayer.h"

#include "audio/HXMixer.h"
#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/FontManager.h"
#include "data/PkwareExplode.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "engine/PointInPolygon.h"
#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "input/Keyboard.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

using SceneArt::kHeight;
using SceneArt::kPaletteRangeBytes;
// Action number given to isActionPressed in checkKeyboard; pressing it stops the whole activity,
// not just the current frame.
constexpr int kLeaveAction = 8;

// Both paths are looked up through the font manager: the conversation font sets out the frame
// text, and the label font draws the area labels in drawChoiceLabels.
const char* const kConversationFont = "..\\..\\DATA\\FONTS\\CONVFONT.SHP";
const char* const kLabelFont = "..\\..\\DATA\\FONTS\\OPTFONT.SHP";

// The text box starts at x 69 and is 182 pixels wide. Line k has its top at 165 + 13k, so a third
// line sits at 191.
constexpr int kTextLeft = 69;
constexpr int kTextWidth = 182;
constexpr int kTextTop = 165;
constexpr int kLineHeight = 13;
// Added after every glyph, both in layoutText's width count and in printText's spacing, so the
// measured width and the drawn width agree.
constexpr int kLetterSpacing = 3;
constexpr int kSpaceWidth = 5;
// Width counted for a character that has no glyph, or for every character when layoutText is given
// no font.
constexpr int kMissingGlyphCost = 11;

// Mouth shapes are face shapes 3 to 12, and drawFrame picks one by time: at 1234 ms, (1234 / 100)
// % 10 = 2 gives shape 5.
constexpr size_t kMouthFirst = 3;
constexpr size_t kChoiceOverlay = 54;
constexpr uint8_t kLabelColour = 64;

// Truncated to 32 bits; elapsed times are taken by unsigned subtraction, which still gives the
// right difference across a wrap.
uint32_t nowMs()
{
    return static_cast<uint32_t>(Clock::ticks());
}

// Falls back to the current engine when the player was given none; the result can still be null,
// so every caller checks it.
GameEngine* theEngine(GameEngine* engine)
{
    return engine ? engine : GameEngine::current();
}

// Paints rows 0..topLast and rows 152 to the bottom with colour 0. For example, topLast 22 blacks
// out 23 rows at the top. Calling it after the figures are drawn clips them to the middle band.
void fillBands(IndexedSurface& surface, int topLast)
{
    for (int row = 0; row <= topLast; ++row) surface.fillRow(row, 0);
    for (int row = 152; row < kHeight; ++row) surface.fillRow(row, 0);
}

// The result becomes the x of every face shape: placement 190 gives +30, 130 gives -30, and any
// other value gives 0.
int placementOffset(int32_t placement)
{
    if (placement == 190) return 30;
    if (placement == 130) return -30;
    return 0;
}

} // namespace

// The index in this table is the area id set by setWingmanAreas and the value onWingmanChosen
// reads, so entry k belongs to the k-th column from the left.
const std::array<ConvWingman, 5> TKConvPlayer::kWingmen = {{
    {"BLADE", "Blade", "wblade"},
    {"FROST", "Frost", "wfrost"},
    {"EMBER", "Ember", "wember"},
    {"TALON", "Talon", "wtalon"},
    {"DRIFT", "Drift", "wdrift"},
}};

const std::array<const char*, 5> TKConvPlayer::kWingmanFigureOrder = {"wtalon", "wblade", "wdrift", "wfrost",
                                                                      "wember"};

// Keyed by the frame's expression. Each list holds the face shape indices drawn in order, later
// ones over earlier ones. An expression with no key draws no face layers at all.
const std::unordered_map<uint8_t, std::vector<size_t>> TKConvPlayer::convLayerShapes = {
    {13, {1, 14, 2, 35}},     {14, {1, 21, 28, 2, 35}}, {16, {1, 17, 2, 35}}, {17, {1, 18, 2, 35}},
    {18, {1, 19, 2, 35}},     {19, {1, 2, 35}},         {20, {1, 21, 28, 2, 35}}, {21, {1, 21, 28, 2, 35}},
    {22, {1, 23, 2, 35}},     {23, {1, 24, 2, 35}},     {24, {1, 25, 2, 35}}, {25, {1, 26, 2, 35}},
    {26, {1, 26, 2, 35}},     {27, {1, 27, 2, 35}},     {28, {1, 28, 2, 35}}, {29, {1, 29, 2, 35}},
    {31, {1, 31, 2, 35}},     {32, {1, 33, 2, 35}},     {255, {1, 2, 35}},
};

// The career is the GameState singleton. The mixer is taken from HXMixer only when the member is
// still null.
TKConvPlayer::TKConvPlayer()
    : career(GameState::instance())
{
    if (!mixer) mixer = HXMixer::instance();
}

TKConvPlayer::~TKConvPlayer()
{
    // Frames copy what they show out of the script: nothing points into the
    // archives' entries any more.
    conversations.releaseEntries();
    palettes.releaseEntries();
}

// The display palette is copied so that the partial range updates in drawFrame start from it. The
// font is taken here because readNextFrame copies it into every frame, so init must run before a
// script is read. An archive is parsed only when its entry is found.
void TKConvPlayer::init()
{
    if (display) std::memcpy(palette, display->palette(), sizeof(palette));
    if (const TreEntry* entry = assets->getEntryByName(assets->convPakPath))
        conversations.parse("CONV.PAK", entry->data, entry->size);
    font = fonts->getFont(kConversationFont);
    if (const TreEntry* entry = assets->getEntryByName(assets->convPalettesPakPath))
        palettes.parse("CONVPALS.PAK", entry->data, entry->size);
}

void TKConvPlayer::fadeAndStop()
{
    // Kept virtual so tests can replace the fade and stop.
    fadeOutAndStop();
}

// ---------------------------------------------------------------------------
// Reading the script

void TKConvPlayer::setConvId(uint8_t n)
{
    // Stored first so that the log lines of advance name this id even when loading fails.
    conversationNumber = n;
    GameEngine* log = theEngine(engine);
    // An id past the archive's last entry stops the player and logs the highest valid id.
    if (n >= conversations.getNumEntries()) {
        fadeAndStop();
        if (log)
            log->log("Cannot load conversation id (max convID is %lu).",
                     static_cast<unsigned long>(conversations.getNumEntries()) - 1);
        return;
    }
    PakEntry* entry = conversations.getEntry(n);
    // An empty entry only logs: the queue and the initialised flag keep what they held.
    if (entry->size == 0) {
        if (log) log->log("Conversation entry is empty: Unable to load it.\n");
        return;
    }
    // An entry whose bytes 4 and 5 are 0 and 6 is treated as imploded. The bytes after the first
    // four are exploded, the buffer is owned by explodedScripts for the player's lifetime, and the
    // archive entry is pointed at it, so later reads of this id get the exploded bytes.
    if (entry->size >= 6 && entry->data[4] == 0 && entry->data[5] == 6) {
        size_t explodedSize = 0;
        uint8_t* exploded = pkwareDecompress(entry->data + 4, entry->size - 4, explodedSize);
        explodedScripts.emplace_back(exploded);
        entry->data = exploded;
        entry->size = explodedSize;
    }
    setConversation(entry->data, entry->size);
}

void TKConvPlayer::setConversation(const uint8_t* data, size_t size)
{
    // Null or empty data stops the player.
    if (!data || size == 0) {
        if (GameEngine* log = theEngine(engine)) log->log("Conversation entry is empty: Unable to load it.\n");
        fadeAndStop();
        return;
    }
    // The whole script is read at once. currentFrame is cleared together with the queue because it
    // points into it. initialised becomes true only after the last record has been read.
    script = ConvScriptCursor{data, size, 0};
    queue.clear();
    currentFrame = nullptr;
    while (!script.atEnd()) readNextFrame();
    initialised = true;
}

void TKConvPlayer::readNextFrame()
{
    // Each frame gets its font, career and asset manager before parsing, and its start time is set
    // again when it becomes current.
    auto frame = std::make_unique<ConvFrame>();
    frame->font = font;
    frame->career = career;
    frame->assets = ConvAssetManager::instance();
    frame->startTime = nowMs();
    parseFrame(*frame);
    frame->done = false;

    // A frame with no location of its own shows the previous queued frame's location.
    if (!queue.empty() && !frame->location) frame->location = queue.back()->location;
    // Colour zero means "keep the last one". For example, frames parsed with colours 5, 0, 7, 0
    // end up as 5, 5, 7, 7.
    if (lastColour != 0 && frame->colour == 0)
        frame->colour = static_cast<uint8_t>(lastColour);
    else if (frame->colour != 0)
        lastColour = frame->colour;
    // The register takes a frame's marker only while it holds 0 or 1, and an unmarked frame takes
    // the register. For example, with markers 0, 2, 0, 1, 0 read from register 0, the frames end
    // up as 0, 2, 2, 1, 2.
    if ((branchRegister == 0 || branchRegister == 1) && frame->branchMarker != 0)
        branchRegister = frame->branchMarker;
    else if (frame->branchMarker == 0)
        frame->branchMarker = branchRegister;

    // A discarded frame is not queued, but it has already passed through the colour and branch
    // rules above.
    if (!frame->discard) queue.push_back(std::move(frame));
}

void TKConvPlayer::parseFrame(ConvFrame& frame)
{
    if (script.position > script.size) return;
    // Runs of opcode 14 are skipped three bytes at a time before the record that follows them.
    uint8_t opcode = script.next();
    // Opcode 14 and its two bytes stand in front of another record.
    while (opcode == 14 && !script.atEnd()) {
        script.skip(2);
        opcode = script.next();
    }
    switch (opcode) {
    case 0:
        frame.parseLocation(script);
        break;
    case 1:
        // For opcode 1, a following byte of 3 is consumed and the record is read as a close-up;
        // any other byte leaves the record to be read as a wide shot.
        if (script.at(script.position) == 3) {
            script.skip(1);
            frame.parseCloseUp(script);
        } else {
            frame.parseWide(script);
        }
        break;
    case 2:
        frame.parseTextAlt(script);
        break;
    case 3:
        frame.parseCloseUp(script);
        break;
    case 4:
        frame.parseText(script);
        break;
    case 10:
        frame.parseTypeFour(script);
        break;
    case 11:
        // Choice and wingman records receive the player itself so that they can set up its areas
        // while the script is read.
        frame.parseChoice(script, *this);
        break;
    case 12:
        frame.parseBranch(script);
        break;
    case 15:
        frame.parseWingman(*this);
        break;
    default:
        // Any opcode not listed marks the frame to be dropped by readNextFrame.
        frame.discard = true;
        break;
    }

    // Records that go on from the previous frame; with none before them they
    // keep their own fields.
    if (queue.empty()) return;
    const ConvFrame& previous = *queue.back();
    // Text, opcode 10 and choice records replace what they parsed for face, colour, expression,
    // face palette and placement with the previous frame's values; text also takes its kind. This
    // happens before readNextFrame applies its colour rule.
    if (opcode == 4 || opcode == 10 || opcode == 11) {
        frame.face = previous.face;
        frame.colour = previous.colour;
        frame.expression = previous.expression;
        frame.facePalette = previous.facePalette;
        frame.placement = previous.placement;
        if (opcode == 4) frame.kind = previous.kind;
    }
}

// ---------------------------------------------------------------------------
// Choice areas

void TKConvPlayer::addArea(std::vector<PolygonPoint> corners, std::string label, uint8_t id, bool wingman)
{
    // The polygon holds pointers into corners, which is not resized afterwards. AreaData sits on
    // the heap, so moving it into areaData does not move the corners. The sprite points into this
    // data, so choiceAreas and areaData must always be cleared together.
    auto data = std::make_unique<AreaData>();
    data->corners = std::move(corners);
    for (PolygonPoint& p : data->corners) data->polygon.push_back(&p);
    data->label = std::move(label);
    auto area = std::make_unique<AnimatedSprite>();
    area->id = id;
    area->polygon = &data->polygon;
    area->label = &data->label;
    if (wingman)
        area->callback = [this](std::vector<EFCT*>* effects, uint8_t value) { onWingmanChosen(effects, value); };
    else
        area->callback = [this](std::vector<EFCT*>* effects, uint8_t value) { onChoice(effects, value); };
    choiceAreas.push_back(std::move(area));
    areaData.push_back(std::move(data));
}

void TKConvPlayer::addChoiceAreas()
{
    // "yes" covers x 0..120 and "no" covers x 200..320, both over rows 100..199. Their ids 1 and 2
    // are the values onChoice reads. These areas are appended, so makeCurrent clears the old list
    // first.
    addArea({{0, 100}, {120, 100}, {120, 199}, {0, 199}}, "yes", 1, false);
    addArea({{200, 100}, {320, 100}, {320, 199}, {200, 199}}, "no", 2, false);
    areasKind = ConvFrame::kChoice;
}

// Unlike addChoiceAreas, this clears the old areas itself. Five columns span rows 80..200; column
// 2, for example, covers x 120..170. Area id k indexes kWingmen.
void TKConvPlayer::setWingmanAreas()
{
    choiceAreas.clear();
    areaData.clear();
    static const int kLeft[5] = {0, 64, 120, 175, 228};
    static const int kRight[5] = {60, 110, 170, 218, 268};
    for (uint8_t k = 0; k < 5; ++k)
        addArea({{kLeft[k], 80}, {kRight[k], 80}, {kRight[k], 200}, {kLeft[k], 200}},
                std::string("Select ") + kWingmen[k].displayName, k, true);
    areasKind = ConvFrame::kWingman;
}

void TKConvPlayer::onChoice(std::vector<EFCT*>*, uint8_t value)
{
    // Yes (1) sets missionAccepted to 1 and drops the queued frames marked 2; no (2) drops those
    // marked 1. The current frame at the front is skipped so that currentFrame is not destroyed
    // here. Any other value only ends the frame.
    if (value == 1 || value == 2) {
        career->missionAccepted = value == 1 ? 1 : 0;
        const int32_t dropped = value == 1 ? 2 : 1;
        auto first = queue.begin();
        if (first != queue.end() && first->get() == currentFrame) ++first;
        queue.erase(std::remove_if(first, queue.end(),
                                   [dropped](const std::unique_ptr<ConvFrame>& f) { return f->branchMarker == dropped; }),
                    queue.end());
    }
    // advance removes the frame on its next call.
    if (currentFrame) currentFrame->done = true;
}

void TKConvPlayer::onWingmanChosen(std::vector<EFCT*>*, uint8_t value)
{
    // An id outside the table is ignored, and the frame keeps waiting.
    if (value >= kWingmen.size()) return;
    career->wingmanCallSign = kWingmen[value].callSign;
    if (currentFrame) currentFrame->done = true;
}

// ---------------------------------------------------------------------------
// Playing

void TKConvPlayer::startVoice(const ConvFrame& frame)
{
    if (!frame.voice || frame.voice->empty() || !mixer) return;
    // For example, the voice "hello" plays "F:HELLO.VOC" on channel 6. A name with no entry plays
    // nothing.
    std::string path = "F:" + *frame.voice + ".VOC";
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const TreEntry* entry = assets->getEntryByName(path))
        mixer->playSoundOnChannel(entry->data, entry->size, kVoiceChannel, 0);
}

void TKConvPlayer::makeCurrent(ConvFrame& frame)
{
    currentFrame = &frame;
    // Reset here because readNextFrame stamped the time when the script was read; the 5000 ms
    // timeout counts from when the frame is shown.
    frame.startTime = nowMs();
    frame.done = false;
    // A choice frame shows the areas of its own kind, even when a later
    // record of the script replaced the list while it was read.
    if (frame.kind == ConvFrame::kChoice && areasKind != ConvFrame::kChoice) {
        choiceAreas.clear();
        areaData.clear();
        addChoiceAreas();
    } else if (frame.kind == ConvFrame::kWingman && areasKind != ConvFrame::kWingman) {
        setWingmanAreas();
    }
    startVoice(frame);
}

// Steps run in a fixed order: refuse an unread script, refuse an empty queue, make the front frame
// current, check input, then drop a finished front frame. A frame that ends during the input check
// is replaced within the same call, so the next frame is drawn at once.
bool TKConvPlayer::advance()
{
    GameEngine* log = theEngine(engine);
    if (!initialised) {
        fadeAndStop();
        if (log) log->log("Conv ID %d was not initialized: Stopping.\n", conversationNumber);
        return false;
    }
    if (queue.empty()) {
        fadeAndStop();
        if (log) log->log("Conv ID %d has no frames: Stopping.\n", conversationNumber);
        return false;
    }
    if (!currentFrame) makeCurrent(*queue.front());
    // Choice and wingman frames have no timeout and ignore clicks elsewhere; only their area
    // callbacks in drawChoiceLabels end them.
    if (currentFrame->kind != ConvFrame::kWingman && currentFrame->kind != ConvFrame::kChoice) checkKeyboard();
    if (currentFrame->done) {
        queue.erase(queue.begin());
        currentFrame = nullptr;
        if (queue.empty()) {
            fadeAndStop();
            if (log) log->log("Conv ID %d has no frames: Stopping.\n", conversationNumber);
            return false;
        }
        makeCurrent(*queue.front());
    }
    return true;
}

void TKConvPlayer::runFrame()
{
    // Once the player has stopped, nothing more is drawn or shown.
    if (!advance()) return;
    drawFrame();
    display->renderFrame();
}

void TKConvPlayer::checkKeyboard()
{
    if (!currentFrame) return;
    if (currentFrame->kind == ConvFrame::kWingman || currentFrame->kind == ConvFrame::kChoice) return;
    GameEngine* owner = theEngine(engine);
    if (!owner || !owner->keyboard()) return;
    // The leave action does not return, so a pending release below is still taken in the same
    // call.
    if (owner->keyboard()->isActionPressed(kLeaveAction)) {
        owner->stopActivity();
        if (mixer) mixer->stopChannel(kVoiceChannel);
    }
    // The release edge is cleared so that one click ends only one frame. The voice is cut so that
    // the next frame's clip starts alone.
    if (cursor && cursor->firstButton == MouseCursor::kReleased) {
        cursor->firstButton = MouseCursor::kNoEdge;
        currentFrame->done = true;
        if (mixer) mixer->stopChannel(kVoiceChannel);
        return;
    }
    // A voiced frame lasts while channel 6 plays, or ends at once when there is no mixer. A silent
    // frame lasts 5000 ms from makeCurrent.
    if (currentFrame->voice && !currentFrame->voice->empty()) {
        if (!mixer || !mixer->isChannelPlaying(kVoiceChannel)) currentFrame->done = true;
    } else if (nowMs() - currentFrame->startTime > kFrameTimeoutMs) {
        currentFrame->done = true;
    }
}

// ---------------------------------------------------------------------------
// Drawing

bool TKConvPlayer::applyPaletteRange(const uint8_t* data, size_t size)
{
    // Reads at most kPaletteRangeBytes into the working palette only. Callers push it with
    // setPalette, and a false result for null or empty data lets them skip that.
    if (!data || size == 0) return false;
    ByteStream stream(data, std::min(size, kPaletteRangeBytes));
    readPaletteRange(palette, stream);
    return true;
}

bool TKConvPlayer::applyPaletteEntry(size_t index)
{
    // A missing entry returns false and leaves the palette as it is.
    const PakEntry* entry = palettes.getEntry(index);
    return entry && applyPaletteRange(entry->data, entry->size);
}

void TKConvPlayer::drawFaceShape(const ConvFrame& frame, size_t index, int32_t offset)
{
    if (!frame.face || !frame.face->shapes) return;
    RLEShape* shape = frame.face->shapes->getShape(index);
    if (!shape) return;
    // Only x is set; the shape keeps the y it already holds.
    shape->x = offset;
    display->surface().drawShape(shape);
}

void TKConvPlayer::drawFaceLayers(const ConvFrame& frame, int32_t offset)
{
    if (!frame.face) return;
    const auto found = convLayerShapes.find(frame.expression);
    if (found == convLayerShapes.end()) return;
    for (size_t index : found->second) drawFaceShape(frame, index, offset);
}

void TKConvPlayer::drawFigures(const ConvFrame& frame)
{
    // Draws at most the first two shapes of each figure at the figure's position; null figures and
    // figures without shapes are skipped.
    for (ConvFigure* figure : frame.figures) {
        if (!figure || !figure->shapes) continue;
        for (size_t i = 0; i < std::min<size_t>(2, figure->shapes->count()); ++i) {
            RLEShape* shape = figure->shapes->getShape(i);
            shape->x = figure->x;
            shape->y = figure->y;
            display->surface().drawShape(shape);
        }
    }
}

void TKConvPlayer::drawFiguresSideBySide(const ConvFrame& frame)
{
    // Each figure's palette is applied and pushed before it is drawn. The next figure starts after
    // the last drawn shape's left + right; for example, 10 + 40 moves x on by 50.
    int32_t x = 0;
    for (ConvFigure* figure : frame.figures) {
        if (!figure || !figure->shapes) continue;
        if (applyPaletteEntry(figure->paletteId)) display->setPalette(palette);
        RLEShape* last = nullptr;
        for (size_t i = 0; i < std::min<size_t>(2, figure->shapes->count()); ++i) {
            last = figure->shapes->getShape(i);
            last->x = x;
            last->y = 0;
            display->surface().drawShape(last);
        }
        if (last) x += last->left + last->right;
    }
}

void TKConvPlayer::drawFrame()
{
    if (!currentFrame) return;
    ConvFrame& frame = *currentFrame;
    IndexedSurface& surface = display->surface();
    updateClickZones();
    display->setDrawColor();
    // The surface is cleared to 255 before anything is drawn.
    surface.fill(255);

    if (const ConvLocation* location = frame.location) {
        // Location palettes are applied in order, and a missing size counts as 0, which skips that
        // range. The display takes the result once, before the layers are drawn.
        for (size_t i = 0; i < location->layerPalettes.size(); ++i)
            applyPaletteRange(location->layerPalettes[i],
                              i < location->layerPaletteSizes.size() ? location->layerPaletteSizes[i] : 0);
        display->setPalette(palette);
        for (RLEShape* layer : location->layers) {
            if (!layer) continue;
            // A layer with a negative left offset is moved so that its left and top edges land at
            // 0.
            if (layer->left < 0) {
                layer->x = -layer->left;
                layer->y = -layer->top;
            }
            surface.drawShape(layer);
        }
    }

    // Palette ids of 128 and up are negative as the byte they are stored in:
    // they name no entry and leave the palette as it is.
    const bool faceRange = frame.facePalette >= 0 && applyPaletteEntry(static_cast<size_t>(frame.facePalette));
    switch (frame.kind) {
    // The first figure's palette serves every figure. The bands are painted afterwards, so figures
    // are clipped to rows 23..151.
    case ConvFrame::kFigures:
        if (!frame.figures.empty() && frame.figures.front() && applyPaletteEntry(frame.figures.front()->paletteId))
            display->setPalette(palette);
        drawFigures(frame);
        fillBands(surface, 22);
        break;
    // The bands are painted before the face, so the face may cover them. The mouth moves only
    // while the frame has text.
    case ConvFrame::kCloseUp: {
        fillBands(surface, 23);
        if (faceRange) display->setPalette(palette);
        const int32_t offset = placementOffset(frame.placement);
        drawFaceLayers(frame, offset);
        if (frame.face && frame.text && !frame.text->empty())
            drawFaceShape(frame, kMouthFirst + (nowMs() / 100) % 10, offset);
        break;
    }
    case ConvFrame::kWingman:
        drawFiguresSideBySide(frame);
        // Besides the label, this is where area clicks end the frame. The cursor is drawn over the
        // art.
        drawChoiceLabels();
        if (cursor) cursor->draw();
        break;
    case ConvFrame::kChoice:
        if (faceRange) display->setPalette(palette);
        drawFaceLayers(frame, 0);
        if (frame.face) drawFaceShape(frame, kChoiceOverlay, 0);
        drawChoiceLabels();
        if (cursor) cursor->draw();
        break;
    case ConvFrame::kText:
        // The face may cover the first band pass, and the second pass at 22 trims what lies above
        // row 23.
        fillBands(surface, 23);
        if (faceRange) display->setPalette(palette);
        if (frame.face)
            drawFaceLayers(frame, placementOffset(frame.placement));
        else
            drawFigures(frame);
        fillBands(surface, 22);
        break;
    default:
        break;
    }
    // The surface may have been drawn on before the palette changed; the
    // display takes the working palette once more so both agree.
    display->setPalette(palette);
    // Text goes last, over everything else.
    drawText(frame);
}

// Words are separated by runs of spaces, and a word costs left + right + 3 per glyph; the joining
// spaces are not counted. Lines fill greedily. Lines broken off start at x 69, and only the last
// line is centred. For example, words costing 100 then 90 give a first line at 69 and a second at
// 69 + (182 - 90) / 2 = 115.
std::vector<TKConvPlayer::TextLine> TKConvPlayer::layoutText(const ShapeFont* font, const std::string& text)
{
    auto wordCost = [font](const std::string& word) {
        int cost = 0;
        for (char c : word) {
            const RLEShape* glyph = font ? font->getGlyph(static_cast<unsigned char>(c)) : nullptr;
            cost += glyph ? glyph->left + glyph->right + kLetterSpacing : kMissingGlyphCost;
        }
        return cost;
    };
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        if (end > i) words.push_back(text.substr(i, end - i));
        i = end;
    }
    std::vector<TextLine> lines;
    TextLine line;
    int remaining = kTextWidth;
    for (const std::string& word : words) {
        const int cost = wordCost(word);
        // A new line starts before a word that would leave zero or less room, unless the line is
        // still empty.
        if (!line.text.empty() && remaining - cost <= 0) {
            line.x = kTextLeft;
            lines.push_back(line);
            line = TextLine{};
            remaining = kTextWidth;
        }
        if (!line.text.empty()) line.text += ' ';
        line.text += word;
        line.cost += cost;
        remaining -= cost;
        if (remaining <= 0) {
            // A word wider than the line alone stands on a line of its own.
            line.x = kTextLeft;
            lines.push_back(line);
            line = TextLine{};
            remaining = kTextWidth;
        }
    }
    if (!line.text.empty()) {
        line.x = kTextLeft + (kTextWidth - line.cost) / 2;
        lines.push_back(line);
    }
    return lines;
}

void TKConvPlayer::drawText(ConvFrame& frame)
{
    if (!frame.text) return;
    std::string& text = *frame.text;
    // Only the first "$W" is replaced, and the change is stored in the frame's own text, so later
    // draws of this frame find it already done.
    const size_t at = text.find("$W");
    if (at != std::string::npos) text.replace(at, 2, career->wingmanCallSign);
    const std::vector<TextLine> lines = layoutText(font, text);
    for (size_t k = 0; k < lines.size(); ++k) {
        TextPosition position{lines[k].x, kTextTop + kLineHeight * static_cast<int>(k)};
        display->surface().printText(font, position, lines[k].text.c_str(), frame.colour, 0,
                                     static_cast<int>(lines[k].text.size()), kLetterSpacing, kSpaceWidth);
    }
}

void TKConvPlayer::drawChoiceLabels()
{
    // The first area under the cursor wins, and the method returns after it, so at most one label
    // is drawn and one click taken. The label is centred on 8-pixel columns: "Select Blade" (12
    // letters) gives x = (20 - 6) × 8 = 112, at y 180.
    if (!cursor) return;
    const PolygonPoint point{cursor->x, cursor->y};
    for (const auto& area : choiceAreas) {
        if (!area->polygon || !pointInPolygon(point, *area->polygon)) continue;
        cursor->shapeState = 1;
        // The label is taken before the click: a callback may rebuild the list.
        const std::string label = area->label ? *area->label : std::string();
        if (cursor->firstButton == MouseCursor::kReleased) {
            cursor->firstButton = MouseCursor::kNoEdge;
            area->click();
        }
        const int length = static_cast<int>(label.size());
        TextPosition position{(20 - length / 2) * 8, 180};
        display->surface().printText(fonts ? fonts->getFont(kLabelFont) : nullptr, position, label.c_str(),
                                     kLabelColour, 0, length, kLetterSpacing, kSpaceWidth);
        return;
    }
}
