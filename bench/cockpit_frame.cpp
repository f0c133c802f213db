// The 2D cockpit frame composed with every MFD page on, 32 contacts on the
// radar and the scopes, the dials, the lamps and a radio message, in the
// front view and the large-HUD view; and the 3D cockpit's panel surfaces
// filled and turned into RGBA texels, as its pass does every frame. CPU
// only: the frame's upload to the GL is the display's own cost.
#include <benchmark/benchmark.h>

#include "cockpit/CockpitDisplay.h"
#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "display/GlTexture.h"
#include "display/IndexedSurface.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/CockpitWriter.h"
#include "support/EjectArtWriter.h"
#include "support/FontWriter.h"
#include "support/HudWriter.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/PlaneRig.h"
#include "support/PlaqueWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/TreWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vftest;

// Sets how many contact parts and actors the constructor builds; with distance 1000 + 600·i, the
// farthest contact (i = 31) sits at 19,600 m.
constexpr int kContacts = 32;

// Holds everything one cockpit frame reads: the archive, the mounted data, the player's rig, the
// mission with its actors, the contacts' entities and parts, and the display. The cockpit is
// declared last, so it is destroyed first, before the mission and parts it points at.
struct CockpitBench {
    TreWriter tre;
    std::unique_ptr<MountedData> data;
    PlaneRig rig{AircraftSpec{}, Vector3(0.0f, 1000.0f, 0.0f)};
    std::unique_ptr<TKMission> mission;
    std::vector<std::unique_ptr<HXEntity>> entities;
    std::vector<std::unique_ptr<MissionPart>> parts;
    HXProf profile;
    std::unique_ptr<CockpitDisplay> cockpit;

    CockpitBench()
    {
        OutputCapture quiet;
        // Every file goes into the archive before MountedData is built from it below.
        tre.file(HXPalette::kGamePalettePath, PaletteWriter().palt(PaletteWriter::ramp6()).paltForm());
        tre.file(CockpitDisplay::kEjectPath, ejectfile::ejectPak({1, 1, 1, 1, 1, 1, 1, 1}, 1));
        tre.file(CockpitDisplay::kF16CockpitPath, ckptfile::instrumentCockpit());
        tre.file(CockpitDisplay::kHudPath,
                 hudfile::hudFile({{"LARG", hudfile::fullSet(1)}, {"SMAL", hudfile::fullSet(2)}}));
        tre.file(CockpitDisplay::kSmallHudFontPath, writeFontPak(60));
        tre.file(CockpitDisplay::kHudFontPath, writeFontPak(60));
        tre.file(HXCockpit::kPlaquesPath,
                 plaquefile::plaqueFile({plaquefile::fontBody({"WIDE"}, plaquefile::glyphPak(60))},
                                        {shapechunk::picture(4, 4, 60), shapechunk::picture(4, 4, 61),
                                         shapechunk::picture(320, 12, 62)}));
        data = std::make_unique<MountedData>(tre);
        // Runs after mounting, because the font paks it reads were written into the archive above.
        FontManager::instance()->loadFonts();
        mission = std::make_unique<TKMission>("NOWHERE.IFF");
        rig.entity->name = CockpitDisplay::kF16PlanePath;
        TKPlane& p = *rig.plane;
        p.position = Vector3(0.0f, 1000.0f, 0.0f);
        // The mission part keeps the same position as the plane.
        rig.part.position = p.position;
        p.lastYaw = 300;
        p.speedKnots = 420;
        // The player is added like any actor, then renamed and made the mission's player.
        TKMissionActors* player = add(&rig.part, mission->teamActors);
        player->name = "PLAYER";
        mission->player = player;
        // Contacts all round within 20 km: aircraft and ground objects,
        // hostile and friendly, some destroyed, all seen by the scopes.
        for (int i = 0; i < kContacts; ++i) {
            // With steps of 0.7 rad, contact i = 9 is at 6.3 rad, just past one full turn, so the
            // 32 contacts wind about three and a half times round the player while moving outward.
            const float angle = static_cast<float>(i) * 0.7f;
            const float distance = 1000.0f + static_cast<float>(i) * 600.0f;
            auto entity = std::make_unique<HXEntity>();
            // Every fourth contact (i = 3, 7, …, 31, eight in all) is a ground object, and the
            // rest are jets.
            entity->kind = i % 4 == 3 ? kEntityGround : kEntityJet;
            entity->signature = std::make_unique<SignatureBytes>();
            auto part = std::make_unique<MissionPart>();
            part->entity = entity.get();
            part->objectName = i % 3 ? "MIG29" : "ZSU-23";
            part->position = Vector3(std::cos(angle) * distance, 1000.0f, std::sin(angle) * distance);
            // Only i = 0, 5, …, 30 (seven contacts) join the player's team. Among all contacts, i
            // = 0, 7, 14, 21 and 28 are marked destroyed.
            TKMissionActors* actor = add(part.get(), i % 5 == 0 ? mission->teamActors : mission->otherActors);
            actor->destroyed = i % 7 == 0 ? 1 : 0;
            // All contacts share the bench's single profile.
            actor->profile = &profile;
            entities.push_back(std::move(entity));
            parts.push_back(std::move(part));
        }
        cockpit = std::make_unique<CockpitDisplay>();
        // The player plane is set before init(), and the mission only after it.
        cockpit->playerPlane = &p;
        cockpit->init();
        cockpit->mission = mission.get();
        // parts[1] is a live, hostile MIG29 jet at 1,600 m, so the target pages have something to
        // show.
        cockpit->designatedTarget = parts[1].get();
        cockpit->radarPageOn = cockpit->weaponsPageOn = cockpit->commPageOn = true;
        cockpit->damagePageOn = cockpit->targetCameraPageOn = true;
    }
    TKMissionActors* add(MissionPart* part, std::vector<TKMissionActors*>& list)
    {
        // The mission owns the actor, and the raw pointer is added both to the given side list and
        // to the mission's actor list. Names come from the count before the push, so the first
        // call gives ACTOR0 (the player, renamed afterward), and the contacts get ACTOR1 to
        // ACTOR32.
        TKMissionActors* a = mission->adoptActor(std::make_unique<TKMissionActors>());
        a->part = part;
        a->active = 1;
        a->name = "ACTOR" + std::to_string(mission->actors.size());
        list.push_back(a);
        mission->actors.push_back(a);
        return a;
    }
    void keepMessage()
    {
        // The message is added again only when the list is empty, so every frame has one to draw
        // even if the display drops it.
        if (mission->radioMessages.empty())
            mission->radioMessages.push_back(std::make_unique<RadioMessage>(RadioMessage{"Duke: fox two", nullptr}));
    }
};

