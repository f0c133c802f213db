#pragma once
#include "data/PakArchive.h"
#include "engine/IActivity.h"
#include "formats/GameFlowRecords.h"
#include "formats/HXGameFlow.h"
#include "formats/HXOption.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnimatedSprite;
class GameState;
class TKFileRequester;
class TKScene;

// The campaign screen: the activity that sits on the engine's stack for the
// whole of a career. It reads the gameflow and option screens files, shows
// the current gameflow scene with its clickable sprites, runs effect lists
// when a mission starts or a sprite is clicked, and turns what they ask for
// into activities (conversations, shots and maps, midgames, flights) that it
// keeps in four queues and pushes one per frame: shots first, then midgames,
// conversations and flights. With every queue empty it starts the pending
// gameflow mission.
class TKGameFlow : public IActivity {
public:
    // The midgame whose file the death of the player plays, and the
    // conversations of an ejection and of a career that ran out of money.
    static constexpr uint8_t kDeathMidgame = 33;
    static constexpr uint8_t kEjectionConversation = 252;
    static constexpr uint8_t kBankruptConversation = 255;
    // The option screens of the special scenes.
    static constexpr uint8_t kLoadoutScreen = 15;
    static constexpr uint8_t kKillBoardScreen = 30;
    static constexpr uint8_t kCatalogueScreen = 30;
    static constexpr uint8_t kLedgerScreen = 128;

    TKGameFlow();
    ~TKGameFlow() override;

    // Reads the data and starts gameflow mission 0 at its first scene.
    void init() override;
    // In place of init after GameState::loadGame: reads the data and resumes
    // the career where it was saved.
    void initFromSave();
    void runFrame() override;

    // The operations the effect lists invoke.
    virtual void showMap(std::vector<GameFlowMapPoint*>* points);
    // Queues the flight of the picked mission and moves the career on to
    // the next mission once it has flown. A mission that cannot be flown
    // queues only its notice: the career stays where it was and the
    // mission's room is shown again.
    virtual void flyMission();
    virtual void playShot(uint8_t shotId);
    virtual void playConversation(uint8_t conversationId);
    virtual void playMidgame(uint8_t midgameId);
    virtual void unusedOperation() {}
    virtual void endMission();
    virtual bool selectMission(uint8_t n);
    virtual bool selectMissionOp2(uint8_t n);
    virtual void showLedger();
    virtual void showKillBoard();
    virtual void showCatalogue();
    void showScene();

    // Runs currentEffects from its start, skipping the entries below
    // resumeIndex; suspends at a mission-accepted test while conversations
    // wait, to be resumed by runFrame.
    void runEffects();
    // Starts currentMission: empties the queues (midgames excepted), runs the
    // mission's effect list and shows the scene at sceneIndex.
    void startMission();
    // Shows the scene at sceneIndex again without running any list.
    void resumeScene();
    // Takes the position saved in the career and resumes its scene.
    void restoreFromCareer();

    // The sprite callback of the ordinary scenes.
    void onSpriteClicked(EffectList* effects, uint8_t spriteId);
    // The weapon loadout's callback: 20 goes back to the scene, anything else flies.
    void onLoadoutDone(EffectList* effects, uint8_t value);
    // The completions of the save and load dialogs.
    void onSavePicked(std::string name);
    void onLoadPicked(std::string name);

    // Hover, click and label of the sprite under the cursor.
    void updateHover();

    // The gameflow mission record of currentMission, or null when the file
    // has none of that id.
    GameFlowMission* currentMissionRecord();
    // The scene record at sceneIndex of the current mission, or null.
    GameFlowScene* currentSceneRecord();

    GameState* gameState = nullptr;
    HXGameFlow gameflow;
    HXOption options;
    PakArchive optionShapes;
    PakArchive optionPalettes;
    uint8_t currentMission = 0;
    uint8_t sceneIndex = 0;
    uint8_t pendingMission = 0;
    uint8_t lastClickedSprite = 0;
    // Position of the entry a suspended list resumes at. Wider than a byte so
    // that a list longer than 256 entries resumes where it stopped.
    size_t resumeIndex = 0;
    // A list waits at a mission-accepted test. Kept apart from resumeIndex so
    // that a test at the very start of a list is resumed too.
    bool suspended = false;
    std::optional<std::string> selectedMissionFile;
    EffectList* currentEffects = nullptr;
    // The shown scene's sprite list as its init returned it (the scene
    // rebuilds it in place), or null while no scene is shown.
    std::vector<AnimatedSprite*>* spriteZones = nullptr;
    std::deque<std::unique_ptr<IActivity>> conversationQueue;
    std::deque<std::unique_ptr<IActivity>> shotQueue;
    std::deque<std::unique_ptr<IActivity>> flightQueue;
    std::deque<std::unique_ptr<IActivity>> midgameQueue;
    std::unique_ptr<TKScene> currentScene;
    std::unique_ptr<TKFileRequester> fileRequester;
    bool gameOver = false;

protected:
    // Reads "GAMEFLOW.IFF", "OPTIONS.IFF" and the two option archives.
    void loadData();
    // The fade of a sprite click (tests replace it: it presents frames).
    virtual void fadeDisplay();
    // Ends the screen once the activity just pushed has finished (tests
    // replace it: it presents frames).
    virtual void fadeAndStop();
    // Hands an activity to the engine.
    void push(std::unique_ptr<IActivity> activity);

private:
    std::vector<std::unique_ptr<TKScene>> retiredScenes;

    // What an effect list does with a career change.
    void applyChange(uint8_t changeId);
    // Opens the save (opcode 16) or load dialog.
    void openFileRequester(bool save);
    // What a mission start or a resumed scene begins without: the picked
    // mission file, the pending mission, the sprites, and the queued
    // conversations, shots and flights, dropped unrun (midgames stay).
    void dropPendingWork();
    // The tune of a clicked sprite, from the campaign music set of the
    // career's tune modifier.
    void playSpriteTune(uint8_t spriteId);
    // Gives up the shown scene: it and its sprites stay alive until the
    // frame's drawing and click handling are over.
    void retireScene();
    // Makes `scene` the shown scene, built over the option screen `screenId`
    // with `callback` for its sprites.
    void presentScene(std::unique_ptr<TKScene> scene, GameFlowScene* record, uint8_t screenId,
                      std::function<void(EffectList*, uint8_t)> callback);
    // Shows a ledger, kill board or catalogue over the option screen
    // `screenId`; its exit shows the gameflow scene again.
    void showSpecialScene(std::unique_ptr<TKScene> scene, uint8_t screenId);
    // The end of a list that picked a mission.
    void handOverToFlight();
    // The effect list's opcode with the given value, when active.
    // Returns false when the list must suspend.
    bool perform(uint8_t opcode, uint16_t value, size_t position);
};
