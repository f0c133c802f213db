// The picture of a flight: the target picture, the crash check, the camera of
// each camera mode and the world pass, once on the desktop or once per eye on
// a headset.
#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "data/AngleHelpers.h"
#include "display/HXScreen.h"
#include "display/StereoEyeView.h"
#include "flight/EjectedPilotSimulatedObject.h"
#include "flight/EjectionSeatSimulatedObject.h"
#include "flight/Explosion.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/GeometryEmitter.h"
#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The target picture's camera: the target fills a 15-degree view.
constexpr float kTargetFrameDegrees = 7.5f;
// The target picture's camera keeps at least this far from the target.
constexpr float kTargetFrameNearest = 10.0f;
// Targets farther than this from the player are not framed; the picture looks along the nose
// instead.
constexpr float kTargetFrameReach = 20000.0f;
// The size used to frame a target whose model gives no bounding box.
constexpr float kTargetSizeWithoutBox = 30.0f;
// The chase camera: 60 behind, 10 degrees above the plane's course.
constexpr float kChaseDistance = 60.0f;
constexpr float kChaseRaiseDegrees = 10.0f;
// How far behind the newest weapon in flight the weapon camera sits.
constexpr float kWeaponCameraDistance = 60.0f;
// What the wreck and parachute offsets change by on each unpaused call of their cameras.
constexpr float kOffsetStep = 0.1f;
// The min comes before the step, so the wreck offsets settle at 100.1: min(100.1, 100) + 0.1.
constexpr float kWreckOffsetLimit = 100.0f;
// The parachute eye's offsets fall until they reach these limits and then stay there.
constexpr float kChuteRiseLimit = -25.0f;
constexpr float kChuteBackLimit = -160.0f;
// A camera farther than this from the world's origin is a broken record.
constexpr float kCameraReach = 1.0e7f;
// Half the side of the headset's target box in pixels: a 16-pixel square.
constexpr int kTargetBoxHalf = 8;

bool finite(const Vector3& v)
{
    // Rejects values that are NaN or infinite and any coordinate at or past kCameraReach.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) < kCameraReach &&
           std::fabs(v.y) < kCameraReach && std::fabs(v.z) < kCameraReach;
}

// Whether an object has any face to draw.
bool hasMesh(const HXEntity& entity)
{
    return !entity.triangles.empty() || !entity.quads.empty();
}

float distanceBetween(const Vector3& a, const Vector3& b)
{
    return (a - b).length();
}

} // namespace

void TKVantor::reportOnce(const void* item, const char* what)
{
    // reported_ keeps each item pointer, so each broken item prints one line per flight, however
    // many frames hit it.
    if (reported_.insert(item).second) std::fprintf(stderr, "Flight view: %s; it is not drawn\n", what);
}

// The target picture comes first because it moves the shared camera; checkCrash may change the
// camera mode before placeCamera reads it.
void TKVantor::renderFrame()
{
    if (!renderer || !renderer->initialised || !area || !camera || !mission) return;
    renderTargetPicture();
    checkCrash();
    placeCamera();
    if (screen && screen->viewCount() >= 2) {
        bool shouldRender = false;
        // Once the headset takes the frame, its views are always finished, even when it asks for
        // nothing to be drawn; otherwise the desktop pass runs.
        if (screen->beginStereoFrame(shouldRender)) {
            if (shouldRender) drawStereo();
            screen->finishStereoViews();
            return;
        }
    }
    renderWorld(renderer->viewportWidth, renderer->viewportHeight, stereoShift, false);
}

