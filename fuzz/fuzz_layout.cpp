// The 2D layout files come from game data: the HUD, cockpit, plaque,
// navigation map and smoke set readers must read any bytes inside their
// chunks, and every shape they give must draw from bytes that are still
// there. The first byte picks the reader, the rest is the file.
#include "data/AssetManager.h"
#include "data/LZBuffer.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "formats/HXCockpit.h"
#include "formats/HXHud.h"
#include "formats/HXNavMap.h"
#include "formats/HXPlaque.h"
#include "formats/HXSmokeSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

void draw(RLEShape* shape)
{
    static std::vector<uint8_t> frame(320 * 200);
    if (!shape) return;
    shape->x = 0;
    shape->y = 0;
    shape->targetWidth = 320;
    shape->targetHeight = 200;
    shape->Expand(frame.data());
}

void draw(const ShapeSet& set)
{
    for (RLEShape* shape : set.shapes) draw(shape);
}

void draw(const ShapeFont* font)
{
    if (font)
        for (RLEShape* glyph : font->glyphs) draw(glyph);
}

void draw(const HudLayoutSet* set)
{
    if (!set) return;
    for (const HudElement* element : {set->aspd.get(), set->alti.get(), set->head.get(), set->coll.get(),
                                      set->stal.get(), set->fuel.get(), set->lcos.get(), set->targ.get(),
                                      set->misd.get(), set->cros.get(), set->ccip.get(), set->ccrp.get(),
                                      set->strf.get()}) {
        if (!element) continue;
        draw(element->shape.get());
        draw(element->shape2.get());
        if (element->shapeSet) draw(*element->shapeSet);
    }
    if (set->ladd) draw(set->ladd->vectorElement.shape.get());
}

void readHud(const uint8_t* data, size_t size)
{
    HXHud hud;
    hud.parse(data, size);
    draw(hud.largeSet.get());
    draw(hud.smallSet.get());
}

void readCockpit(const uint8_t* data, size_t size)
{
    HXCockpit cockpit;
    cockpit.parse(data, size);
    draw(&cockpit.vtmpShape);
    for (const ShapeSet* set : {&cockpit.ejectionArt, &cockpit.gunArt, &cockpit.hudArt, &cockpit.art}) draw(*set);
    CockpitMonitor& monitor = cockpit.monitor;
    draw(&monitor.shape);
    draw(&monitor.damageShape);
    for (const CockpitPanel& page : monitor.pages) draw(page.shapes);
    CockpitInstruments& inst = monitor.instruments;
    draw(inst.radar.symbols);
    draw(&inst.radar.zoomShape);
    draw(&inst.radar.normalShape);
    for (const CockpitPanel* panel : {&inst.altimeter, &inst.airspeed, &inst.warnings}) draw(panel->shapes);
    if (!cockpit.entity) __builtin_trap();
}

void readPlaques(const uint8_t* data, size_t size)
{
    HXPlaque plaque;
    plaque.parse(data, size);
    for (const PlaqueFont& font : plaque.fonts) draw(font.font);
    draw(plaque.shapes);
}

void readNavMap(const uint8_t* data, size_t size)
{
    HXNavMap map;
    map.parse(data, size);
    for (auto& entry : map.maps) draw(entry.second.get());
    draw(map.overlayShape.get());
    draw(map.font);
}

void readSmokeSet(const uint8_t* data, size_t size)
{
    HXSmokeSet smoke;
    smoke.parse(data, size);
    for (const auto& set : smoke.shapeSets) draw(*set);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged files report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    // No data mounted: the cockpit's object and plaques are missing.
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder((std::filesystem::temp_directory_path() / "vf_fuzz_layout_missing").string());
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // A copy of exactly the file's bytes, so that reads past the end are caught.
    const std::vector<uint8_t> file(data + 1, data + size);
    using Read = void (*)(const uint8_t*, size_t);
    static const Read readers[] = {readHud, readCockpit, readPlaques, readNavMap, readSmokeSet};
    readers[data[0] % 5](file.data(), file.size());
    // LZW results are kept for the whole run by design; give them back so
    // memory stays flat while fuzzing.
    lzwDecodeCache().clear();
    return 0;
}
