/*
 * Drives the campaign between flights: it loads the option screens, the gameflow and the option
 * art, then interprets effect lists, which are flat runs of opcodes nested by IF/ELSE/ENDIF, taken
 * from a mission or from a clicked sprite. Operations mostly queue activities (shots, midgames,
 * conversations, flights) instead of running them, and runFrame hands at most one to the engine
 * per frame, in that order of priority, before it moves to a pending mission, resumes a suspended
 * list, or draws the scene with the file dialog or the sprite hover. A list suspends at a mission
 * accepted/rejected test while a conversation is queued, and runs again from that test on a later
 * frame. Replaced scenes are kept in retiredScenes until the next frame begins rather than
 * destroyed at once.
 */
#include "frontend/TKGameFlow.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/IffSaxLexer.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/AnimatedSprite.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "engine/PointInPolygon.h"
#include "sortie/TKVantor.h"
#include "career/GameState.h"
#include "frontend/CatalogueScene.h"
#include "frontend/EndMissionScene.h"
#include "frontend/KillBoardScene.h"
#include "frontend/LedgerScene.h"
#include "frontend/MapShot.h"
#include "formats/TKAnimationArchive.h"
#include "frontend/TKAnimationPlayer.h"
#include "frontend/TKConvPlayer.h"
#include "frontend/TKFileRequester.h"
#include "frontend/TKScene.h"
#include "frontend/TKShot.h"
#include "frontend/WeaponLoadoutScene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

// The opcodes of an effect list.
enum Opcode : uint8_t {
    // Opcodes that are not listed here reach perform's default case, where they are only printed.
    kPlayConversation = 0,
    kPlayScene = 1,
    kPlayMidgame = 2,
    kFlyMissionOp2 = 3,
    kSetFlagTrue = 6,
    kSetFlagFalse = 7,
    kPlayShot = 8,
    kIfNotFlag = 9,
    kIfFlag = 10,
    kFlyMission = 12,
    kNextMission = 13,
    kGoToNextMission = 15,
    kSaveGame = 16,
    kLoadGame = 17,
    kShowMap = 18,
    kKillBoard = 19,
    kIfMissionAccepted = 20,
    kIfMissionRejected = 21,
    kEndMission = 22,
    kCatalogue = 23,
    kLedger = 25,
    kCheckBalance = 29,
    kElse = 30,
    kEndIf = 31,
    kIfMissionSuccess = 32,
    kApplyChange = 34,
    kIfLastMissionSuccess = 37,
    kTuneModifier = 38,
};

// Lists the opcodes that open a nesting level; runEffects needs it to open a false level for an IF
// inside a skipped block, so that the matching ENDIF closes that inner level and not the enclosing
// one.
bool opensLevel(uint8_t opcode)
{
    switch (opcode) {
    case kIfNotFlag:
    case kIfFlag:
    case kIfMissionAccepted:
    case kIfMissionRejected:
    case kIfMissionSuccess:
    case kIfLastMissionSuccess:
        return true;
    default:
        return false;
    }
}

// The midgame files by midgame id, taken from the asset folder.
const char* midgameFile(uint8_t id)
{
    // Ids without a file give nullptr, and playMidgame then queues nothing.
    switch (id) {
    case 1: return "MID_1.IFF";
    case 2: return "MID_2.IFF";
    case 3: return "MID_3.IFF";
    case 34: return "MID_4.IFF";
    case 5: return "MID_5.IFF";
    case 12: return "MID_12.IFF";
    case 14: return "MID_14.IFF";
    case 15: return "MID_15.IFF";
    case 17: return "MID_17.IFF";
    case 20: return "MID_20.IFF";
    case 33: return "MID_33.IFF";
    case 36: return "MID_36.IFF";
    default: return nullptr;
    }
}

// A career change's weapon index names these weapon ids (the first two are
// swapped).
constexpr uint8_t kChangeWeaponIds[] = {2, 1, 3, 4, 5, 6, 7, 8, 9};

