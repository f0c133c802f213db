#pragma once
#include "data/Vector3.h"
#include "formats/WeaponId.h"
#include "render/Camera.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AssetManager;
class FontManager;
class HXCockpit;
class HXEntity;
class HXHud;
class HXMixer;
class IndexedSurface;
class MouseCursor;
class PalettedDisplay;
class RLEShape;
class ShapeFont;
class ShapeSet;
class TKMission;
class TKMissionActors;
class TKPlane;
struct HudElement;
struct HudLadder;
struct HudLayoutSet;
struct HudTextField;
struct LoadedHardpoint;
struct MissionPart;

// A pixel position on a cockpit surface, x right and y down.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Everything the pilot sees of the cockpit while flying: the 2D art of the
// five cockpit views, the head-up display and the MFD slots, drawn in 8-bit
// palette indices into the 320x200 display (laid over the 3D view, colour 255
// showing the world through) or into the small surfaces the 3D cockpit maps
// onto its panels. The in-flight activity makes one per flight, sets the
// player's plane, calls init, then hands it the mission and its nav-point
// number; every frame it calls updateHud and then draws it by camera mode.
//
// Every drawing operation takes an optional target surface; without one it
// draws into the display's own surface.
class CockpitDisplay {
public:
    CockpitDisplay();
    ~CockpitDisplay();
    CockpitDisplay(const CockpitDisplay&) = delete;
    CockpitDisplay& operator=(const CockpitDisplay&) = delete;

    // Reads the palette, the ejection art, the cockpit of the player's plane
    // and the HUD layouts, and makes the drawing surfaces.
    void init();
    // The flight values, HUD texts, shown target and HUD camera of this frame.
    void updateHud();
    // The 2D cockpit of a view (0 front, 1 left, 2 right, 3 back, 4 front with
    // the large HUD) over the 3D view: composeFrame, then the display drawn.
    void render(int view);
    // The three ejection animations from the bytes of the ejection art
    // archive (none: three empty sets).
    void readEjectArt(const uint8_t* data, size_t size);
    // The CPU half of render: the frame composed on the display's surface.
    void composeFrame(int view);
    // The HUD on hudSurface, for the 3D cockpit's panel.
    void renderHudSurface();
    // The empty MFD page with its top-left corner at `position`.
    void drawMfdFrame(ScreenPoint position, IndexedSurface* surface = nullptr);

    // ---- Head-up display ----
    void drawHud(ScreenPoint centre, IndexedSurface* surface = nullptr);
    void drawHudInstruments(ScreenPoint centre, IndexedSurface* surface, const HudLayoutSet& layout,
                            const ShapeFont* font);
    void drawHudText(ScreenPoint centre, const HudTextField& field, const std::string& tag,
                     IndexedSurface* surface, const ShapeFont* font);
    void drawAltitudeTape(ScreenPoint centre, IndexedSurface* surface, const HudElement& tape,
                          const ShapeFont* font);
    void drawSpeedTape(ScreenPoint centre, IndexedSurface* surface, const HudElement& tape,
                       const ShapeFont* font);
    void drawHeadingTape(ScreenPoint centre, IndexedSurface* surface, const HudElement& tape,
                         const ShapeFont* font);
    void drawPitchLadder(ScreenPoint centre, IndexedSurface* surface, const HudLadder& ladder,
                         const ShapeFont* font);
    // ---- Weapon sights ----
    void drawDogfightGunSight(IndexedSurface* surface, const HudElement& lcos, ScreenPoint topLeft,
                              ScreenPoint bottomRight, ScreenPoint screenCentre);
    void drawStrafeSight(IndexedSurface* surface, const HudElement& strf, ScreenPoint topLeft,
                         ScreenPoint bottomRight, ScreenPoint screenCentre);
    void drawMissileSight(ScreenPoint centre, IndexedSurface* surface, const HudLayoutSet& layout,
                          ScreenPoint topLeft, ScreenPoint bottomRight, ScreenPoint screenCentre);
    void drawCcipSight(IndexedSurface* surface, ScreenPoint topLeft, ScreenPoint bottomRight,
                       ScreenPoint screenCentre);
    // The 3D cockpit's target designator on the overlay surface.
    void drawTargetMarker(ScreenPoint origin, IndexedSurface* surface);
    // The LCOS shape of the gun sight's range mark for a key (thousands of
    // feet, plus 20 for the second order of the art); -1 for no mark.
    static int rangeMarkShape(int key);
    // Where the wandering seeker symbol is (its top-left corner).
    float seekerX() const { return seeker_.x; }
    float seekerY() const { return seeker_.y; }
    // The sights fly their projectile at most this many seconds ahead: a
    // target farther than that is far beyond any gun's reach.
    static constexpr float kLongestSightFlight = 10.0f;