void TKVantor::drawStereo()
{
    // The headset's eyes are placed in the camera's frame: the camera's
    // orientation turned back into the world, at the camera's position.
    Matrix head;
    camera->orientation().toMatrix(head);
    // The transpose turns the camera's rotation back into the world; the translation then goes in
    // the last column, and the bottom row is set to 0, 0, 0, 1.
    head.transpose();
    head.e[12] = camera->position().x;
    head.e[13] = camera->position().y;
    head.e[14] = camera->position().z;
    head.e[3] = head.e[7] = head.e[11] = 0.0f;
    head.e[15] = 1.0f;
    // Each eye gets its own projection and view from the headset, with no stereo shift, and the
    // target box is drawn over that eye's world.
    for (int eye = 0; eye < screen->viewCount(); ++eye) {
        StereoEyeView view;
        if (!screen->beginEye(eye, head.e, 1.0f, kEyeNear, kEyeFar, view)) continue;
        Matrix projection;
        Matrix eyeView;
        std::copy(std::begin(view.projection), std::end(view.projection), projection.e);
        std::copy(std::begin(view.view), std::end(view.view), eyeView.e);
        camera->setOverrideMatrices(projection, eyeView);
        if (cockpit) cockpit->cockpit3d = true;
        renderWorld(view.width, view.height, 0.0f, true);
        if (cockpit && cockpit->designatedTarget)
            drawVRTargetBox(view.width, view.height, projection, eyeView, cockpit->designatedTarget->position);
    }
    // Cleared after the eyes so that later passes use the camera's own matrices.
    camera->clearOverrideMatrices();
}

void TKVantor::renderTargetPicture()
{
    // Only the cockpit's target page shows the picture.
    if (!cockpit || !cockpit->targetCameraPageOn || !playerPlane) return;
    const MissionPart* part = target ? target->part : nullptr;
    const Vector3 point = part ? part->position : Vector3();
    // With no target part this aims at the world origin; placeCamera later overwrites the shared
    // camera for the main view.
    aimCameraAt(point, Vector3());
    renderer->beginTargetView();
    renderer->verticalShift = 0.0f;
    renderer->applyCamera();
    renderer->drawLocalTerrain(*area);
    if (target && part) {
        if (target->plane)
            target->plane->render();
        else if (part->entity && hasMesh(*part->entity))
            renderer->drawEntityAt(part->entity, point, Vector3());
    }
    renderer->captureTargetView();
    // Puts back the shift of the main view and its camera matrices for the passes that follow.
    renderer->verticalShift = -stereoShift;
    renderer->applyCamera();
}

void TKVantor::checkCrash()
{
    if (!playerPlane || !playerPlane->crashed || playerPlane->ejected) return;
    // Only the first frame after a crash changes the mode; the crash sequence then moves it along
    // in drawOverWorld.
    if (cameraMode == kCrashView || cameraMode == kCrashTurnView || cameraMode == kWreckView) return;
    cameraMode = kCrashView;
    if (cockpit) cockpit->ejectFrame = 0;
    // After a crash no command acts but the end of the flight.
    std::printf("The aircraft crashed: Escape ends the flight\n");
}

void TKVantor::turnByAttitude()
{
    if (!playerPlane) return;
    // The plane's last attitude is kept in tenths of a degree; the camera turns by the negative of
    // each.
    camera->rotate(-tenthsToRadians(playerPlane->lastPitch), -tenthsToRadians(playerPlane->lastYaw),
                   -tenthsToRadians(playerPlane->lastRoll));
}

void TKVantor::placeHeadCamera()
{
    // The side views' look yaw counts to the left (90 is the left view, over
    // the left cockpit art), the opposite way of the camera's turn.
    camera->setPosition(viewPosition);
    camera->resetOrientation();
    camera->rotate(0.0f, -degToRad(static_cast<float>(lookYaw)), 0.0f);
    turnByAttitude();
}

// withLook first pitches by the look pitch, then yaws by the look yaw, before the plane's attitude
// is added.
void TKVantor::placeCockpitEye(bool withLook)
{
    camera->setPosition(viewPosition + Vector3(0.0f, static_cast<float>(eyeHeight), 0.0f));
    camera->resetOrientation();
    if (withLook) {
        camera->rotate(degToRad(static_cast<float>(-lookPitch)), 0.0f, 0.0f);
        camera->rotate(0.0f, degToRad(static_cast<float>(lookYaw)), 0.0f);
    }
    turnByAttitude();
}

