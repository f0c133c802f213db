/*
 * Runs one mission as a flight. setMission loads the mission, places the player's plane, builds
 * the cockpit, starts the music and posts the opening camera request. runFrame is then called once
 * per frame: it reads the input, follows the camera director's view, steps the plane and the
 * mission, reports progress, renders and steps the effects. It ends with finishFlight, which
 * writes the outcome into the career state and stops the activity. The input handlers share
 * cameraMode, mouseFlight, lookYaw, lookPitch and overlayTimer. Each frame's later handlers
 * overwrite what earlier ones set, so their call order in checkKeyboard decides which input wins.
 */
#include "sortie/TKVantor.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AngleHelpers.h"
#include "data/AssetManager.h"
#include "data/NameTables.h"
#include "display/HXScreen.h"
#include "display/IndexedSurface.h"
#include "data/Config.h"
#include "engine/EventBus.h"
#include "engine/GameEngine.h"
#include "engine/NoticeScreen.h"
#include "engine/Timer.h"
#include "mission/CameraViewRequest.h"
#include "cockpit/CockpitDisplay.h"
#include "flight/Explosion.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/CameraRecord.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "career/GameState.h"
#include "input/Keyboard.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "cockpit/TKNavMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Flight command actions of the input map.
constexpr int kActionThrottleUp = 2001;
constexpr int kActionThrottleDown = 2002;
constexpr int kActionThrottle10 = 2003;  // to 2007: 10 to 50
constexpr int kActionThrottle60 = 2008;  // to 2012: 60 to 100
constexpr int kActionStickUp = 2018;
constexpr int kActionStickDown = 2019;
constexpr int kActionStickLeft = 2020;
constexpr int kActionStickRight = 2021;
constexpr int kActionAutopilot = 2013;
constexpr int kActionMouseFlight = 2023;
constexpr int kActionChaff = 2032;
constexpr int kActionFlare = 2033;
constexpr int kActionRadioItem1 = 2037;  // to 2041: items 1 to 5
constexpr int kActionRadioItem6 = 2052;  // to 2054: items 6 to 8
constexpr int kActionGear = 2024;
constexpr int kActionAirBrake = 2025;
constexpr int kActionFlaps = 2026;
constexpr int kActionPause = 2047;
constexpr int kActionEnd = 2049;
constexpr int kActionMouseX = 2050;
constexpr int kActionMouseY = 2051;
constexpr int kActionPadX = 2055;
constexpr int kActionPadY = 2056;
constexpr int kActionWin = 2060;
constexpr int kActionLose = 2061;
constexpr int kActionRudderLeft = 2065;
constexpr int kActionRightView = 2014;
constexpr int kActionLeftView = 2015;
constexpr int kActionBackView = 2016;
constexpr int kActionFrontView = 2017;
constexpr int kActionNextTarget = 2027;
constexpr int kActionRadarPage = 2028;
constexpr int kActionDamagePage = 2029;
constexpr int kActionWeaponPage = 2030;
constexpr int kActionRangeDown = 2034;
constexpr int kActionRangeUp = 2035;
constexpr int kActionRadioMenu = 2036;
constexpr int kActionNavMap = 2031;
constexpr int kActionTargetCamera = 2042;
constexpr int kActionChaseCamera = 2043;
constexpr int kActionCockpit3d = 2044;
constexpr int kActionWeaponCamera = 2045;
constexpr int kActionTargetCameraPage = 2046;
constexpr int kActionPadlock = 2048;
constexpr int kActionLookX = 2057;
constexpr int kActionLookY = 2058;
constexpr int kActionRadarMode = 2059;
constexpr int kActionAirToAirOnly = 2062;
constexpr int kActionUnlimitedStores = 2063;
constexpr int kActionSingleTarget = 2064;
constexpr int kActionRudderRight = 2066;
constexpr int kActionEject = 2067;

// Sound effects of the sound bank and the channels they play on.
constexpr size_t kGearDownEffect = 19;
constexpr size_t kGearUpEffect = 20;
constexpr size_t kEngineLowEffect = 23;
constexpr size_t kEngineHighEffect = 24;
constexpr size_t kEngineStartEffect = 25;
constexpr size_t kEngineStopEffect = 28;
constexpr int32_t kGearChannel = 4;

const char* const kStartCamera = "STARTCAM";

} // namespace

