/*
 * Builds and redraws the loadout editor from the career's loadout. init empties the loadout and
 * the sprite lists, loads the background, stores the completion callback and calls buildEditor.
 * buildEditor makes the exit sprites, one clickable picture per stocked weapon, and for each
 * mounted station its pictures and its labelled buttons. A weapon click mounts a pair and a
 * station click takes one off, each through the rules functions followed by a full rebuild. render
 * plays the screen's tune, then draws the backgrounds, the station pictures and the sprites.
 */
#include "frontend/WeaponLoadoutScene.h"

#include "audio/HXMixer.h"
#include "data/NameTables.h"
#include "display/PalettedDisplay.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"

#include <map>
#include <utility>

WeaponLoadoutScene::WeaponLoadoutScene(PakArchive* shapeArchive, PakArchive* paletteArchive)
    : TKScene(shapeArchive, paletteArchive), loadoutStations(makeLoadoutStations())
{
}

WeaponLoadoutScene::~WeaponLoadoutScene() = default;

std::vector<AnimatedSprite*>* WeaponLoadoutScene::init(GameFlowScene* scene, OptionScreen* screen,
                                                       ClickCallback callback)
{
    if (!screen) return nullptr;
    gameflowScene = scene;
    optionScreen = screen;
    sceneId = scene ? scene->id : 0;
    clearSprites();
    clearHardpointPictures();

    // Every opening starts from empty stations, whatever the last flight carried.
    career->loadout.clear();
    // Keys 1 to 4 are made present with 0, so buildEditor's operator[] reads an empty station.
    for (uint8_t station = 1; station <= 4; ++station) career->loadout[station] = 0;

    loadBackground();
    if (sceneId == kHangarSceneId && !screen->extras.empty() && screen->extras[0])
        addBackgroundLayer(loadShapeSet((*screen->extras[0])[1]));

    // Stored before buildEditor, because addExitSprite copies this callback into each exit sprite.
    completionCallback = std::move(callback);
    buildEditor();
    return &sprites;
}

void WeaponLoadoutScene::render()
{
    // Labels retired by the last rebuild are freed only here, after sprites dropped in that
    // rebuild have been released.
    releaseRetiredSprites();
    retiredLabels_.clear();
    const uint8_t step = takeAnimationStep();

    if (optionScreen && optionScreen->tune && mixer) {
        // The tune is restarted only when a different one is playing.
        const uint8_t tune = (*optionScreen->tune)[0];
        if (mixer->currentTune() != tune) {
            mixer->selectBank(1);
            mixer->playTune(tune, 1);
        }
    }

    // The backgrounds are drawn after the background range is applied. The pictures and sprites
    // are drawn after the foreground range is applied.
    applyPaletteRange(backgroundPalette);
    if (display) display->setPalette(palette.data());
    drawBackgrounds(step);
    applyPaletteRange(foregroundPalette);
    if (display) display->setPalette(palette.data());

    for (AnimatedSprite* picture : hardpointPictures) picture->draw();
    drawSprites();
}

