#pragma once
#include "data/Matrix.h"
#include "data/Vector3.h"
#include "engine/IActivity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class GameState;
class HXArea;
class HXEntity;
class IndexedSurface;
class Keyboard;
class TKMission;
class TKMissionActors;
class TKPlane;
class TKSimulatedObject;
class Camera;
class CockpitDisplay;

// The in-flight activity: one flight of the campaign. The gameflow screen
// makes it, calls init, then setMission with the mission's file name, and
// pushes it. Each frame it reads the flight commands, simulates the player's
// aircraft, updates the mission (which runs everything else through the
// event bus), chooses the music and draws the view. When the mission is
// finished it writes the results into the career and stops itself; the
// engine then deletes it, and with it the mission.
class TKVantor : public IActivity {
public:
    TKVantor();
    ~TKVantor() override;

    void init() override;
    void runFrame() override;

    // Loads the mission (a file of the missions folder such as
    // "TEMPLATE.IFF"), places and arms the player's aircraft and starts the
    // mission's music. A mission that cannot be flown is said so on the
    // error stream; the activity then stops at its first frame, shows the
    // player the notice naming the mission's file in its place, and leaves
    // the career as it was.
    void setMission(const std::string& name);
    // Whether the mission set could not be flown.
    bool refused() const { return refused_; }
    // The notice's lines for a mission that cannot be flown; empty otherwise.
    std::vector<std::string> refusalNotice() const;

    // The flight commands of this frame.
    void checkKeyboard();
    // Makes the next hostile actor within reach the target, nearest first,
    // wrapping after the farthest; none when nothing hostile is near.
    void cycleTarget();
    // Whether other actor a's part is nearer to the player than b's.
    bool isNearer(size_t a, size_t b) const;
    // Pushes the navigation map over the flight; it changes navPointIndex.
    void openNavMap();
    // Writes the finished mission's results into the career.
    void tallyResults();
    // The tune the mission's state asks for this frame.
    int32_t chooseTune() const;
    // A weapon's object from the objects folder (name + ".IFF"); null when
    // the archives do not hold it. The caller owns it.
    std::unique_ptr<HXEntity> loadWeaponEntity(const std::string& name);

    // The 3D cockpit's model around the eye and the cockpit display's
    // instruments on its panels: the F-16's layout, else the F-22's.
    void renderCockpitPanels(bool f16);

    static constexpr int32_t kEngineChannel = 5;
    static constexpr int32_t kFlightBank = 2;
    static constexpr int32_t kCombatTune = 5;
    static constexpr int32_t kCalmTune = 12;
    static constexpr int32_t kBaseCallTune = 13;
    static constexpr int32_t kEjectionCost = 500000;
    static constexpr uint8_t kDirectorView = 18;
    static constexpr uint8_t kJumpSweepView = 10;
    static constexpr uint8_t kCockpit3dView = 5;
    static constexpr uint8_t kEjectView = 15;
    static constexpr uint8_t kPadlockView = 7;
    static constexpr uint8_t kWeaponView = 8;
    static constexpr uint8_t kHeadLookView = 11;
    static constexpr uint8_t kChaseView = 1;
    static constexpr uint8_t kTargetView = 6;
    static constexpr uint8_t kCrashView = 12;
    static constexpr uint8_t kCrashTurnView = 13;
    static constexpr uint8_t kWreckView = 14;
    static constexpr uint8_t kSeatView = 16;
    static constexpr uint8_t kParachuteView = 17;
    // Actors farther than this from the player's plane are not drawn.
    static constexpr float kDrawDistance = 40000.0f;
    // Near and far planes of a headset's eye.
    static constexpr float kEyeNear = 1.5f;
    static constexpr float kEyeFar = 1440000.0f;
    static constexpr int32_t kOverlayFrames = 400;
    static constexpr float kTargetRange = 30000.0f;
    static constexpr uint8_t kNoTarget = 255;

    std::string missionName;
    std::unique_ptr<TKMission> mission;
    std::unique_ptr<CockpitDisplay> cockpit;
    std::unique_ptr<IndexedSurface> panelSurface;
    TKPlane* playerPlane = nullptr;
    HXArea* area = nullptr;
    Camera* camera = nullptr;
    GameState* gameState = nullptr;
    Keyboard* keyboard = nullptr;
    TKMissionActors* target = nullptr;
    uint8_t targetIndex = kNoTarget;
    uint8_t navPointIndex = 0;
    uint8_t cameraMode = 0;
    int32_t lastViewId = 0;
    bool mouseFlight = false;
    bool paused = false;
    bool largeHudView = false;
    bool airToAirOnly = false;
    Vector3 viewPosition;
    int32_t lookYaw = 0;
    int32_t lookPitch = 0;
    int32_t eyeHeight = 3;
    Vector3 lightPosition{4.0f, 4.0f, 4.0f};
    int32_t overlayTimer = 0;
    int32_t jumpCountdown = 0;
    float jumpHeading = 0.0f;
    // The ejection seat and the pilot once he is out: the activity steps
    // and draws them.
    std::vector<std::unique_ptr<TKSimulatedObject>> ejectObjects;
    // The newest of them, which the eject cameras follow.
    TKSimulatedObject* ejectObject = nullptr;
    int32_t worldDetail = 0;
    float stereoShift = 0.45f;