TKVantor::TKVantor()
{
    // Each service is taken from its global instance only while the member is still null, and the
    // keyboard only when an engine was found.
    if (!engine) engine = GameEngine::current();
    if (engine) keyboard = engine->keyboard();
    if (!screen) screen = HXScreen::current();
    if (!mixer) mixer = HXMixer::instance();
    if (!renderer) renderer = SceneRenderer::instance();
    gameState = GameState::instance();
}

TKVantor::~TKVantor()
{
    // Undoes the absolute mouse mode that init switches on.
    if (engine) engine->absoluteMouse = false;
    dropMission();
}

void TKVantor::dropMission()
{
    // Everything that points into the mission goes first: the ejection seat
    // and pilot step in its area, the cockpit shows its plane and actors,
    // and the target, the plane and the area are its own.
    ejectObjects.clear();
    ejectObject = nullptr;
    cockpit.reset();
    target = nullptr;
    targetIndex = kNoTarget;
    playerPlane = nullptr;
    area = nullptr;
    // What was said once was said of the mission's objects, whose addresses
    // the next mission's may take.
    reported_.clear();
    if (mission) {
        mission->unload();
        mission.reset();
    }
}

// Resets the look offsets and mouse flight for a new flight. It also zeroes the replacement cost
// that tallyResults adds ejection costs to, and makes the 320 x 200 panel surface.
void TKVantor::init()
{
    mouseFlight = false;
    if (engine) engine->absoluteMouse = true;
    lookYaw = 0;
    lookPitch = 0;
    worldDetail = Config::instance()->getInt("Game", "world_detail", 0);
    panelSurface = std::make_unique<IndexedSurface>(320, 200);
    gameState->replacementCost = 0;
}

void TKVantor::setMission(const std::string& name)
{
    // The engine loop and the music of the previous mission are stopped before that mission is
    // dropped.
    if (mixer) {
        if (mixer->isChannelPlaying(kEngineChannel)) mixer->stopChannel(kEngineChannel);
        mixer->stopMusic(false);
    }
    dropMission();
    missionName = name;
    // The mission arms the player's aircraft from the career's loadout
    // before it builds the plane.
    mission = std::make_unique<TKMission>(name);
    // A mission that is not playable stays loaded but is never flown: runFrame sees refused_ and
    // shows the notice. A null missionData selects the "file is missing" message.
    refused_ = !mission->isPlayable();
    if (refused_) {
        std::fprintf(stderr, "Mission %s cannot be flown: %s\n", name.c_str(),
                     mission->missionData ? "it has no player aircraft" : "its file is missing");
        return;
    }

    TKMissionActors* player = mission->player;
    viewPosition = player->part->position;
    // area must be set before placePlayer, which asks it for the ground height.
    area = mission->area.get();
    if (renderer) {
        camera = &renderer->camera;
        camera->setPosition(viewPosition);
    }
    // The first of the other actors, whatever its team, is the starting target at index 0.
    targetIndex = 0;
    target = mission->otherActors.empty() ? nullptr : mission->otherActors.front();
    navPointIndex = 0;
    killsReported = 0;
    fireReported = false;
    playerPlane = player->plane;
    if (playerPlane) placePlayer();
    cockpit = std::make_unique<CockpitDisplay>();
    cockpit->playerPlane = playerPlane;
    cockpit->init();
    cockpit->mission = mission.get();
    // The cockpit and the nav map opened later both point at this same counter, so a nav point
    // chosen on the map shows on the HUD.
    cockpit->navPointIndex = &navPointIndex;
    startMusic();

    cameraMode = kDirectorView;
    // lastViewId starts equal to cameraMode, so runFrame changes cameraMode only once the director
    // reports a different view.
    lastViewId = kDirectorView;
    EventBus::instance()->post(
        std::make_unique<CameraViewRequest>(kDirectorView, kStartCamera, 0, player, nullptr));
}

std::vector<std::string> TKVantor::refusalNotice() const
{
    if (!refused_) return {};
    // A file cut short, zeroed or not there at all: the player's remedy is
    // the same, and the console has said which it was.
    return {missionName + " is missing or damaged: the mission cannot be flown.", NoticeScreen::kCopyTheFiles};
}

std::unique_ptr<HXEntity> TKVantor::loadWeaponEntity(const std::string& name)
{
    return TKMission::readObject(*assets, name);
}