// Money and stocks wrap as the career's fixed-width counters do.
int32_t wrap32(int64_t value)
{
    // Going through uint64_t and uint32_t keeps the low 32 bits as a two's complement value, so
    // 2147483647 + 1 comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Operation 0 adds, 1 subtracts and 2 sets; any other operation leaves the target as it was. The
// sum is taken in 64 bits and then wrapped, so cash 2,000,000,000 plus 500,000,000 becomes
// -1,794,967,296.
int32_t applyAmount(int32_t target, uint8_t operation, int64_t amount)
{
    switch (operation) {
    case 0: return wrap32(int64_t{target} + amount);
    case 1: return wrap32(int64_t{target} - amount);
    case 2: return wrap32(amount);
    default: return target;
    }
}

// Same operations as applyAmount, on 16-bit counts: the int result is cut to 16 bits, so a stock
// of 3 minus 5 becomes 65534.
uint16_t applyCount(uint16_t target, uint8_t operation, int32_t amount)
{
    switch (operation) {
    case 0: return static_cast<uint16_t>(target + amount);
    case 1: return static_cast<uint16_t>(target - amount);
    case 2: return static_cast<uint16_t>(amount);
    default: return target;
    }
}

// The nested IF/ELSE/ENDIF blocks of one run of a list. Level 0 is always
// open; an entry is active when every open level holds. Nesting is not
// limited: the levels grow with the list, and the lowest failing level is
// kept so that testing an entry does not walk the levels.
class ConditionLevels {
public:
    // firstFalse holds the shallowest false level, so an entry runs only when no open level is
    // false.
    bool active() const { return firstFalse == kNone; }

    // Slots are reused: levels only ever grows, and each open overwrites the slot at the new
    // depth. firstFalse is only set when no level is false yet, which keeps it at the shallowest
    // failing level.
    void open(bool condition)
    {
        ++depth;
        if (depth >= levels.size()) levels.resize(depth + 1);
        levels[depth] = {condition, false};
        if (!condition && firstFalse == kNone) firstFalse = depth;
    }

    // Inverts the innermost level, once per level.
    void invert()
    {
        // Only the innermost level flips. If an outer level is false, firstFalse stays at that
        // level, so the entries stay skipped whichever branch the inner level takes; a second ELSE
        // at the same level is ignored.
        Level& level = levels[depth];
        if (level.elseTaken) return;
        level.elseTaken = true;
        level.condition = !level.condition;
        if (!level.condition && firstFalse == kNone) firstFalse = depth;
        else if (level.condition && firstFalse == depth) firstFalse = kNone;
    }

    void close()
    {
        // An ENDIF at depth 0 is ignored, so level 0 stays open. Because firstFalse is the
        // shallowest false level, closing that level leaves no level false. The old slot stays in
        // levels until the next open overwrites it.
        if (depth == 0) return;
        if (firstFalse == depth) firstFalse = kNone;
        --depth;
    }

private:
    struct Level {
        bool condition = false;
        bool elseTaken = false;
    };
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    // Slot 0 is the outer level, true from the start.
    std::vector<Level> levels{Level{true, false}};
    size_t depth = 0;
    size_t firstFalse = kNone;
};

} // namespace

// Keeps an engine that is already set and otherwise takes the shared one.
TKGameFlow::TKGameFlow()
    : gameState(GameState::instance())
{
    if (!engine) engine = GameEngine::instance();
}

TKGameFlow::~TKGameFlow() = default;

// A missing entry is reported and its parse is skipped, which leaves that structure as it was.
void TKGameFlow::loadData()
{
    auto entryOf = [this](const std::string& path) -> const TreEntry* {
        const TreEntry* entry = assets->getEntryByName(path);
        if (!entry) std::printf("TKGameFlow: '%s' not found.\n", path.c_str());
        return entry;
    };
    if (const TreEntry* entry = entryOf(assets->optionsIffPath)) options.parse(entry->data, entry->size);
    if (const TreEntry* entry = entryOf(assets->gameflowIffPath)) gameflow.parse(entry->data, entry->size);
    if (const TreEntry* entry = entryOf(assets->optShapesPakPath))
        optionShapes.parse("OPTSHPS.PAK", entry->data, entry->size);
    if (const TreEntry* entry = entryOf(assets->optPalettesPakPath))
        optionPalettes.parse("OPTPALS.PAK", entry->data, entry->size);

    // A save loaded from now on may only name what this campaign has.
    const HXMusic* music = mixer ? mixer->music() : nullptr;
    // The bounds come from the parsed gameflow and the number of tune sets, which is 0 without a
    // mixer or music; this has to follow the parses and come before any loadGame.
    gameState->saveBounds = SaveBounds::fromGameFlow(gameflow, music ? music->gameflowSets.size() : 0);
}