void BM_CockpitFrame(benchmark::State& state)
{
    CockpitBench bench;
    // The argument is the view passed to composeFrame. The registration uses 0 and 4, the front
    // and large-HUD views.
    const int view = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bench.keepMessage();
        bench.cockpit->updateHud();
        bench.cockpit->composeFrame(view);
        benchmark::ClobberMemory();
    }
}

// The panel surfaces of the 3D cockpit, filled and converted to RGBA.
void BM_CockpitPanelSurfaces(benchmark::State& state)
{
    CockpitBench bench;
    CockpitDisplay& c = *bench.cockpit;
    // One 320×200×4 = 256,000-byte buffer is reused by every conversion in the loop.
    std::vector<uint8_t> texels(320 * 200 * 4);
    const auto convert = [&](const IndexedSurface& s) {
        const size_t n = static_cast<size_t>(s.width()) * static_cast<size_t>(s.height());
        convertIndexedToRgba(s.pixels(), n, c.palette, texels.data(), n, s.width(), s.height(), false);
    };
    for (auto _ : state) {
        bench.keepMessage();
        c.updateHud();
        // The HUD surface is rendered with view 4, then the view goes back to 0 for the panels
        // that follow.
        c.view = 4;
        c.renderHudSurface();
        c.view = 0;
        convert(*c.hudSurface);
        c.leftMfdSurface->fill(0);
        c.drawTargetView({0, 0}, c.leftMfdSurface.get());
        convert(*c.leftMfdSurface);
        c.rightMfdSurface->fill(0);
        c.drawRadarPage({0, 0}, 40000.0f, 0, c.rightMfdSurface.get());
        convert(*c.rightMfdSurface);
        c.scopeSurface->fill(0);
        c.drawRadarScope({0, 0}, c.scopeSurface.get());
        convert(*c.scopeSurface);
        // Unlike the other surfaces, the overlay is cleared to index 255.
        c.overlaySurface->fill(255);
        c.drawTargetMarker({0, 0}, c.overlaySurface.get());
        convert(*c.overlaySurface);
        c.altimeterSurface->fill(0);
        c.drawAltimeter({0, 0}, c.altimeterSurface.get());
        convert(*c.altimeterSurface);
        c.airspeedSurface->fill(0);
        c.drawAirspeedIndicator({0, 0}, c.airspeedSurface.get());
        convert(*c.airspeedSurface);
        c.messageSurface->fill(0);
        c.drawRadioMessage({0, 13}, c.messageSurface.get());
        convert(*c.messageSurface);
        benchmark::ClobberMemory();
    }
}

} // namespace

// The two runs compose the front view (0) and the large-HUD view (4).
BENCHMARK(BM_CockpitFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CockpitPanelSurfaces)->Unit(benchmark::kMicrosecond);