// Converts the mission's compass heading into tenths of a degree, turned the other way. For
// example, heading 90 gives (360 - 90) * 10 = 2700, and heading 0 gives 3600, which fmod turns
// into 0. A start more than 10 m from the ground counts as airborne.
void TKVantor::placePlayer()
{
    const MissionPart& part = *mission->player->part;
    playerPlane->yaw = std::fmod(static_cast<float>(360 - part.heading % 360) * 10.0f, 3600.0f);
    playerPlane->missionPart = mission->player->part;
    const float ground = area->groundHeight(part.position.x, part.position.z);
    if (std::fabs(ground - part.position.y) > 10.0f) {
        // An airborne start: full throttle, gear up, flying, one step done.
        playerPlane->setThrottle(100);
        playerPlane->toggleGear();
        playerPlane->bodyVelocity.z = -20.0f;
        // The flight model takes its body velocity from the world velocity,
        // so the 20 m/s forward are given in both.
        const float a = tenthsToRadians(playerPlane->yaw);
        // At yaw 0 this is (0, 0, -20), the same forward 20 m/s as bodyVelocity.z.
        playerPlane->velocity = Vector3(-std::sin(a) * 20.0f, 0.0f, -std::cos(a) * 20.0f);
        playerPlane->simulate();
    }
}

void TKVantor::startMusic()
{
    if (!mixer) return;
    mixer->stopMusic(false);
    mixer->selectBank(kFlightBank);
    // The tune number is the mission's plus one, the same value chooseTune falls back to.
    mixer->playTune(mission->missionData->tune + 1, 1);
}

bool TKVantor::playerCrashed() const
{
    return playerPlane && playerPlane->crashed;
}

bool TKVantor::playerEjected() const
{
    return playerPlane && playerPlane->ejected;
}

// The flags are checked in this order: the base radio flags, then the combat flag, then a crash or
// ejection. Only when none applies does the mission's own tune play.
int32_t TKVantor::chooseTune() const
{
    if (mission->baseRadioFlag) return mission->baseRadioFlag2 ? kBaseCallTune : kCalmTune;
    if (mission->combatFlag) return kCombatTune;
    if (playerCrashed() || playerEjected()) return kCalmTune;
    return mission->missionData->tune + 1;
}

void TKVantor::runFrame()
{
    // stopping_ keeps the notice from being added again on later frames before the activity is
    // gone.
    if (refused_ || !mission) {
        // The console has said why; the player is told on the screen, and
        // the screen below (the training menu, the campaign) comes back
        // once the notice is read.
        if (!stopping_ && engine) {
            engine->stopActivity();
            auto* notice = new NoticeScreen(refusalNotice());
            notice->init();
            engine->addActivity(notice);
        }
        stopping_ = true;
        return;
    }
    if (mixer) mixer->setVolume(kEngineChannel, 5);
    checkKeyboard();
    // The camera director's view (a camera program handing back, a view
    // request) becomes the activity's when it changed.
    if (const TKCameraDirector* director = mission->cameraDirector.get()) {
        const int32_t view = director->viewId();
        if (view != lastViewId) {
            cameraMode = static_cast<uint8_t>(view);
            lastViewId = view;
        }
    }
    if (renderer) renderer->setLightPosition(lightPosition);

    // The simulation, the reports and the tune choice are skipped while paused or in the jump
    // sweep. A finished mission returns before anything is drawn for that frame.
    if (!paused && cameraMode != kJumpSweepView) {
        --overlayTimer;
        if (playerPlane) playerPlane->simulate();
        mission->update();
        reportKills();
        reportFlightTime();
        if (mixer) mixer->playTune(chooseTune(), 1);
        if (mission->finished) {
            finishFlight();
            return;
        }
    }

    // The jump sweep advances even while paused, since the pause test above does not cover it.
    if (cameraMode == kJumpSweepView) advanceJumpSweep();
    if (camera) {
        const TKCameraDirector* director = mission->cameraDirector.get();
        // The director's field of view applies only in the director view. Any other view takes 30
        // degrees with the large HUD and 45 degrees without it.
        if (cameraMode == kDirectorView && director)
            camera->fov = director->fov();
        else
            camera->fov = largeHudView ? 30.0f : 45.0f;
        camera->updateProjection();
    }
    // The player's place of this frame, before the HUD, its camera and the
    // nav point's bearing are worked out from it.
    viewPosition = mission->player->currentPosition();
    // The position is written back into the mission part, so everything that reads the part this
    // frame sees the current position.
    mission->player->part->position = viewPosition;
    if (cockpit) {
        cockpit->updateHud();
        // overlayTimer falls by one each unpaused frame from kOverlayFrames, which switchPages
        // sets. The comm and weapons pages close once it drops below 1.
        if (overlayTimer < 1) {
            cockpit->commPageOn = false;
            cockpit->weaponsPageOn = false;
        }
    }
    renderFrame();
    // Once a frame, whether or not it was drawn (no renderer, a headset frame
    // the runtime did not want), and not while paused.
    if (!paused) stepEffects();
}