    // The ground-target cross of the IR mode.
    void drawIrMarker(IndexedSurface* surface, const HudLayoutSet& layout, ScreenPoint topLeft,
                      ScreenPoint bottomRight, ScreenPoint screenCentre);
    // The HUD pixel of a world point: through the aircraft's own axes onto
    // hudSurface in the 3D cockpit, through hudCamera onto the 320x200 frame
    // otherwise. False when the point cannot be shown.
    bool projectToHud(const Vector3& point, int& x, int& y) const;

    // The HUD layout and font of a view: SMAL and shudFont for view 0, LARG
    // and hudFont for view 4; no layout for the other views.
    const HudLayoutSet* layoutForView(int view) const;
    const ShapeFont* fontForView(int view) const;
    // The radar page's range in metres for a range step (0 for a step
    // outside 1..4).
    static int radarRangeMetres(int step);
    // The radar mode the selected weapon asks for (radarMode when it asks
    // for none, or when the mode is SINGLE).
    int radarModeForWeapon(int weaponId) const;
    // Where each enabled MFD page goes this frame: the first page in order
    // (radar, weapons, comm, damage, target camera) to the right slot, every
    // later one to the left slot. Returns the number of pages.
    enum class MfdPage { Radar, Weapons, Comm, Damage, TargetCamera };
    struct MfdPlacement {
        MfdPage page;
        ScreenPoint position;
    };
    int placeMfdPages(MfdPlacement (&placements)[5]) const;

    // The gun-flash frame counter.
    int gunFlashCounter() const { return gunFlash_.frame; }

    // ---- Radar ----
    // The radar page of the 3D cockpit by mode: 0 air, 1 ground, 2 single
    // target; any other mode draws nothing.
    void drawRadarPage(ScreenPoint position, float range, int mode, IndexedSurface* surface = nullptr);
    // The air (air set) or ground page: its background, header and every
    // contact within `range` metres, heading up, 60 pixels for the range.
    void drawAirGroundRadar(ScreenPoint position, float range, const char* name, bool air,
                            IndexedSurface* surface = nullptr);
    // The page of the shown target alone, with its altitude, heading and speed.
    void drawSingleTargetRadar(ScreenPoint position, float range, const char* name, IndexedSurface* surface = nullptr);
    void plotRadarContact(const TKMissionActors& actor, ScreenPoint position, float range, float angle, bool air,
                          bool friendly, IndexedSurface& surface);
    void plotSingleTargetContact(const TKMissionActors& actor, ScreenPoint position, float range, float angle,
                                 IndexedSurface& surface);
    // The round scopes of the panel: the front view's and the small one of
    // the large-HUD view and the 3D cockpit.
    void drawFrontRadarScope(ScreenPoint position, IndexedSurface* surface = nullptr);
    void drawRadarScope(ScreenPoint position, IndexedSurface* surface = nullptr);
    // One scope contact; `smallTable` picks the small scope's symbols.
    void drawContactSymbol(const TKMissionActors& actor, IndexedSurface& surface, float angle, ScreenPoint position,
                           ScreenPoint size, bool smallTable, int radius);
    // The scope symbol of a model name (29 for a name neither table holds).
    static int contactSymbol(const std::string& modelName, bool smallTable);
    // The range label the radar page prints for a range step.
    static const char* radarRangeLabel(int step);
    // Where a contact lands on the radar page: rotated by -angle about the
    // player, `range` metres to 60 pixels, around the page centre. False
    // when it lies at the range or beyond.
    bool radarPagePoint(const Vector3& at, ScreenPoint centre, float range, float angle, int& x, int& y) const;