void TKGameFlow::init()
{
    // A new career starts at mission 0, scene 0, with that mission's effects run first.
    loadData();
    currentEffects = nullptr;
    currentMission = 0;
    sceneIndex = 0;
    startMission();
}

void TKGameFlow::initFromSave()
{
    // Unlike init, this does not run the mission's effects: the saved mission and scene are
    // restored and shown.
    loadData();
    restoreFromCareer();
}

GameFlowMission* TKGameFlow::currentMissionRecord()
{
    const auto found = gameflow.missions.find(currentMission);
    return found == gameflow.missions.end() ? nullptr : found->second;
}

GameFlowScene* TKGameFlow::currentSceneRecord()
{
    GameFlowMission* mission = currentMissionRecord();
    if (!mission || sceneIndex >= mission->scenes.size()) return nullptr;
    return mission->scenes[sceneIndex];
}

void TKGameFlow::push(std::unique_ptr<IActivity> activity)
{
    // The engine receives the activity as a raw pointer, and this object no longer owns it.
    engine->addActivity(activity.release());
}

void TKGameFlow::fadeDisplay()
{
    display->fadeOut(30, 6);
}

void TKGameFlow::fadeAndStop()
{
    fadeOutAndStop();
}

// --- The interpreter ------------------------------------------------------

void TKGameFlow::runEffects()
{
    if (!currentEffects) return;
    EffectList* const list = currentEffects;
    // A resumed run starts the loop from 0 but skips every entry before resumeIndex. The levels
    // start fresh, so IFs that enclose the suspended test are not tested again. resumeIndex is the
    // test's own position, so the test itself runs again.
    const size_t resumeAt = suspended ? resumeIndex : 0;
    suspended = false;
    resumeIndex = 0;

    ConditionLevels levels;
    // Set by the last fly-mission opcode that runs. The hand-over waits until the whole list has
    // run, so later entries still queue their work first.
    bool flight = false;
    for (size_t position = 0; position < list->size(); ++position) {
        if (position < resumeAt) continue;
        const EFCT* entry = (*list)[position];
        if (!entry) continue;
        const uint8_t opcode = entry->opcode;
        const uint16_t value = entry->value;

        // ELSE and ENDIF are handled inside skipped blocks too, so that the nesting stays
        // balanced.
        if (opcode == kElse) {
            levels.invert();
            continue;
        }
        if (opcode == kEndIf) {
            levels.close();
            continue;
        }
        // Inside a skipped block, only the opcodes that open a level matter; they open a false
        // level.
        if (!levels.active()) {
            if (opensLevel(opcode)) levels.open(false);
            continue;
        }

        // Flags and mission results are indexed by the value's low byte, so value 0x0105 names
        // flag 5.
        const uint8_t flag = static_cast<uint8_t>(value);
        switch (opcode) {
        case kIfNotFlag: levels.open(!gameState->gameflowFlags[flag]); break;
        case kIfFlag: levels.open(gameState->gameflowFlags[flag]); break;
        case kIfMissionAccepted:
        case kIfMissionRejected:
            if (!conversationQueue.empty()) {
                // The answer comes from a conversation still to play: play it
                // and come back to this test once every queue has emptied.
                std::unique_ptr<IActivity> conversation = std::move(conversationQueue.front());
                conversationQueue.pop_front();
                push(std::move(conversation));
                resumeIndex = position;
                suspended = true;
                return;
            }
            // missionAccepted 1 means accepted and 0 means rejected; with any other value both
            // tests are false.
            levels.open(opcode == kIfMissionAccepted ? gameState->missionAccepted == 1
                                                     : gameState->missionAccepted == 0);
            break;
        case kIfMissionSuccess: levels.open(gameState->missionSuccess[flag]); break;
        // lastMission is the index last given to selectMission.
        case kIfLastMissionSuccess: levels.open(gameState->missionSuccess[gameState->lastMission]); break;
        case kFlyMissionOp2: flight = selectMissionOp2(flag); break;
        case kFlyMission: flight = selectMission(flag); break;
        default: perform(opcode, value, position); break;
        }
    }

    // Clearing currentEffects afterwards marks the list as finished, so runFrame does not resume
    // it.
    if (flight) handOverToFlight();
    currentEffects = nullptr;
    resumeIndex = 0;
    suspended = false;
}