void TKVantor::stepEffects()
{
    auto& explosions = mission->explosions;
    // Null and finished explosions are removed before stepping, so an explosion that finishes
    // during this step is removed on the next frame. Without a plane the eject objects step at 30
    // ticks.
    std::erase_if(explosions, [](const std::unique_ptr<Explosion>& e) { return !e || e->done; });
    for (const auto& explosion : explosions) explosion->step();
    const int32_t ticks = playerPlane ? playerPlane->ticksPerSecond : 30;
    for (const auto& object : ejectObjects)
        if (object && object->active) object->simulate(ticks);
}

void TKVantor::reportFlightTime()
{
    const std::unique_ptr<Timer>& timer = Timer::instance();
    if (!timer || !playerPlane) return;
    // Negative frame deltas add nothing. A line is printed only when the whole-minute count passes
    // the last one printed, so long frames that skip a minute print just the latest.
    flightSeconds_ += std::max(0.0f, timer->frameDelta());
    const int minutes = static_cast<int>(flightSeconds_ / 60.0f);
    if (minutes <= reportedMinutes_) return;
    reportedMinutes_ = minutes;
    const Vector3& at = playerPlane->position;
    // The height is measured above the ground below the plane, or above 0 when there is no area.
    const float ground = area ? area->groundHeight(at.x, at.z) : 0.0f;
    const char* state = playerPlane->ejected ? "ejected" : playerPlane->crashed ? "crashed" : "flying";
    std::printf("Flight time %d min: %s, %.0f m above the ground, %.0f m/s\n", minutes, state, at.y - ground,
                playerPlane->bodyVelocity.length());
}

void TKVantor::playEffect(size_t effect, int32_t channel, int32_t loops)
{
    SoundBank* sounds = mission ? mission->soundBank : nullptr;
    // Nothing plays without a mixer or a sound bank, or when the index is past the bank or names
    // an empty slot.
    if (!mixer || !sounds || effect >= sounds->effects.size() || !sounds->effects[effect]) return;
    const SoundClip& clip = *sounds->effects[effect];
    mixer->playSoundOnChannel(clip.data, clip.size, channel, loops);
}