void TKVantor::aimCameraAt(const Vector3& point, const Vector3& offset)
{
    if (!playerPlane) return;
    const Vector3 from = playerPlane->position + offset;
    const Vector3 d = point - from;
    const float length = d.length();
    Vector3 eye = from;
    Vector3 aim;
    if (length <= kTargetFrameReach) {
        float size = kTargetSizeWithoutBox;
        const MissionPart* part = target ? target->part : nullptr;
        if (part && part->entity) {
            const BoundingBox& box = part->entity->boundingBox();
            const Vector3 diagonal(box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ);
            if (diagonal.length() > 0.0f) size = diagonal.length();
        }
        // The distance at which the target's diagonal fills the 15-degree view, never under 10 and
        // never past the target. Example: a 30-unit target needs 30 / (2 * tan 7.5°) ≈ 114; at 50
        // away the eye stays with the plane.
        float r = std::max(size / (2.0f * std::tan(degToRad(kTargetFrameDegrees))), kTargetFrameNearest);
        r = std::min(r, length);
        // At zero length the eye stays at the plane.
        if (length > 0.0f) eye = point - d * (r / length);
        aim = Vector3(point.x, point.y + 10.0f, point.z);
    } else {
        Vector3 n = playerPlane->nose;
        const float nl = n.length();
        n = nl > 0.0f ? n * (1.0f / nl) : Vector3(0.0f, 0.0f, -1.0f);
        aim = from + n * 10.0f;
    }
    // The up vector of the plane's yaw, pitch and roll; all zero gives (0,1,0).
    const float a = tenthsToRadians(playerPlane->lastYaw);
    const float b = tenthsToRadians(playerPlane->lastPitch);
    const float c = tenthsToRadians(playerPlane->lastRoll);
    const Vector3 up(std::sin(a) * std::sin(b) * std::cos(c) - std::cos(a) * std::sin(c), std::cos(b) * std::cos(c),
                     std::cos(a) * std::sin(b) * std::cos(c) + std::sin(a) * std::sin(c));
    camera->setPosition(eye);
    camera->lookAt(aim, up);
}

void TKVantor::placeChaseCamera()
{
    const float y = tenthsToRadians(playerPlane->lastYaw);
    // The course's pitch less 10 degrees. Example: yaw and pitch 0 give q = -10°, so the eye sits
    // at about (0, 10.4, 59.1) from the plane.
    const float q = tenthsToRadians(playerPlane->lastPitch) - degToRad(kChaseRaiseDegrees);
    const Vector3& p = playerPlane->position;
    camera->setPosition(p + Vector3(std::cos(q) * std::sin(y), -std::sin(q), std::cos(q) * std::cos(y)) *
                                kChaseDistance);
    camera->lookAt(p, Vector3(0.0f, 1.0f, 0.0f));
}

bool TKVantor::placePadlockCamera()
{
    if (!target || !target->part) return false;
    camera->setPosition(viewPosition);
    const Matrix& m = playerPlane->orientation;
    // The orientation's second row serves as up, so the view keeps the plane's roll.
    camera->lookAt(target->part->position, Vector3(m.e[4], m.e[5], m.e[6]));
    return true;
}

bool TKVantor::placeWeaponCamera()
{
    if (playerPlane->weaponsInFlight.empty()) return false;
    // The newest weapon is followed.
    const TKSimulatedObject& weapon = *playerPlane->weaponsInFlight.back();
    // Behind the weapon along its course, so that the view follows it.
    const float h = weapon.heading + std::numbers::pi_v<float> / 2.0f;
    const float p = weapon.pitch;
    const Vector3 behind(-std::sin(h) * std::cos(p), -std::sin(p), -std::cos(h) * std::cos(p));
    camera->setPosition(weapon.position + behind * kWeaponCameraDistance);
    camera->lookAt(weapon.position, Vector3(0.0f, 1.0f, 0.0f));
    return true;
}

void TKVantor::placeSweepCamera()
{
    // Ahead of the plane, past its side, to behind it; the jump's own step
    // moves the countdown (once a frame, drawn or not) and ends the sweep.
    camera->setPosition(jumpSweepEye());
    camera->lookAt(viewPosition, Vector3(0.0f, 1.0f, 0.0f));
}