bool TKGameFlow::perform(uint8_t opcode, uint16_t value, size_t)
{
    // Carries out each opcode that neither nests nor picks a mission. Values are cut to their low
    // byte, except for the zero test of save/load and the bound check of the map.
    const uint8_t v = static_cast<uint8_t>(value);
    switch (opcode) {
    case kPlayConversation: playConversation(v); break;
    case kPlayScene:
        if (GameFlowMission* mission = currentMissionRecord()) {
            // i stops at 255 because sceneIndex is a uint8_t; a matching scene also resets
            // lastClickedSprite.
            for (size_t i = 0; i < mission->scenes.size() && i <= std::numeric_limits<uint8_t>::max(); ++i) {
                if (!mission->scenes[i] || mission->scenes[i]->id != v) continue;
                sceneIndex = static_cast<uint8_t>(i);
                lastClickedSprite = 0;
                showScene();
            }
        }
        break;
    case kPlayMidgame: playMidgame(v); break;
    case kSetFlagTrue: gameState->gameflowFlags[v] = true; break;
    case kSetFlagFalse: gameState->gameflowFlags[v] = false; break;
    case kPlayShot: playShot(v); break;
    case kNextMission: gameState->nextMission = v; break;
    // kNextMission only records the next mission. kGoToNextMission sets pendingMission, which
    // runFrame turns into startMission once every queue is empty.
    case kGoToNextMission: pendingMission = gameState->nextMission; break;
    case kSaveGame:
    case kLoadGame:
        // Only value 0 opens the dialog; saving and loading share the one dialog member.
        if (value == 0) openFileRequester(opcode == kSaveGame);
        break;
    case kShowMap:
        if (value < gameflow.maps.size()) {
            const auto found = gameflow.maps.find(v);
            if (found != gameflow.maps.end() && found->second && found->second->path)
                showMap(&found->second->path->points);
        }
        break;
    case kKillBoard: showKillBoard(); break;
    case kEndMission: endMission(); break;
    case kCatalogue: showCatalogue(); break;
    case kLedger: showLedger(); break;
    case kCheckBalance:
        // A negative previousCash queues the bankrupt conversation and sets gameOver; runFrame
        // fades out and stops when it pushes a conversation while gameOver is set.
        if (gameState->previousCash < 0) {
            playConversation(kBankruptConversation);
            gameOver = true;
        }
        break;
    case kApplyChange: applyChange(v); break;
    case kTuneModifier: gameState->tuneModifier = v; break;
    default: std::printf("Unkown opcode :%d, %d\n", opcode, value); break;
    }
    return true;
}

void TKGameFlow::applyChange(uint8_t changeId)
{
    const auto found = gameflow.changes.find(changeId);
    if (found == gameflow.changes.end() || !found->second) return;
    const GameFlowChange& change = *found->second;

    if (change.cash) {
        // Amounts are in thousands, so amount 25 with operation 1 takes 25,000 off cash.
        gameState->cash = applyAmount(gameState->cash, change.cash->operation, int64_t{change.cash->amount} * 1000);
        // A previousCash of 0 takes the new cash.
        if (gameState->previousCash == 0) gameState->previousCash = gameState->cash;
    }
    if (change.overhead)
        gameState->overhead =
            applyAmount(gameState->overhead, change.overhead->operation, int64_t{change.overhead->amount} * 1000);
    if (change.weapons) {
        for (const GameFlowWeaponChange* weapon : *change.weapons) {
            // An index past the table is skipped; index 0 changes the stock of weapon id 2.
            if (!weapon || weapon->weaponIndex >= std::size(kChangeWeaponIds)) continue;
            uint16_t& stock = gameState->weaponStock[kChangeWeaponIds[weapon->weaponIndex]];
            stock = applyCount(stock, weapon->operation, weapon->count);
        }
    }
    if (change.pilots) {
        for (const GameFlowPilotChange* pilot : *change.pilots) {
            if (!pilot) continue;
            uint16_t& tally = gameState->pilotTallies[pilot->pilotId][pilot->tallyKind];
            tally = applyCount(tally, pilot->operation, pilot->value);
        }
    }
}