void TKVantor::checkKeyboard()
{
    if (!keyboard) return;
    const float mx = keyboard->actionValue(kActionMouseX);
    const float my = keyboard->actionValue(kActionMouseY);
    // The stick's centre is the middle of the window as it is now, where the
    // cursor's mapping has it too: the size recorded when the window opened
    // puts it elsewhere once the window has been resized or maximised, and
    // the stick is then deflected while the mouse rests in the middle.
    int windowWidth = 0, windowHeight = 0;
    if (screen) screen->currentWindowSize(windowWidth, windowHeight);
    // Example: in an 800 x 600 window, a cursor at (500, 300) gives dx 100 and dy 0. These offsets
    // are worked out before the jump-sweep return, but only used after it.
    const int dx = static_cast<int>(mx - static_cast<float>(windowWidth / 2));
    const int dy = static_cast<int>(my - static_cast<float>(windowHeight / 2));
    // During the jump sweep no input is handled at all, not even End.
    if (cameraMode == kJumpSweepView) return;

    TKPlane* plane = playerPlane;
    if (plane) {
        // Without mouse flight the stick is centred every frame. holdStick and padStick later
        // overwrite it while their inputs are active.
        plane->stickX = mouseFlight ? dx : 0;
        plane->stickY = mouseFlight ? dy : 0;
    }
    if (cameraMode == kCockpit3dView && screen) {
        // Integer division goes first: a 1440-pixel width gives 4 per step, so dx 60 gives 4 * 60
        // / 6 = 40. A drawable under 360 pixels gives 0.
        lookYaw = ((screen->width() / 360) * dx) / 6;
        lookPitch = ((screen->height() / 360) * dy) / 6;
    }
    // End is checked before the crash test, so it still works after a crash or ejection.
    if (keyboard->isActionPressed(kActionEnd)) {
        mission->finished = 1;
        if (mixer) {
            mixer->stopAllSounds();
            mixer->stopChannel(kEngineChannel);
        }
    }
    // After a crash or ejection only the mouse stick and End are read.
    if (playerCrashed() || playerEjected()) return;

    if (plane) flyPlane(*plane);
    if (cockpit) cockpit->gunFiring = false;
    fireCommand();
    if (keyboard->isActionPressed(kActionMouseFlight)) mouseFlight = !mouseFlight;
    if (keyboard->isActionPressed(kActionAutopilot)) autopilotJump();
    if (keyboard->isActionPressed(kActionNextTarget)) cycleTarget();
    if (cockpit) switchPages(*cockpit);
    if (keyboard->isActionPressed(kActionNavMap)) openNavMap();
    if (keyboard->isActionPressed(kActionChaff)) releaseDecoy(false);
    if (keyboard->isActionPressed(kActionFlare)) releaseDecoy(true);
    if (keyboard->isActionPressed(kActionEject) && plane) {
        if (cockpit) cockpit->ejectFrame = 0;
        cameraMode = kEjectView;
        plane->ejected = 1;
        std::printf("Pilot ejected\n");
    }
    switchViews();
    if (plane) numberKeys(*plane);
    if (keyboard->isActionPressed(kActionPause)) paused = !paused;
    if (plane) holdStick(*plane);
    if (keyboard->isActionPressed(kActionPadlock)) {
        const bool leaving = cameraMode == kPadlockView;
        cameraMode = leaving ? 0 : kPadlockView;
        if (cockpit) cockpit->cockpit3d = !leaving;
    }
    if (keyboard->isActionPressed(kActionWin)) {
        // The win input sets register 0 to 1 and register 1 to 2. tallyResults reads these as
        // success and as 2 * 1000 of pay.
        mission->registers[0] = 1;
        mission->registers[1] = 2;
        mission->finished = 1;
    }
    if (keyboard->isActionPressed(kActionLose)) {
        mission->registers[0] = 0;
        mission->finished = 1;
    }
    if (plane) padStick(*plane);
    // headLook runs last, so an active look axis overrides any view chosen earlier in this frame.
    headLook();
    if (cockpit) cockpit->cursorVisible = mouseFlight;
}

void TKVantor::openNavMap()
{
    if (!mission || !engine) return;
    auto* map = new TKNavMap();
    map->init();
    map->setMissionName(mission->name.c_str());
    map->missionData = mission->missionData.get();
    map->mission = mission.get();
    map->navPointIndex = &navPointIndex;
    engine->addActivity(map);
}

void TKVantor::switchPages(CockpitDisplay& display)
{
    // Every toggle here flips once per press, not per held frame.
    if (keyboard->isActionPressed(kActionRadarPage)) display.radarPageOn = !display.radarPageOn;
    if (keyboard->isActionPressed(kActionDamagePage)) display.damagePageOn = !display.damagePageOn;
    if (keyboard->isActionPressed(kActionWeaponPage)) {
        // The first press shows the page, the next ones choose.
        if (display.weaponsPageOn) chooseWeapon();
        display.weaponsPageOn = true;
        overlayTimer = kOverlayFrames;
    }
    // The radar range step stays within 1 to 4.
    if (keyboard->isActionPressed(kActionRangeDown)) display.radarRangeStep = std::max(1, display.radarRangeStep - 1);
    if (keyboard->isActionPressed(kActionRangeUp)) display.radarRangeStep = std::min(4, display.radarRangeStep + 1);
    if (keyboard->isActionPressed(kActionRadioMenu)) {
        display.commPageOn = !display.commPageOn;
        overlayTimer = kOverlayFrames;
    }
    if (keyboard->isActionPressed(kActionRadarMode)) {
        // This input switches only between modes 0 and 1. In mode 2 it does nothing.
        if (display.radarMode == 0) display.radarMode = 1;
        else if (display.radarMode == 1) display.radarMode = 0;
    }
    if (keyboard->isActionPressed(kActionTargetCameraPage)) display.targetCameraPageOn = !display.targetCameraPageOn;
    if (keyboard->isActionPressed(kActionAirToAirOnly)) airToAirOnly = !airToAirOnly;
    if (keyboard->isActionPressed(kActionUnlimitedStores) && playerPlane)
        playerPlane->unlimitedStores = playerPlane->unlimitedStores ? 0 : 1;
    // The single-target mode turns off when it is already on or there is no target, and on
    // otherwise.
    if (keyboard->isActionPressed(kActionSingleTarget)) display.radarMode = display.radarMode == 2 || !target ? 0 : 2;
}