void TKVantor::placeWreckCamera()
{
    if (!paused) {
        // The offsets grow by one step a call to about 100, moving the eye out from the wreck, and
        // stop while paused.
        wreckOffsetA = std::min(wreckOffsetA, kWreckOffsetLimit) + kOffsetStep;
        wreckOffsetB = std::min(wreckOffsetB, kWreckOffsetLimit) + kOffsetStep;
    }
    aimCameraAt(playerPlane->integrationPosition, Vector3(wreckOffsetB, 20.0f, wreckOffsetA));
}

// The first call creates the seat; once it starts to fall, the pilot is created, followed from
// then on, and the mode moves to the parachute view.
void TKVantor::placeSeatCamera()
{
    if (!ejectObject) {
        auto seat = std::make_unique<EjectionSeatSimulatedObject>();
        seat->position = playerPlane->integrationPosition;
        seat->previousPosition = seat->position;
        seat->mission = mission.get();
        ejectObject = seat.get();
        ejectObjects.push_back(std::move(seat));
    }
    TKSimulatedObject* seat = ejectObjects.front().get();
    // The check on ejectObject lets the pilot be created only once; front() is taken as the seat.
    if (ejectObject == seat && seat->velocity.y < 0.0f) {
        auto pilot = std::make_unique<EjectedPilotSimulatedObject>();
        pilot->position = seat->position;
        pilot->previousPosition = seat->position;
        pilot->mission = mission.get();
        ejectObject = pilot.get();
        ejectObjects.push_back(std::move(pilot));
        cameraMode = kParachuteView;
    }
    camera->setPosition(ejectObject->position + Vector3(0.0f, 15.0f, -20.0f));
    camera->lookAt(seat->position, Vector3(0.0f, 1.0f, 0.0f));
}

void TKVantor::placeParachuteCamera()
{
    // With nothing ejected the view falls back to the cockpit eye without the look angles.
    if (!ejectObject) {
        placeCockpitEye(false);
        return;
    }
    const Vector3 o = ejectObject->position;
    // chuteOffsetD is taken off z, so as it falls toward -160 the eye moves along +z away from the
    // pilot, and it rises up to 25 below.
    camera->setPosition(Vector3(o.x, o.y + chuteOffsetC, o.z - chuteOffsetD));
    camera->lookAt(o, Vector3(0.0f, 1.0f, 0.0f));
    if (!paused) {
        chuteOffsetC = std::max(chuteOffsetC - kOffsetStep, kChuteRiseLimit);
        chuteOffsetD = std::max(chuteOffsetD - kOffsetStep, kChuteBackLimit);
    }
}

bool TKVantor::placeDirectorCamera()
{
    TKCameraDirector* director = mission->cameraDirector.get();
    if (!director) return false;
    const Vector3 eye = director->eyePosition();
    const Vector3 aim = director->aimPoint();
    const Vector3 up = director->upVector();
    // A bad place from the director is reported once and leaves the camera to the fallback in
    // placeCamera.
    if (!finite(eye) || !finite(aim) || !finite(up)) {
        reportOnce(director, "the camera's place or aim is out of the world");
        return false;
    }
    camera->setPosition(eye);
    camera->lookAt(aim, up);
    return true;
}