void TKGameFlow::openFileRequester(bool save)
{
    // A dialog that already exists keeps the mode and art it was built with; only its list is
    // scanned again. A scene with id 29 uses the second set of art.
    if (!fileRequester) {
        const GameFlowScene* scene = currentSceneRecord();
        const int32_t artBase =
            scene && scene->id == 29 ? TKFileRequester::kScene29Art : TKFileRequester::kGameFlowArt;
        if (save)
            fileRequester = std::make_unique<TKFileRequester>([this](std::string name) { onSavePicked(std::move(name)); },
                                                              artBase, true);
        else
            fileRequester = std::make_unique<TKFileRequester>([this](std::string name) { onLoadPicked(std::move(name)); },
                                                              artBase);
    }
    fileRequester->active = true;
    fileRequester->scanDirectory();
}

void TKGameFlow::retireScene()
{
    // The old scene moves to retiredScenes instead of being destroyed; spriteZones, which came
    // from that scene, is cleared with it.
    if (currentScene) retiredScenes.push_back(std::move(currentScene));
    spriteZones = nullptr;
}

void TKGameFlow::presentScene(std::unique_ptr<TKScene> scene, GameFlowScene* record, uint8_t screenId,
                              std::function<void(EffectList*, uint8_t)> callback)
{
    retireScene();
    // A screen id missing from options gives init a null OptionScreen. init returns the sprites
    // that updateHover tests against.
    const auto screen = options.screens.find(screenId);
    OptionScreen* optionScreen = screen == options.screens.end() ? nullptr : screen->second;
    currentScene = std::move(scene);
    spriteZones = currentScene->init(record, optionScreen, std::move(callback));
}

void TKGameFlow::handOverToFlight()
{
    retireScene();
    // A mission with scenes first shows the loadout screen, and its callback then flies or goes
    // back; a mission with no scenes flies at once.
    pendingMission = 0;
    GameFlowMission* mission = currentMissionRecord();
    if (!mission || mission->scenes.empty()) {
        flyMission();
        return;
    }
    presentScene(std::make_unique<WeaponLoadoutScene>(&optionShapes, &optionPalettes), currentSceneRecord(),
                 kLoadoutScreen, [this](EffectList* effects, uint8_t value) { onLoadoutDone(effects, value); });
}

// --- Operations --------------------------------------------------------------

void TKGameFlow::showMap(std::vector<GameFlowMapPoint*>* points)
{
    // The path points stay owned by the gameflow data; the shot receives only the pointer.
    auto map = std::make_unique<MapShot>();
    map->init();
    map->setPath(points);
    shotQueue.push_back(std::move(map));
}

void TKGameFlow::flyMission()
{
    if (selectedMissionFile) {
        // A flight's start clears the replacement cost of the last one, which
        // the ledger still shows; a flight that never starts leaves it.
        const int32_t lastReplacementCost = gameState->replacementCost;
        auto flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission(*selectedMissionFile);
        const bool refused = flight->refused();
        if (refused) gameState->replacementCost = lastReplacementCost;
        // A refused flight is still pushed: its first frame puts up the
        // notice naming the mission's file.
        flightQueue.push_back(std::move(flight));
        if (refused) {
            // Nothing was flown, so the career stays on this mission: no
            // move to the next one, and the room the flight was started
            // from is what the notice gives back.
            selectedMissionFile.reset();
            showScene();
            return;
        }
    } else {
        std::printf("TKGameFlow: no mission picked to fly.\n");
    }
    selectedMissionFile.reset();
    // After a flight is queued, the career moves to nextMission only once runFrame has pushed
    // every queued activity, including the flight and its results.
    pendingMission = gameState->nextMission;
}

void TKGameFlow::playShot(uint8_t shotId)
{
    auto shot = std::make_unique<TKShot>();
    shot->init();
    shot->setShotId(shotId);
    shotQueue.push_back(std::move(shot));
}