void TKVantor::switchViews()
{
    // The checks run in order and each sets cameraMode, so of several views pressed in one frame
    // the last one wins.
    TKMissionActors* player = mission->player;
    if (keyboard->isActionPressed(kActionTargetCamera)) {
        cameraMode = kDirectorView;
        TKMissionActors* subject = player;
        TKMissionActors* other = player ? player->target : nullptr;
        // A second press turns the target camera around.
        const TKCameraDirector* director = mission->cameraDirector.get();
        // When the director already shows the target camera on the player, subject and other are
        // swapped.
        if (director && director->currentKind() == kCameraTarget && director->subject() == player)
            std::swap(subject, other);
        EventBus::instance()->post(std::make_unique<CameraViewRequest>(0, std::string(), 9, subject, other));
    }
    if (keyboard->isActionPressed(kActionChaseCamera)) {
        cameraMode = kDirectorView;
        EventBus::instance()->post(std::make_unique<CameraViewRequest>(0, std::string(), 3, player, nullptr));
    }
    if (keyboard->isActionPressed(kActionCockpit3d)) {
        cameraMode = kCockpit3dView;
        mouseFlight = false;
        largeHudView = false;
        if (cockpit) cockpit->cockpit3d = true;
    }
    if (keyboard->isActionPressed(kActionWeaponCamera))
        cameraMode = cameraMode == kWeaponView ? kCockpit3dView : kWeaponView;
    // The front view also toggles the large HUD, which changes the field of view in runFrame, and
    // recentres the look.
    if (keyboard->isActionPressed(kActionFrontView)) {
        cameraMode = 0;
        if (cockpit) cockpit->cockpit3d = false;
        largeHudView = !largeHudView;
        lookYaw = 0;
    }
    if (keyboard->isActionPressed(kActionRightView)) {
        cameraMode = 3;
        lookYaw = 270;
    }
    if (keyboard->isActionPressed(kActionLeftView)) {
        cameraMode = 2;
        lookYaw = 90;
    }
    if (keyboard->isActionPressed(kActionBackView)) {
        cameraMode = 4;
        lookYaw = 180;
    }
}

void TKVantor::headLook()
{
    const float c = keyboard->actionValue(kActionLookX);
    const float d = keyboard->actionValue(kActionLookY);
    const float drawableWidth = screen ? static_cast<float>(screen->width()) : 0.0f;
    const float drawableHeight = screen ? static_cast<float>(screen->height()) : 0.0f;
    if (std::fabs(c) > 0.1f) {
        lookYaw = static_cast<int32_t>(drawableWidth * c / 6.0f);
        cameraMode = kHeadLookView;
    }
    if (std::fabs(d) > 0.1f) {
        lookPitch = static_cast<int32_t>(drawableHeight * d / 6.0f);
        cameraMode = kHeadLookView;
    }
    if (std::fabs(c) < 0.1f && std::fabs(d) < 0.1f && cameraMode == kHeadLookView) {
        cameraMode = 0;
        lookYaw = 0;
        lookPitch = 0;
    }
}

// Compares squared distances from the player's current position, which is worked out again for
// every comparison.
bool TKVantor::isNearer(size_t a, size_t b) const
{
    const Vector3 here = mission->player->currentPosition();
    const auto distance = [&](size_t i) {
        const Vector3 d = mission->otherActors[i]->part->position - here;
        return d.dot(d);
    };
    return distance(a) < distance(b);
}

