#include "formats/HXCockpit.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/LayoutChunks.h"
#include "formats/RecordStream.h"
#include "formats/UpperCased.h"

#include <algorithm>
#include <utility>

namespace {

// Without "LZ", the monitor's shape begins after a 20-byte header.
constexpr size_t kMonitorShapeOffset = 20;
// Bytes of the radar's INFO between its first four words and its position.
constexpr size_t kRadarInfoGap = 12;
// Bytes of the warning panel's INFO before its positions.
constexpr size_t kWarningsInfoGap = 4;

} // namespace

HXCockpit::HXCockpit() : assets(AssetManager::instance()), entity(std::make_unique<HXEntity>()) {}

void HXCockpit::parse(const uint8_t* data, size_t size)
{
    walkForm(data, size, {{"CKPT", [this](const uint8_t* d, size_t n) { parseCkptForm(d, n); }}});
    readPlaques();
}

void HXCockpit::parseCkptForm(const uint8_t* data, size_t size)
{
    auto set = [this](ShapeSet& target, const char* name, bool afterHeader) -> IffChunkHandler {
        return [this, &target, name, afterHeader](const uint8_t* d, size_t n) {
            store_.fillSet(target, name, d, n, afterHeader);
        };
    };
    walkForm(data, size,
         {
             {"INFO", bytesInto(info)},
             {"ARTP", [this](const uint8_t* d, size_t n) { readArt(d, n); }},
             {"VTMP", [this](const uint8_t* d, size_t n) { store_.initShape(vtmpShape, d, n, 0); }},
             {"EJEC", set(ejectionArt, "EJEC", true)},
             {"GUNF", set(gunArt, "GUNF", false)},
             {"GHUD", set(hudArt, "GHUD", false)},
             {"REAL", [this](const uint8_t* d, size_t n) { parseRealForm(d, n); }},
             {"CHUD", [this](const uint8_t* d, size_t n) { parseChudForm(d, n); }},
             {"MONI", [this](const uint8_t* d, size_t n) { parseMoniForm(d, n); }},
             {"INST", [this](const uint8_t* d, size_t n) { parseInstForm(d, n); }},
             {"FADE", bytesInto(fade)},
         });
}

void HXCockpit::readArt(const uint8_t* data, size_t size)
{
    // The archive's first word is its own size; the chunk may hold more.
    ByteStream stream(data, size);
    const size_t declared = size >= 4 ? stream.readUInt32() : size;
    store_.fillSet(art, "ARTP", data, std::min(declared, size), true);
}

void HXCockpit::parseRealForm(const uint8_t* data, size_t size)
{
    walkForm(data, size,
         {
             {"INFO", bytesInto(realInfo)},
             {"OBJS", [this](const uint8_t* d, size_t n) { readObject(d, n); }},
         });
}

void HXCockpit::readObject(const uint8_t* data, size_t size)
{
    // The name is the chunk's bytes exactly, as stored files hold it: those
    // the file holds, not the zeros padding a chunk of a file cut short up to
    // its claimed size (a name of 64 MB, copied four times over).
    const size_t held = IffSaxLexer::bytesFromFile(data, size);
    const std::string name = upperCased(std::string(reinterpret_cast<const char*>(data), data ? held : 0));
    const std::string path = assets->objectsFolder + name + ".IFF";
    entity = std::make_unique<HXEntity>();
    entity->name = path;
    if (const TreEntry* entry = assets->getEntryByName(path)) entity->parse(entry->data, entry->size, path);
}

void HXCockpit::parseChudForm(const uint8_t* data, size_t size)
{
    walkForm(data, size, {{"FILE", [this](const uint8_t* d, size_t n) {
                           // The bytes the file holds, as for the object's name.
                           hudFileName.assign(reinterpret_cast<const char*>(d), IffSaxLexer::bytesFromFile(d, n));
                       }}});
}

void HXCockpit::parseMoniForm(const uint8_t* data, size_t size)
{
    walkForm(data, size,
         {
             {"INFO", bytesInto(monitor.info)},
             {"SPOT", bytesInto(monitor.spot)},
             {"SHAP", [this](const uint8_t* d, size_t n) {
                  store_.initPackedShape(monitor.shape, d, n, kMonitorShapeOffset);
              }},
             {"DAMG", [this](const uint8_t* d, size_t n) { store_.initShape(monitor.damageShape, d, n, 0); }},
             {"MFDS", [this](const uint8_t* d, size_t n) { parseMfdsForm(d, n); }},
             {"INST", [this](const uint8_t* d, size_t n) { parseInstForm(d, n); }},
         });
}