void TKGameFlow::playConversation(uint8_t conversationId)
{
    // Conversations, shots, midgames and flights each wait in their own queue until runFrame
    // pushes them, one per frame.
    auto conversation = std::make_unique<TKConvPlayer>();
    conversation->init();
    conversation->setConvId(conversationId);
    conversationQueue.push_back(std::move(conversation));
}

void TKGameFlow::playMidgame(uint8_t midgameId)
{
    auto player = std::make_unique<TKAnimationPlayer>();
    player->init();
    const char* file = midgameFile(midgameId);
    if (!file) return;
    // The file is read from the asset folder on disk and not from the asset archive; a failed
    // parse queues nothing.
    const std::string path = getAssetBaseFolder() + file;
    AnimationShotList shots;
    TKAnimationArchive reader;
    if (!reader.parseFile(path, shots)) {
        std::printf("Failed to load animation from %s\n", path.c_str());
        return;
    }
    player->replaceShots(std::move(shots));
    midgameQueue.push_back(std::move(player));
    std::printf("Animation loaded from %s\n", path.c_str());
}

void TKGameFlow::endMission()
{
    // Acts only on the first sprite whose id matches the last click. Its requirements hold when
    // there are none, or when any of them has opcode 1; in that case the career moves to
    // nextMission.
    if (!spriteZones) return;
    for (AnimatedSprite* sprite : *spriteZones) {
        if (!sprite || !sprite->animation || sprite->animation->spriteId != lastClickedSprite) continue;
        const EffectList* requirements = sprite->animation->requirements;
        bool holds = !requirements || requirements->empty();
        if (requirements)
            for (const EFCT* requirement : *requirements)
                if (requirement && requirement->opcode == 1) holds = true;
        if (holds) pendingMission = gameState->nextMission;
        return;
    }
}

bool TKGameFlow::selectMission(uint8_t n)
{
    // lastMission is recorded even when the index has no file.
    gameState->lastMission = n;
    const GameFlowMissionList* list = gameflow.missionList;
    if (!list || n >= list->missionFiles.size()) {
        std::printf("TKGameFlow: no mission file %d.\n", n);
        selectedMissionFile.reset();
        return false;
    }
    // The name is upper-cased with the extension added, so a list entry "m3" gives "M3.IFF".
    std::string name = list->missionFiles[n] + ".IFF";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    selectedMissionFile = std::move(name);
    return true;
}

bool TKGameFlow::selectMissionOp2(uint8_t n)
{
    return selectMission(n);
}

void TKGameFlow::showLedger()
{
    showSpecialScene(std::make_unique<LedgerScene>(&optionShapes, &optionPalettes), kLedgerScreen);
}

void TKGameFlow::showKillBoard()
{
    showSpecialScene(std::make_unique<KillBoardScene>(&optionShapes, &optionPalettes), kKillBoardScreen);
}

void TKGameFlow::showCatalogue()
{
    showSpecialScene(std::make_unique<CatalogueScene>(&optionShapes, &optionPalettes), kCatalogueScreen);
}

void TKGameFlow::showSpecialScene(std::unique_ptr<TKScene> scene, uint8_t screenId)
{
    // Leaving a special scene shows the gameflow scene again.
    presentScene(std::move(scene), currentSceneRecord(), screenId, [this](EffectList*, uint8_t) { showScene(); });
}

void TKGameFlow::showScene()
{
    // Cleared before the record check, so with no scene record the old sprites are no longer
    // hit-tested.
    spriteZones = nullptr;
    GameFlowScene* record = currentSceneRecord();
    if (!record) return;
    presentScene(std::make_unique<TKScene>(&optionShapes, &optionPalettes), record, record->id,
                 [this](EffectList* effects, uint8_t spriteId) { onSpriteClicked(effects, spriteId); });
}

// --- Campaign steps ------------------------------------------------------------

void TKGameFlow::dropPendingWork()
{
    // The queued midgames are kept.
    selectedMissionFile.reset();
    pendingMission = 0;
    spriteZones = nullptr;
    conversationQueue.clear();
    shotQueue.clear();
    flightQueue.clear();
}

void TKGameFlow::startMission()
{
    dropPendingWork();
    // A mission without effects leaves currentEffects as it was. The effects run before the scene
    // is shown, so any scene they present is then replaced by the mission's current scene.
    if (GameFlowMission* mission = currentMissionRecord(); mission && mission->effects) {
        currentEffects = mission->effects;
        resumeIndex = 0;
        suspended = false;
    }
    runEffects();
    showScene();
}