void TKVantor::cycleTarget()
{
    TKMissionActors* player = mission->player;
    const Vector3 here = player->currentPosition();
    std::vector<size_t> candidates;
    for (size_t i = 0; i < mission->otherActors.size(); ++i) {
        const TKMissionActors* actor = mission->otherActors[i];
        // Only actors of another team that are active, not destroyed and have a part are kept.
        // Each one must also be within kTargetRange, the range itself counting as within.
        if (actor->team == player->team || !actor->active || actor->destroyed || !actor->part) continue;
        const Vector3 d = actor->part->position - here;
        if (d.dot(d) <= kTargetRange * kTargetRange) candidates.push_back(i);
    }
    // The sort is stable, so actors at equal distance keep their index order.
    std::stable_sort(candidates.begin(), candidates.end(), [this](size_t a, size_t b) { return isNearer(a, b); });
    if (candidates.empty()) {
        targetIndex = kNoTarget;
        target = nullptr;
        player->target = nullptr;
        if (cockpit) cockpit->designatedTarget = nullptr;
        std::printf("No target\n");
        return;
    }
    // Steps to the next candidate after the current target, wrapping at the end. For example, with
    // sorted candidates [4, 1, 7], target 1 goes to 7 and target 7 goes to 4. A current target no
    // longer among them goes to the nearest.
    const auto current = std::find(candidates.begin(), candidates.end(), static_cast<size_t>(targetIndex));
    const size_t next = current == candidates.end()
                            ? candidates.front()
                            : candidates[(static_cast<size_t>(current - candidates.begin()) + 1) % candidates.size()];
    targetIndex = static_cast<uint8_t>(next);
    target = mission->otherActors[next];
    player->target = target;
    if (cockpit) cockpit->designatedTarget = target->part;
    std::printf("Target %s\n", target->name.c_str());
}

void TKVantor::flyPlane(TKPlane& plane)
{
    const bool left = keyboard->isActionHeld(kActionRudderLeft);
    const bool right = keyboard->isActionHeld(kActionRudderRight);
    // Holding a rudder input moves the command by 0.1 per frame, up to 10 either way. Holding both
    // inputs leaves it unchanged. Releasing both drops it to 0 at once.
    if (left) plane.rudderCommand -= 0.1f;
    if (right) plane.rudderCommand += 0.1f;
    plane.rudderCommand = left || right ? std::clamp(plane.rudderCommand, -10.0f, 10.0f) : 0.0f;

    if (keyboard->isActionHeld(kActionThrottleUp)) {
        // From a stopped engine the throttle jumps to 21, and with the increment below, to 22 on
        // the first frame, while the start sound plays.
        if (plane.throttle == 0) {
            plane.throttle = 21;
            playEffect(kEngineStartEffect, kEngineChannel, 0);
        }
        if (plane.throttle < 100) plane.throttle += 1;
        if (mixer && !mixer->isChannelPlaying(kEngineChannel) && plane.throttle >= 1)
            playEffect(plane.throttle < 60 ? kEngineLowEffect : kEngineHighEffect, kEngineChannel, -1);
    }
    if (keyboard->isActionHeld(kActionThrottleDown)) {
        // The throttle can go down to -30. The stop sound plays only on reaching 0 with the engine
        // channel idle.
        if (plane.throttle > -30) plane.throttle -= 1;
        if (plane.throttle == 0 && mixer && !mixer->isChannelPlaying(kEngineChannel))
            playEffect(kEngineStopEffect, kEngineChannel, 0);
    }
    if (keyboard->isActionPressed(kActionGear)) {
        plane.toggleGear();
        // gear is read after the toggle, so this picks the sound for the new state.
        playEffect(plane.gear ? kGearDownEffect : kGearUpEffect, kGearChannel, 0);
    }
    if (keyboard->isActionPressed(kActionAirBrake)) plane.toggleAirBrake();
    if (keyboard->isActionPressed(kActionFlaps)) plane.toggleFlaps();
}

void TKVantor::numberKeys(TKPlane& plane)
{
    // The keys 1 to 5 set the throttle while the radio menu is closed and
    // choose its items while it is open; 6 to 0 always set the throttle,
    // and their items 6 to 8 are chosen as well.
    const bool menuOpen = cockpit && cockpit->commPageOn;
    for (int i = 0; i < 5; ++i) {
        if (!menuOpen && keyboard->isActionPressed(kActionThrottle10 + i)) {
            plane.throttle = 10 * (i + 1);
            playEffect(kEngineLowEffect, kEngineChannel, -1);
        }
    }
    if (menuOpen) {
        for (int n = 1; n <= 8; ++n)
            if (keyboard->isActionPressed(n <= 5 ? kActionRadioItem1 + n - 1 : kActionRadioItem6 + n - 6))
                radioMenuItem(n);
    }
    for (int i = 0; i < 5; ++i) {
        if (keyboard->isActionPressed(kActionThrottle60 + i)) {
            plane.throttle = 10 * (i + 6);
            playEffect(kEngineHighEffect, kEngineChannel, -1);
        }
    }
}