void WeaponLoadoutScene::buildEditor()
{
    clearSprites();
    clearHardpointPictures();
    // Labels are moved aside rather than destroyed, because sprites dropped by clearSprites may
    // still point at them until the next render.
    for (auto& label : labels_) retiredLabels_.push_back(std::move(label));
    labels_.clear();

    addExitSprite(gameflowScene ? gameflowScene->id : 0);
    addExitSprite(kFlyExitId);

    // The stock in weapon id order, so that the pictures keep their places.
    const std::map<uint8_t, uint16_t> stock(career->weaponStock.begin(), career->weaponStock.end());
    for (const auto& [weaponId, count] : stock) {
        if (count == 0) continue;
        const auto shape = weaponLoadoutShapes.find(weaponId);
        // Stock ids are mapped to loadout shape ids; ids with no mapping, or mapping to a
        // non-weapon shape, offer no picture.
        if (shape == weaponLoadoutShapes.end() || !isLoadoutWeapon(shape->second)) continue;
        AnimatedSprite* sprite = makeSprite(static_cast<uint8_t>(shape->second));
        if (!sprite) continue;
        sprite->visible = true;
        sprite->callback = [this](std::vector<EFCT*>* effects, uint8_t id) { onWeaponClicked(effects, id); };
        sprites.push_back(sprite);
    }

    for (int station = 1; station <= 4; ++station) {
        const uint8_t weapon = career->loadout[static_cast<uint8_t>(station)];
        if (!isLoadoutWeapon(weapon)) continue;
        // The label shows the weapon's total rounds, so every station holding it shows the same
        // number. The format is non-null because the weapon was checked above.
        const std::string label = stringFormat(loadoutLabelFormat(weapon), career->loadout[weapon]);
        const LoadoutStation& table = loadoutStations[static_cast<size_t>(station - 1)];
        const auto entry = table.find(weapon);
        if (entry == table.end()) continue;
        // Each picture gets the station's full button list, so two AIM-120 pictures on station 3
        // add its buttons twice.
        for (const uint8_t picture : stationPictures(career->loadout, loadoutStations, station))
            addStationSprites(weapon, label, picture, entry->second.second);
    }
}

void WeaponLoadoutScene::onWeaponClicked(std::vector<EFCT*>*, uint8_t shapeId)
{
    clearHardpointPictures();
    // The result is not checked; the screen is rebuilt even when no pair went on.
    mountWeaponPair(career->loadout, shapeId);
    buildEditor();
}

void WeaponLoadoutScene::onStationClicked(std::vector<EFCT*>*, uint8_t shapeId)
{
    clearHardpointPictures();
    takeWeaponPairOff(career->loadout, shapeId);
    buildEditor();
}

void WeaponLoadoutScene::addExitSprite(uint8_t spriteId)
{
    AnimatedSprite* sprite = makeSprite(spriteId);
    if (!sprite) return;
    sprite->visible = true;
    sprite->callback = completionCallback;
    sprites.push_back(sprite);
}

void WeaponLoadoutScene::addStationSprites(uint8_t shapeId, const std::string& label, uint8_t picture,
                                           const std::vector<uint8_t>& buttons)
{
    if (!optionScreen || picture >= optionScreen->extras.size() || !optionScreen->extras[picture]) return;
    const OptionPair& extra = *optionScreen->extras[picture];
    OptionSprite stand;
    stand.id = extra[0];
    stand.shapeEntry = extra[1];
    hardpointPictures.push_back(buildFromOption(stand));

    for (const uint8_t button : buttons)
        if (AnimatedSprite* sprite = makeStationButton(button, label, shapeId)) sprites.push_back(sprite);
}

AnimatedSprite* WeaponLoadoutScene::makeStationButton(uint8_t spriteId, const std::string& label, uint8_t shapeId)
{
    const OptionSprite* option = findOptionSprite(spriteId);
    if (!option) return nullptr;
    // Only the hit area of the option sprite is used: a button draws nothing.
    OptionSprite area;
    area.id = spriteId;
    area.rect = option->rect;
    area.quad = option->quad;
    AnimatedSprite* sprite = buildFromOption(area);
    // The sprite id becomes the weapon's shape id, so the click callback receives the weapon to
    // take off. The label pointer stays valid while labels_ or retiredLabels_ holds it.
    sprite->animation = nullptr;
    sprite->id = shapeId;
    sprite->visible = true;
    labels_.push_back(std::make_unique<std::string>(label));
    sprite->label = labels_.back().get();
    sprite->callback = [this](std::vector<EFCT*>* effects, uint8_t id) { onStationClicked(effects, id); };
    return sprite;
}

AnimatedSprite* WeaponLoadoutScene::buildFromOption(const OptionSprite& option)
{
    AnimatedSprite* sprite = buildSprite(option, false);
    sprite->animation->spriteId = option.id;
    return sprite;
}

void WeaponLoadoutScene::clearHardpointPictures()
{
    // The pictures belong to the scene's sprites, released with them.
    hardpointPictures.clear();
}