void TKGameFlow::resumeScene()
{
    dropPendingWork();
    showScene();
}

void TKGameFlow::restoreFromCareer()
{
    currentMission = gameState->savedMission;
    pendingMission = gameState->savedPendingMission;
    if (GameFlowMission* mission = currentMissionRecord()) {
        // If the saved scene is not found, sceneIndex keeps its earlier value.
        for (size_t i = 0; i < mission->scenes.size() && i <= std::numeric_limits<uint8_t>::max(); ++i) {
            if (mission->scenes[i] && mission->scenes[i]->id == gameState->savedScene) {
                sceneIndex = static_cast<uint8_t>(i);
                break;
            }
        }
        // The list's conditions are not evaluated: the last tune modifier in it wins.
        if (mission->effects)
            for (const EFCT* entry : *mission->effects)
                if (entry && entry->opcode == kTuneModifier) gameState->tuneModifier = static_cast<uint8_t>(entry->value);
    }
    currentEffects = nullptr;
    suspended = false;
    resumeIndex = 0;
    resumeScene();
}

// --- Callbacks ------------------------------------------------------------------

void TKGameFlow::onSpriteClicked(EffectList* effects, uint8_t spriteId)
{
    // A click starts a fresh run of the sprite's list, which drops any suspension that was still
    // pending.
    currentEffects = effects;
    lastClickedSprite = spriteId;
    resumeIndex = 0;
    suspended = false;
    fadeDisplay();
    playSpriteTune(spriteId);
    runEffects();
}

void TKGameFlow::playSpriteTune(uint8_t spriteId)
{
    const GameFlowScene* scene = currentSceneRecord();
    HXMusic* music = mixer ? mixer->music() : nullptr;
    if (!scene || !music) return;
    const auto screen = options.screens.find(scene->id);
    if (screen == options.screens.end() || !screen->second || !screen->second->foreground) return;
    const auto& sprites = screen->second->foreground->sprites;
    const auto sprite = sprites.find(spriteId);
    if (sprite == sprites.end() || !sprite->second || !sprite->second->tune) return;
    // The set is picked by tuneModifier and the track by the sprite's first tune entry, so
    // modifier 2 and entry 4 play the fifth track of set 2.
    const auto set = music->gameflowSets.find(gameState->tuneModifier);
    const size_t tune = (*sprite->second->tune)[0];
    if (set == music->gameflowSets.end() || tune >= set->second.size()) return;
    mixer->playTrack(set->second[tune], 1);
}

void TKGameFlow::onLoadoutDone(EffectList*, uint8_t value)
{
    // A value of 20 goes back to the scene; any other value flies the mission.
    if (value == 20) showScene();
    else flyMission();
}

void TKGameFlow::onSavePicked(std::string name)
{
    // The saved fields are filled before saveGame so that they go into the save.
    gameState->savedMission = currentMission;
    gameState->savedPendingMission = pendingMission;
    const GameFlowScene* scene = currentSceneRecord();
    gameState->savedScene = scene ? scene->id : 0;
    gameState->saveGame(std::move(name));
    if (fileRequester) fileRequester->pickedName.clear();
}

void TKGameFlow::onLoadPicked(std::string name)
{
    // Runs from inside the dialog's draw: restoreFromCareer reads the saved fields just loaded,
    // drops the queues and presents a new scene, while the dialog itself is destroyed only at the
    // start of a later frame.
    gameState->loadGame(std::move(name));
    if (fileRequester) fileRequester->pickedName.clear();
    currentEffects = nullptr;
    restoreFromCareer();
}

// --- One frame --------------------------------------------------------------------