    // ---- MFD pages ----
    void drawWeaponsPage(ScreenPoint position, IndexedSurface* surface = nullptr);
    void drawDamagePage(ScreenPoint position, IndexedSurface* surface = nullptr);
    // Level 0 lists the contacts to call, a positive level the phrases for
    // commTarget.
    void drawCommPage(ScreenPoint position, int level, IndexedSurface* surface = nullptr);
    // The target view's picture in the cockpit's colours.
    void drawTargetView(ScreenPoint position, IndexedSurface* surface = nullptr);
    // 0 forgets the contact; n chooses the n-th of the comm page's list.
    void selectCommTarget(int n);
    // The team mates the comm page lists, in order.
    std::vector<TKMissionActors*> commContacts() const;
    // The weapons page's store shape of a weapon id (unselected).
    static int storeShape(int weaponId);
    // The target view's RGBA picture (107x75 texels, 4 bytes each) turned
    // into cockpit colours, rotated by half a turn, `columns` x `rows`.
    void convertTargetPicture(const uint8_t* rgba, int columns, int rows, uint8_t* out);
    static constexpr int kTargetViewWidth = 107;
    static constexpr int kTargetViewHeight = 75;

    // ---- Panel instruments, radio box, ejection ----
    void drawAltimeter(ScreenPoint position, IndexedSurface* surface = nullptr);
    void drawAirspeedIndicator(ScreenPoint position, IndexedSurface* surface = nullptr);
    void drawWarningLight(IndexedSurface* surface = nullptr);
    // The oldest queued radio message (voiced when it first shows); false
    // when none is queued. `position` is the box's bottom-left corner.
    bool drawRadioMessage(ScreenPoint position, IndexedSurface* surface = nullptr);
    // One frame of an ejection animation on the display; true once it has
    // run out.
    bool drawEjectSequence1();
    bool drawEjectSequence2();
    bool drawEjectSequence3();
    bool advanceEjectFrame(const ShapeSet* set);
    // Frames a radio message stays up.
    static constexpr int kMessageFrames = 400;
    // The lamps' blink and the ejection art's tick. By the game's design
    // both are the program's, not a cockpit's: one each for the whole run,
    // never reset, so a later flight's lamps and ejection art go on from
    // where the last flight left them.
    static inline int lampBlinkCounter = 0;  // the whole run's, by the game's design; never reset
    static inline int ejectTick = 0;         // the whole run's, by the game's design; runs on across flights

    static constexpr int kHudWidth = 150;
    static constexpr int kHudHeight = 128;
    static constexpr int kMfdWidth = 115;
    static constexpr int kMfdHeight = 95;
    static constexpr uint8_t kHudColour = 223;
    static constexpr uint8_t kMfdBackground = 2;
    static constexpr int kGunWeaponId = WeaponId::kGun;

    static constexpr const char* kEjectPath = "..\\..\\DATA\\OBJECTS\\EJECT.PAK";
    static constexpr const char* kHudPath = "..\\..\\DATA\\OBJECTS\\HUD.IFF";
    static constexpr const char* kObjectsPath = "..\\..\\DATA\\OBJECTS\\";
    static constexpr const char* kF16PlanePath = "..\\..\\DATA\\OBJECTS\\F-16DES.IFF";
    static constexpr const char* kF22PlanePath = "..\\..\\DATA\\OBJECTS\\F-22.IFF";
    static constexpr const char* kF22BPlanePath = "..\\..\\DATA\\OBJECTS\\F-22B.IFF";
    static constexpr const char* kF16CockpitPath = "..\\..\\DATA\\OBJECTS\\F16-CKPT.IFF";
    static constexpr const char* kF22CockpitPath = "..\\..\\DATA\\OBJECTS\\F22-CKPT.IFF";
    static constexpr const char* kSmallHudFontPath = "..\\..\\DATA\\FONTS\\SHUDFONT.SHP";
    static constexpr const char* kHudFontPath = "..\\..\\DATA\\FONTS\\HUDFONT.SHP";

    // ---- Services ----
    AssetManager* assets = nullptr;
    FontManager* fonts = nullptr;
    HXMixer* mixer = nullptr;
    PalettedDisplay* display = nullptr;
    MouseCursor* cursor = nullptr;
    ShapeFont* shudFont = nullptr;
    ShapeFont* hudFont = nullptr;