    // The render pass (the second half of a frame): the target picture, the
    // crash check, the camera of cameraMode and the world pass, once on the
    // desktop or once per eye on a headset.
    void renderFrame();
    // The world, the actors within reach, weapons, explosions, ejection
    // objects and what cameraMode puts over them. shift is the picture's
    // vertical shift (stereoShift on the desktop, 0 for an eye); stereo
    // leaves out the 2D overlays, showing the player's plane instead.
    void renderWorld(int width, int height, float shift, bool stereo);
    // Places the camera for cameraMode (modes whose subject is missing fall
    // back to mode 0).
    void placeCamera();
    // Frames `point` from the player's plane moved by `offset`.
    void aimCameraAt(const Vector3& point, const Vector3& offset);
    // At viewPosition, turned by lookYaw, then by the plane's attitude.
    void placeHeadCamera();
    // A 16-pixel green box around `point` as projection x view shows it in
    // a width x height image; nothing when the point is off the image.
    void drawVRTargetBox(int width, int height, const Matrix& projection, const Matrix& view, const Vector3& point);
    // The small picture of the target for the cockpit's target page.
    void renderTargetPicture();
    // A crashed plane (its pilot still in it) starts the crash views.
    void checkCrash();
    // The 3D cockpit of modes 5, 7 and 11, by the cockpit's layout.
    void renderF16CockpitPanels();
    void renderF22CockpitPanels();

    // The wreck's and the parachute's camera offsets, moved on by each frame
    // of their views. By the game's design they are kept for the whole run
    // of the program, not per flight: a later flight's crash or ejection
    // starts its camera where the last one stopped.
    static inline float wreckOffsetA = 20.0f;  // kept for the whole run, by the game's design
    static inline float wreckOffsetB = 0.1f;   // kept for the whole run, by the game's design
    static inline float chuteOffsetC = 15.0f;  // kept for the whole run, by the game's design
    static inline float chuteOffsetD = -20.0f; // kept for the whole run, by the game's design

    // ---- Fighting, the radio menu and the autopilot jump (TKVantorCommands.cpp) ----
    // The fire key: the selected station fires at the current target (none
    // when a seeker that must lock cannot); nothing without a target.
    void fireCommand();
    // The weapon key once the weapons page shows: the next position of the
    // loaded stores (mirror pairs plus the gun), the HUD's sight following.
    void chooseWeapon();
    // A chaff (or flare) cartridge: the count goes down, the plane's decoy
    // timer runs 5 s, and the decoy is left in the air where the plane is.
    void releaseDecoy(bool flare);
    // Radio menu item n (1-8): first the contact, then what to tell it.
    void radioMenuItem(int n);
    // Skips the flight to the current nav point, or to the edge of the first
    // waiting scene's area on the way, with the wingmen beside the player,
    // and starts the sweep past the plane.
    void autopilotJump();
    // One frame of the sweep; at its end the planes turn to the jump's
    // heading and the flight goes on from the cockpit.
    void advanceJumpSweep();
    // Where the sweep's camera stands this frame (it looks at viewPosition).
    Vector3 jumpSweepEye() const;
    // Says on the standard output when the player has been credited with
    // a kill since the last frame.
    void reportKills();
    // The sight the HUD shows for a weapon id (-1: no weapon).
    static int hudModeOfWeapon(int weaponId);
    static constexpr int32_t kJumpStart = 400;
    static constexpr int32_t kJumpEnd = -999;
    static constexpr float kDecoyTime = 5.0f;
    // The decoys' objects, read once per flight and shared by every decoy.
    std::unique_ptr<HXEntity> chaffEntity;
    std::unique_ptr<HXEntity> flareEntity;
    bool decoysRead = false;
    // The player's kills already reported, and whether the fire key's
    // release was reported in this press.
    int32_t killsReported = 0;
    bool fireReported = false;

private:
    // Lets go of the mission and of everything that points into it.
    void dropMission();
    // The mission's explosions (the finished ones go) and the ejection seat
    // and pilot move one frame.
    void stepEffects();
    void placePlayer();
    void flyPlane(TKPlane& plane);
    void holdStick(TKPlane& plane);
    void numberKeys(TKPlane& plane);
    void padStick(TKPlane& plane);
    void switchPages(CockpitDisplay& display);
    void switchViews();
    void headLook();
    void playEffect(size_t effect, int32_t channel, int32_t loops);
    void startMusic();
    void finishFlight();
    // Camera placements of the modes.
    void placeCockpitEye(bool withLook);
    void turnByAttitude();
    void placeChaseCamera();
    bool placePadlockCamera();
    bool placeWeaponCamera();
    void placeSweepCamera();
    void placeWreckCamera();
    void placeSeatCamera();
    void placeParachuteCamera();
    bool placeDirectorCamera();
    void drawStereo();
    // What cameraMode puts over the world (step 7 of the world pass).
    void drawOverWorld(bool stereo);
    void drawActors();
    // Says once per item (entity, set, camera) that it cannot be drawn.
    void reportOnce(const void* item, const char* what);
    bool playerCrashed() const;
    bool playerEjected() const;
    // Adds the frame's flight time and says, once a minute, how the flight
    // stands: the console's record of a flight that went well or did not.
    void reportFlightTime();

    bool refused_ = false;
    float flightSeconds_ = 0.0f;
    int reportedMinutes_ = 0;
    bool stopping_ = false;
    std::unordered_set<const void*> reported_;
};
