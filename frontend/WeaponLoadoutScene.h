#pragma once
#include "frontend/TKScene.h"
#include "frontend/WeaponLoadoutRules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct EFCT;

// The loadout editor the gameflow screen shows before a flight, over the
// loadout option screen: four weapon stations with what is mounted on them,
// one picture per weapon the career has in stock, and two exit sprites.
// A weapon picture mounts one more pair by the station rules, a station
// button takes a pair off, and every change rebuilds the screen from the
// career's loadout, which the flight then reads. The loadout neither takes
// from the stock nor costs anything; the stock only decides which pictures
// are offered. An exit sprite hands its id to the completion callback.
class WeaponLoadoutScene : public TKScene {
public:
    // Sprite id of the exit that is not the opening scene's.
    static constexpr uint8_t kFlyExitId = 12;
    // Opened from this scene, the loadout shows an extra background layer.
    static constexpr uint8_t kHangarSceneId = 20;

    WeaponLoadoutScene(PakArchive* shapeArchive, PakArchive* paletteArchive);
    ~WeaponLoadoutScene() override;

    // Empties the career's loadout and builds the editor; null, and nothing
    // else done, for a null screen.
    std::vector<AnimatedSprite*>* init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback) override;
    void render() override;

    // Rebuilds the sprite list and the station pictures from the career.
    void buildEditor();
    // Click callbacks; the id is the weapon's shape id.
    void onWeaponClicked(std::vector<EFCT*>* effects, uint8_t shapeId);
    void onStationClicked(std::vector<EFCT*>* effects, uint8_t shapeId);

    void addExitSprite(uint8_t spriteId);
    void addStationSprites(uint8_t shapeId, const std::string& label, uint8_t picture,
                           const std::vector<uint8_t>& buttons);
    AnimatedSprite* makeStationButton(uint8_t spriteId, const std::string& label, uint8_t shapeId);

    // Drawn every frame, never hit-tested.
    std::vector<AnimatedSprite*> hardpointPictures;
    ClickCallback completionCallback;
    const std::vector<LoadoutStation> loadoutStations;

private:
    // A picture or a button made from a stand-in option sprite; the scene
    // owns it like every sprite it builds.
    AnimatedSprite* buildFromOption(const OptionSprite& option);
    // Empties the station pictures; like the sprites, they stay alive until
    // the next frame.
    void clearHardpointPictures();

    // The labels of the station buttons: those of the sprites on screen, and
    // those of sprites a rebuild dropped, kept until the next frame.
    std::vector<std::unique_ptr<std::string>> labels_;
    std::vector<std::unique_ptr<std::string>> retiredLabels_;
};