// Fixed deflections replace the mouse stick and turn mouse flight off. With opposite inputs held
// together, down beats up and right beats left, because they are set later.
void TKVantor::holdStick(TKPlane& plane)
{
    const auto hold = [this](int action) {
        if (!keyboard->isActionHeld(action)) return false;
        mouseFlight = false;
        return true;
    };
    if (hold(kActionStickUp)) plane.stickY = -150;
    if (hold(kActionStickDown)) plane.stickY = 150;
    if (hold(kActionStickLeft)) plane.stickX = -200;
    if (hold(kActionStickRight)) plane.stickX = 200;
}

void TKVantor::padStick(TKPlane& plane)
{
    const float a = keyboard->actionValue(kActionPadX);
    const float b = keyboard->actionValue(kActionPadY);
    const float drawableWidth = screen ? static_cast<float>(screen->width()) : 0.0f;
    const float drawableHeight = screen ? static_cast<float>(screen->height()) : 0.0f;
    if (std::fabs(a) > 0.1f) {
        // Example: on a 1000-pixel-wide drawable, a 0.5 gives stickX 200. The pad's y is inverted
        // for the stick.
        plane.stickX = static_cast<int32_t>(drawableWidth / 2.5f * a);
        mouseFlight = false;
    }
    if (std::fabs(b) > 0.1f) {
        plane.stickY = static_cast<int32_t>(drawableHeight / 2.5f * -b);
        mouseFlight = false;
    }
}

void TKVantor::finishFlight()
{
    // The results are tallied while the mission and its plane are still loaded, before the
    // activity stops.
    tallyResults();
    if (renderer) renderer->clearToBlack();
    if (screen) screen->present();
    if (renderer) renderer->clearToBlack();
    if (engine) engine->stopActivity();
    stopping_ = true;
}

void TKVantor::tallyResults()
{
    GameState& career = *gameState;
    career.registerList.clear();
    // registerList is rebuilt from scratch with the values in the register map's order. Success is
    // register 0 above zero.
    for (const auto& [index, value] : mission->registers) career.registerList.push_back(value);
    career.missionSuccess[career.lastMission] = mission->registerValue(0) > 0;

    const TKMissionActors& player = *mission->player;
    career.playerAirKills += player.airKills;
    career.playerGroundKills += player.groundKills;
    // The player's tally row holds the career totals after this mission's kills are added, stored
    // as 16-bit values.
    career.pilotTallies[0][0] = static_cast<uint16_t>(career.playerAirKills);
    career.pilotTallies[0][1] = static_cast<uint16_t>(career.playerGroundKills);

    if (playerCrashed()) career.playerDead = 1;
    if (playerEjected()) {
        career.playerEjected = 1;
        career.replacementCost += kEjectionCost;
        career.planesLost += 1;
    }
    career.previousCash = career.cash - career.overhead;
    // Example: cash 50000, overhead 5000, register 1 of 2, no replacement cost and 3000 for
    // weapons. previousCash is then 45000, and cash becomes 2000 + 45000 - 0 - 3000 = 44000.
    career.cash = mission->registerValue(1) * 1000 + career.previousCash - career.replacementCost - career.weaponsCost;
    career.weaponsCost = 0;

    for (const TKMissionActors* member : mission->teamActors) {
        // Only active team members with planes, other than the player, add their kills. Each is
        // found by name, with 0 used when the name is not known.
        if (!member->active || !member->plane || member->isPlayer()) continue;
        const auto known = pilotIdsByName.find(member->name);
        const uint8_t id = known == pilotIdsByName.end() ? 0 : known->second;
        career.pilotTallies[id][0] = static_cast<uint16_t>(career.pilotTallies[id][0] + member->airKills);
        career.pilotTallies[id][1] = static_cast<uint16_t>(career.pilotTallies[id][1] + member->groundKills);
    }
}