void TKVantor::placeCamera()
{
    // With no player plane the camera waits level at the view position.
    if (!playerPlane) {
        camera->setPosition(viewPosition);
        camera->resetOrientation();
        camera->updateViewMatrix();
        return;
    }
    bool placed = true;
    switch (cameraMode) {
    // Mode 0 is the cockpit view, drawn by the fallback below.
    case 0: placed = false; break;
    case kChaseView: placeChaseCamera(); break;
    case 2:
    case 3:
    case 4: placeHeadCamera(); break;
    case kTargetView:
        if (target && target->part)
            aimCameraAt(target->part->position, Vector3());
        else
            cameraMode = 0, placed = false;
        break;
    case kPadlockView:
        if (!placePadlockCamera()) cameraMode = 0, placed = false;
        break;
    case kWeaponView:
        if (!placeWeaponCamera()) cameraMode = 0, placed = false;
        break;
    case kJumpSweepView: placeSweepCamera(); break;
    case kCrashView:
        // The crash view looks back at 180, then the turn view forward.
        lookYaw = 180;
        placeHeadCamera();
        break;
    case kCrashTurnView:
        lookYaw = 0;
        placeHeadCamera();
        break;
    case kWreckView: placeWreckCamera(); break;
    case kEjectView:
        // The eject view looks 45 degrees down, and the look pitch is set to match.
        lookPitch = -45;
        lookYaw = 0;
        camera->setPosition(viewPosition);
        camera->resetOrientation();
        camera->rotate(degToRad(45.0f), 0.0f, 0.0f);
        turnByAttitude();
        break;
    case kSeatView: placeSeatCamera(); break;
    case kParachuteView: placeParachuteCamera(); break;
    case kDirectorView: placed = placeDirectorCamera(); break;
    default: placeCockpitEye(true); break;  // 5, 11 and above 18
    }
    // The fallback: the view position turned by the plane's attitude alone.
    if (!placed) {
        camera->setPosition(viewPosition);
        camera->resetOrientation();
        turnByAttitude();
    }
    // The last guard covers every mode, the fallback included.
    if (!finite(camera->position())) {
        reportOnce(camera, "the camera left the world");
        camera->setPosition(viewPosition);
        camera->resetOrientation();
    }
    camera->updateViewMatrix();
}

void TKVantor::drawActors()
{
    const Vector3 here = playerPlane ? playerPlane->position : viewPosition;
    for (TKMissionActors* actor : mission->actors) {
        if (!actor || actor->isPlayer()) continue;
        // Destroyed actors are still drawn, as their wrecks.
        if (!actor->active && !actor->destroyed) continue;
        if (TKPlane* plane = actor->plane) {
            // Actors farther than kDrawDistance from the player, or from the view with no player,
            // are skipped.
            if (plane == playerPlane || distanceBetween(plane->position, here) > kDrawDistance) continue;
            const HXEntity* entity = plane->missionPart ? plane->missionPart->entity : nullptr;
            if (!entity || !hasMesh(*entity)) {
                reportOnce(entity ? static_cast<const void*>(entity) : plane, "an aircraft has no model");
                continue;
            }
            plane->render();
            continue;
        }
        const MissionPart* part = actor->part;
        if (!part || !part->entity || distanceBetween(part->position, here) > kDrawDistance) continue;
        if (!hasMesh(*part->entity)) {
            reportOnce(part->entity, "an object has no model");
            continue;
        }
        // The heading is turned to the renderer's frame. Example: a heading of 90 gives 360.
        const Vector3 angles(450.0f - static_cast<float>(part->heading), static_cast<float>(part->pitch),
                             -static_cast<float>(part->roll));
        renderer->drawEntityPlaced(part->entity, renderer->objectDetail, part->position, angles);
        // Only actors without a plane have their weapons drawn here.
        for (const auto& weapon : actor->weaponsInFlight)
            if (weapon && weapon->active) weapon->render();
    }
}

void TKVantor::renderWorld(int width, int height, float shift, bool stereo)
{
    // The order is terrain, actors, effects, debug points, weapons and ejection objects, and the
    // cockpit over everything last.
    renderer->setupView(width, height, shift);
    renderer->drawWorld(*area, worldDetail);
    drawActors();

    // Explosions and the ejection objects move in the frame (stepEffects),
    // once per frame; every pass draws them.
    for (const auto& explosion : mission->explosions)
        if (explosion) explosion->draw();

    // Debug points: green 10 ahead of the camera, cyan at the cockpit's predicted impact.
    const Vector3 ahead = camera->position() + camera->forward() * 10.0f;
    renderer->drawDebugPoint(ahead, RgbColour{0.0f, 1.0f, 0.0f}, Vector3(), Vector3());
    if (cockpit) renderer->drawDebugPoint(cockpit->predictedImpact, RgbColour{0.0f, 1.0f, 1.0f}, Vector3(), Vector3());

    if (playerPlane) playerPlane->renderWeaponsInFlight();
    for (const auto& object : ejectObjects)
        if (object && object->active) object->render();
    drawOverWorld(stereo);
    renderer->endWorldFrame();
}