void HXCockpit::parseMfdsForm(const uint8_t* data, size_t size)
{
    IffHandlerMap handlers;
    for (size_t i = 0; i < CockpitMonitor::kPageCount; ++i) {
        CockpitPanel& page = monitor.pages[i];
        const char* tag = CockpitMonitor::kPageTags[i];
        handlers[tag] = [this, &page, tag, i](const uint8_t* d, size_t n) {
            IffHandlerMap pageHandlers{{"INFO", bytesInto(page.info)}};
            // The communications page has text only.
            if (i != CockpitMonitor::Comm)
                pageHandlers["SHAP"] = [this, &page, tag](const uint8_t* s, size_t length) {
                    store_.fillSet(page.shapes, tag, s, length);
                };
            walkForm(d, n, std::move(pageHandlers));
        };
    }
    walkForm(data, size, std::move(handlers));
}

void HXCockpit::parseInstForm(const uint8_t* data, size_t size)
{
    CockpitInstruments& instruments = monitor.instruments;
    walkForm(data, size,
         {
             {"RAWS", [this](const uint8_t* d, size_t n) { parseRadarForm(d, n); }},
             {"ALTI", [this, &instruments](const uint8_t* d, size_t n) {
                  parsePanelForm(d, n, instruments.altimeter, false);
              }},
             {"AIRS", [this, &instruments](const uint8_t* d, size_t n) {
                  parsePanelForm(d, n, instruments.airspeed, false);
              }},
             {"MWRN", [this, &instruments](const uint8_t* d, size_t n) {
                  parsePanelForm(d, n, instruments.warnings, true);
              }},
         });
}

void HXCockpit::parseRadarForm(const uint8_t* data, size_t size)
{
    CockpitRadar& radar = monitor.instruments.radar;
    walkForm(data, size,
         {
             {"INFO", [&radar](const uint8_t* d, size_t n) {
                  radar.info = chunkBytes(d, n);
                  RecordStream stream(d, n);
                  radar.extra1 = stream.readUShort();
                  radar.extra2 = stream.readUShort();
                  radar.x2 = stream.readUShort();
                  radar.y2 = stream.readUShort();
                  stream.skip(kRadarInfoGap);
                  radar.x = stream.readShort();
                  radar.y = stream.readShort();
              }},
             {"SHAP", [this](const uint8_t* d, size_t n) { parseRadarShapes(d, n); }},
         });
}

void HXCockpit::parseRadarShapes(const uint8_t* data, size_t size)
{
    CockpitRadar& radar = monitor.instruments.radar;
    walkForm(data, size,
         {
             {"SYMB", [this, &radar](const uint8_t* d, size_t n) { store_.fillSet(radar.symbols, "SYMB", d, n); }},
             {"ZOOM", [this, &radar](const uint8_t* d, size_t n) { store_.initPackedShape(radar.zoomShape, d, n, 0); }},
             {"NORM", [this](const uint8_t* d, size_t n) { readNormalShape(d, n); }},
         });
}

void HXCockpit::readNormalShape(const uint8_t* data, size_t size)
{
    RLEShape& normal = monitor.instruments.radar.normalShape;
    if (startsWithLz(data, size)) {
        store_.initPackedShape(normal, data, size, 0);
        return;
    }
    // An archive whose first shape is the radar's; an empty archive gives the blank shape.
    ShapeSet shapes;
    store_.fillSet(shapes, "ARTP", data, size);
    normal = *shapes.getShape(0);
}

void HXCockpit::parsePanelForm(const uint8_t* data, size_t size, CockpitPanel& panel, bool warnings)
{
    walkForm(data, size,
         {
             {"INFO", [&panel, warnings](const uint8_t* d, size_t n) {
                  panel.info = chunkBytes(d, n);
                  RecordStream stream(d, n);
                  if (warnings) {
                      stream.skip(kWarningsInfoGap);
                      panel.x2 = stream.readUShort();
                      panel.y2 = stream.readUShort();
                  }
                  panel.x = stream.readUShort();
                  panel.y = stream.readUShort();
              }},
             {"SHAP", [this, &panel](const uint8_t* d, size_t n) { store_.fillSet(panel.shapes, "ARTP", d, n); }},
         });
}

void HXCockpit::readPlaques()
{
    if (const TreEntry* entry = assets->getEntryByName(kPlaquesPath)) plaques.parse(entry->data, entry->size);
}