    // ---- State ----
    int messageTimer = 0;
    // Target-camera colours: 15-bit colour key (5 bits each of r, g, b) to
    // palette index, built on the first target-camera page.
    std::vector<uint8_t> targetViewColourMap;
    std::unordered_map<std::string, std::string> hudTexts;
    bool targetViewColourMapDirty = true;
    int shownWeaponId = -1;
    Camera hudCamera;
    MissionPart* shownTarget = nullptr;
    TKMissionActors* shownTargetActor = nullptr;
    uint8_t palette[256 * 4] = {};
    std::unique_ptr<HXCockpit> cockpit;
    std::unique_ptr<HXHud> hud;
    std::unique_ptr<IndexedSurface> hudSurface;
    std::unique_ptr<IndexedSurface> leftMfdSurface;
    std::unique_ptr<IndexedSurface> rightMfdSurface;
    std::unique_ptr<IndexedSurface> scopeSurface;
    std::unique_ptr<IndexedSurface> overlaySurface;
    std::unique_ptr<IndexedSurface> altimeterSurface;
    std::unique_ptr<IndexedSurface> airspeedSurface;
    std::unique_ptr<IndexedSurface> messageSurface;
    std::unique_ptr<IndexedSurface> debugSurface;
    float pitch = 0.0f;
    float roll = 0.0f;
    float yaw = 0.0f;
    float speed = 0.0f;     // knots
    float mach = 0.0f;
    float altitude = 0.0f;  // metres
    float heading = 0.0f;   // degrees, 360 - yaw
    float gForce = 0.0f;
    bool gearDown = false;
    bool flapsOut = false;
    bool airBrakeOut = false;
    bool cursorVisible = false;
    bool radarPageOn = false;
    bool weaponsPageOn = false;
    bool damagePageOn = false;
    bool commPageOn = false;
    bool targetCameraPageOn = false;
    bool targetInRange = false;
    int radarMode = 0;  // 0 AIR, 1 GROUND, 2 SINGLE
    int radarRangeStep = 1;
    int commStep = 0;
    TKMissionActors* commTarget = nullptr;
    float waypointBearing = 0.0f;
    MissionPart* designatedTarget = nullptr;
    MissionPart* playerPart = nullptr;
    Camera* sceneCamera = nullptr;
    int view = 0;
    float waypointX = 0.0f;
    float waypointZ = 0.0f;
    TKPlane* playerPlane = nullptr;
    TKMission* mission = nullptr;
    uint8_t* navPointIndex = nullptr;
    int hudMode = 0;
    bool debugOverlay = false;
    bool cockpit3d = false;
    bool f16Layout = true;
    bool gunFiring = false;
    std::unique_ptr<ShapeSet> ejectArt1;
    std::unique_ptr<ShapeSet> ejectArt2;
    std::unique_ptr<ShapeSet> ejectArt3;
    Vector3 predictedImpact;
    int ejectFrame = 0;

private:
    IndexedSurface& target(IndexedSurface* surface);
    void drawScope(IndexedSurface& s, RLEShape& art, ScreenPoint p, bool zoomed);
    // The player plane's selected hardpoint; null when there is none.
    const LoadedHardpoint* selectedHardpoint() const;
    void loadPalette();
    void loadEjectArt();
    std::string chooseCockpitFile();
    void loadCockpit(const std::string& path);
    void updateNavPoint();
    void updateShownTarget();
    void updateWeapon();
    void updateTexts(float radarAltitudeFeet);
    void updateHudCamera();
    void drawGunFlash(int view);
    // The HUD of a view drawn on hudSurface and copied onto the display.
    void composeHud(int view);
    // A HUD point from projectToHud in the surface's own pixels; false when
    // the point does not project.
    bool hudPoint(const Vector3& point, ScreenPoint topLeft, ScreenPoint bottomRight, ScreenPoint screenCentre,
                  int& x, int& y) const;
    // A sight's projectile flown from the plane for `steps` steps with the
    // plane's own turn added (the gun and strafe sights).
    Vector3 flySightRound(HXEntity* weapon, float speed, int steps, float* speedAfterFirst);

    std::vector<uint8_t> ejectListBytes_;
    // The target view's pixels read back, kept between frames.
    std::vector<uint8_t> targetViewPixels_;
    std::vector<uint8_t> targetPicture_;
    // The 2D frame's dials, lamps, scopes, pages and radio box.
    void composeInstruments(int view);
    void drawMfdPage(MfdPage page, ScreenPoint position);
    bool drawEjectSequence(const RLEShape* background, const ShapeSet* set);
    // The gun flash's frame and the time gathered toward the next one.
    struct GunFlash {
        int frame = 0;
        float time = 0.0f;
    };
    GunFlash gunFlash_;
    // The seeker symbol wanders while nothing is locked; it starts on the
    // HUD centre at its first use.
    struct SeekerWander {
        bool placed = false;
        float x = 0.0f;
        float y = 0.0f;
        float stepX = 0.5f;
        float stepY = 0.1f;
    };
    SeekerWander seeker_;
};