void TKVantor::drawOverWorld(bool stereo)
{
    const auto drawPlayerPlane = [this] {
        if (playerPlane) playerPlane->render();
    };
    switch (cameraMode) {
    case 0:
    case 2:
    case 3:
    case 4:
        // On a headset, or with no cockpit, the plane's own model stands in for the flat cockpit
        // art.
        if (stereo || !cockpit) {
            drawPlayerPlane();
        } else {
            // Maps modes 0, 2, 3 and 4 to cockpit views 0, 1, 2 and 3; mode 0 with the large HUD
            // uses view 4.
            static constexpr int kViews[] = {0, 0, 1, 2, 3};
            cockpit->render(cameraMode == 0 && largeHudView ? 4 : kViews[cameraMode]);
        }
        break;
    case kCockpit3dView:
    case kPadlockView:
    case kHeadLookView:
        if (cockpit && cockpit->f16Layout)
            renderF16CockpitPanels();
        else
            renderF22CockpitPanels();
        break;
    case kCrashView:
        if (stereo || !cockpit) {
            drawPlayerPlane();
        } else if (cockpit->drawEjectSequence1()) {
            cameraMode = kCrashTurnView;
            cockpit->ejectFrame = 0;
        }
        break;
    case kCrashTurnView:
        if (stereo || !cockpit)
            drawPlayerPlane();
        else if (cockpit->drawEjectSequence2())
            cameraMode = kWreckView;
        break;
    case kEjectView:
        if (stereo || !cockpit)
            drawPlayerPlane();
        else if (cockpit->drawEjectSequence3())
            cameraMode = kSeatView;
        break;
    default:
        // Other modes up to kDirectorView show the plane from outside.
        if (cameraMode <= kDirectorView) drawPlayerPlane();
        break;
    }
}

void TKVantor::drawVRTargetBox(int width, int height, const Matrix& projection, const Matrix& view,
                               const Vector3& point)
{
    Matrix m = projection;
    m.multiply(view);
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    float c[4] = {};
    m.transformVec4(c, in);
    // A point behind the eye has w at or below zero; NaN fails the test too.
    if (!(c[3] > 0.0f)) return;
    const float x = c[0] / c[3], y = c[1] / c[3], z = c[2] / c[3];
    const auto inside = [](float v) { return v >= -1.0f && v <= 1.0f; };
    if (!inside(x) || !inside(y) || !inside(z)) return;
    // Clip coordinates to pixels with y flipped. Example: width 1000 and x 0.2 give 600.
    const float sx = static_cast<float>(static_cast<int>((x * 0.5f + 0.5f) * static_cast<float>(width)));
    const float sy = static_cast<float>(static_cast<int>((0.5f - y * 0.5f) * static_cast<float>(height)));

    GeometryEmitter& gl = renderer->emitter();
    const Matrix keptProjection = gl.projection();
    const Matrix keptModelview = gl.modelview();
    Matrix ortho;
    // Pixels map straight to clip space with y down; max keeps a zero size from dividing by zero.
    ortho.e[0] = 2.0f / static_cast<float>(std::max(width, 1));
    ortho.e[5] = -2.0f / static_cast<float>(std::max(height, 1));
    ortho.e[10] = -1.0f;
    ortho.e[12] = -1.0f;
    ortho.e[13] = 1.0f;
    gl.loadProjection(ortho);
    gl.loadModelview(Matrix());
    // The box draws over the world; the depth test and both matrices are restored after it.
    gl.disable(Capability::DepthTest);
    const float h = static_cast<float>(kTargetBoxHalf);
    const float corners[4][2] = {{sx - h, sy - h}, {sx + h, sy - h}, {sx + h, sy + h}, {sx - h, sy + h}};
    gl.begin(Primitive::Lines);
    gl.color(0.0f, 1.0f, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) {
        gl.vertex(corners[i][0], corners[i][1], 0.0f);
        gl.vertex(corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 0.0f);
    }
    gl.end();
    gl.enable(Capability::DepthTest);
    gl.loadProjection(keptProjection);
    gl.loadModelview(keptModelview);
}