void TKGameFlow::runFrame()
{
    // Scenes replaced during the last frame are done with.
    retiredScenes.clear();
    // A dialog closed during the last frame is destroyed here and not from inside its own
    // completion.
    if (fileRequester && !fileRequester->active) fileRequester.reset();

    if (!shotQueue.empty()) {
        std::unique_ptr<IActivity> shot = std::move(shotQueue.front());
        shotQueue.pop_front();
        // An ejection or death replaces the shot: the shot is dropped, and the ejection
        // conversation or the death midgame is queued in its place.
        if (gameState->playerEjected) {
            gameState->playerEjected = 0;
            playConversation(kEjectionConversation);
        } else if (gameState->playerDead) {
            const size_t queued = midgameQueue.size();
            playMidgame(kDeathMidgame);
            // Without its animation the career still ends with the pilot.
            if (midgameQueue.size() == queued) fadeAndStop();
        } else {
            push(std::move(shot));
        }
        return;
    }
    if (!midgameQueue.empty()) {
        std::unique_ptr<IActivity> midgame = std::move(midgameQueue.front());
        midgameQueue.pop_front();
        push(std::move(midgame));
        // The death midgame is pushed before the career stops.
        if (gameState->playerDead) fadeAndStop();
        return;
    }
    if (!conversationQueue.empty()) {
        std::unique_ptr<IActivity> conversation = std::move(conversationQueue.front());
        conversationQueue.pop_front();
        push(std::move(conversation));
        if (gameOver) fadeAndStop();
        return;
    }
    if (!flightQueue.empty()) {
        std::unique_ptr<IActivity> flight = std::move(flightQueue.front());
        flightQueue.pop_front();
        // A flight that refused its mission wrote nothing into the career:
        // there are no results to show for it.
        const auto* sortie = dynamic_cast<const TKVantor*>(flight.get());
        // An activity that is not a TKVantor counts as flown.
        const bool flown = !sortie || !sortie->refused();
        push(std::move(flight));
        if (flown) {
            // Shown once the flight has ended, from what it wrote into the career.
            auto results = std::make_unique<EndMissionScene>();
            results->init();
            shotQueue.push_back(std::move(results));
        }
        return;
    }
    if (pendingMission != 0) {
        currentMission = pendingMission;
        sceneIndex = 0;
        pendingMission = 0;
        startMission();
        return;
    }
    // A list suspended at a mission test runs again only after every queue has emptied and no
    // mission is pending.
    if (suspended && currentEffects) {
        runEffects();
        return;
    }

    // While the dialog is open it takes the keys and the hover is not run, so clicks do not reach
    // the scene's sprites.
    const bool dialogOpen = fileRequester && fileRequester->active;
    if (dialogOpen) fileRequester->handleInput();
    display->setDrawColor();
    display->surface().fill(0);
    if (currentScene) currentScene->render();
    // Checked again because handleInput can close the dialog.
    if (fileRequester && fileRequester->active) fileRequester->draw(display->surface());
    else updateHover();
    cursor->draw();
    display->renderFrame();
}

void TKGameFlow::updateHover()
{
    ShapeFont* font = fonts ? fonts->getFont("..\\..\\DATA\\FONTS\\OPTFONT.SHP") : nullptr;
    if (!spriteZones) {
        cursor->shapeState = 0;
        return;
    }
    // The first visible sprite under the cursor wins. The box test is strict, so points on the
    // box's edges are outside; the polygon test is used when the sprite has a polygon.
    for (AnimatedSprite* sprite : *spriteZones) {
        if (!sprite || !sprite->visible) continue;
        const int32_t x = cursor->x;
        const int32_t y = cursor->y;
        const bool inside = sprite->polygon && !sprite->polygon->empty()
                                ? pointInPolygon(PolygonPoint{x, y}, *sprite->polygon)
                                : sprite->x < x && x < sprite->x + sprite->width && sprite->y < y &&
                                      y < sprite->y + sprite->height;
        if (!inside) continue;

        cursor->shapeState = 1;
        // The click may replace the scene and its sprites: take the label first.
        const std::string label = sprite->label ? *sprite->label : std::string();
        // Clearing the release edge means each release clicks only once.
        if (cursor->firstButton == MouseCursor::kReleased) {
            cursor->firstButton = MouseCursor::kNoEdge;
            sprite->click();
        }
        if (font && !label.empty()) {
            const int length = static_cast<int>(label.size());
            // The label is centred on a 40-column line of 8-pixel cells, so a 10-character label
            // starts at x 120.
            TextPosition position{(20 - length / 2) * 8, 180};
            display->surface().printText(font, position, label.c_str(), 0, 0, length, 3, 5);
        }
        return;
    }
    cursor->shapeState = 0;
}
