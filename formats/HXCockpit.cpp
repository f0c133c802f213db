/*
 * Reads a cockpit layout file by walking its IFF forms with tag-to-handler tables. Each handler
 * copies a chunk's bytes, fills a shape set through store_, or descends into a nested form. parse
 * walks the top CKPT form, then loads the plaques from their own file. The MONI form nests the MFD
 * pages and the instrument forms. An INST form found directly under CKPT goes to the same
 * parseInstForm, so it writes the same monitor.instruments. The OBJS chunk looks up and parses the
 * 3D object through the asset manager taken at construction.
 */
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

// entity starts as an empty HXEntity, so it is non-null even when the file has no OBJS chunk.
HXCockpit::HXCockpit() : assets(AssetManager::instance()), entity(std::make_unique<HXEntity>()) {}

void HXCockpit::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    // The plaques are read after the walk whether or not a CKPT form was found.
    walkForm(chunk, {{"CKPT", [this](const IffChunk& c) { parseCkptForm(c); }}});
    readPlaques();
}

void HXCockpit::parseCkptForm(const IffChunk& chunk)
{
    // Builds a handler that fills a member shape set under the given tag name. The target is a
    // member of this cockpit, so the captured reference lives as long as the cockpit does.
    auto set = [this](ShapeSet& target, const char* name, bool afterHeader) -> IffChunkHandler {
        return [this, &target, name, afterHeader](const IffChunk& c) {
            store_.fillSet(target, name, c, afterHeader);
        };
    };
    walkForm(chunk,
         {
             {"INFO", bytesInto(info)},
             {"ARTP", [this](const IffChunk& c) { readArt(c); }},
             {"VTMP", [this](const IffChunk& c) { store_.initShape(vtmpShape, c, 0); }},
             {"EJEC", set(ejectionArt, "EJEC", true)},
             {"GUNF", set(gunArt, "GUNF", false)},
             {"GHUD", set(hudArt, "GHUD", false)},
             {"REAL", [this](const IffChunk& c) { parseRealForm(c); }},
             {"CHUD", [this](const IffChunk& c) { parseChudForm(c); }},
             {"MONI", [this](const IffChunk& c) { parseMoniForm(c); }},
             {"INST", [this](const IffChunk& c) { parseInstForm(c); }},
             {"FADE", bytesInto(fade)},
         });
}

void HXCockpit::readArt(const IffChunk& chunk)
{
    // The archive's first word is its own size; the chunk may hold more.
    ByteStream stream(chunk.data, chunk.size);
    // Example: a 1000-byte chunk whose first word is 800 gives the shape set its first 800 bytes,
    // the size word included. A chunk under 4 bytes is passed whole.
    const size_t declared = chunk.size >= 4 ? stream.readUInt32() : chunk.size;
    store_.fillSet(art, "ARTP", chunk.part(0, declared), true);
}

void HXCockpit::parseRealForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"INFO", bytesInto(realInfo)},
             {"OBJS", [this](const IffChunk& c) { readObject(c); }},
         });
}

void HXCockpit::readObject(const IffChunk& chunk)
{
    // The name is the chunk's bytes exactly, as stored files hold it: those
    // the file holds, not the zeros padding a chunk of a file cut short up to
    // its claimed size (a name of 64 MB, copied four times over).
    const size_t held = chunk.bytesFromFile();
    // Example: a chunk holding "f16" gives the path objectsFolder + "F16.IFF". A null data pointer
    // gives an empty name.
    const std::string name = upperCased(std::string(reinterpret_cast<const char*>(chunk.data), chunk.data ? held : 0));
    const std::string path = assets->objectsFolder + name + ".IFF";
    // The old entity is replaced before the lookup, so when the file is not found the cockpit
    // holds an empty entity rather than a previous object.
    entity = std::make_unique<HXEntity>();
    entity->name = path;
    if (const TreEntry* entry = assets->getEntryByName(path)) entity->parse(entry->data, entry->size, path);
}

void HXCockpit::parseChudForm(const IffChunk& chunk)
{
    walkForm(chunk, {{"FILE", [this](const IffChunk& c) {
                           // The bytes the file holds, as for the object's name.
                           hudFileName.assign(reinterpret_cast<const char*>(c.data), c.bytesFromFile());
                       }}});
}

void HXCockpit::parseMoniForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"INFO", bytesInto(monitor.info)},
             {"SPOT", bytesInto(monitor.spot)},
             {"SHAP", [this](const IffChunk& c) {
                  store_.initPackedShape(monitor.shape, c, kMonitorShapeOffset);
              }},
             {"DAMG", [this](const IffChunk& c) { store_.initShape(monitor.damageShape, c, 0); }},
             {"MFDS", [this](const IffChunk& c) { parseMfdsForm(c); }},
             {"INST", [this](const IffChunk& c) { parseInstForm(c); }},
         });
}

void HXCockpit::parseMfdsForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    // One handler per page tag. Each captures its page by reference and its index, and builds its
    // own inner table only when its form is reached.
    for (size_t i = 0; i < CockpitMonitor::kPageCount; ++i) {
        CockpitPanel& page = monitor.pages[i];
        const char* tag = CockpitMonitor::kPageTags[i];
        handlers[tag] = [this, &page, tag, i](const IffChunk& c) {
            IffHandlerMap pageHandlers{{"INFO", bytesInto(page.info)}};
            // The communications page has text only.
            if (i != CockpitMonitor::Comm)
                pageHandlers["SHAP"] = [this, &page, tag](const IffChunk& c) {
                    store_.fillSet(page.shapes, tag, c);
                };
            walkForm(c, std::move(pageHandlers));
        };
    }
    walkForm(chunk, std::move(handlers));
}

void HXCockpit::parseInstForm(const IffChunk& chunk)
{
    CockpitInstruments& instruments = monitor.instruments;
    walkForm(chunk,
         {
             {"RAWS", [this](const IffChunk& c) { parseRadarForm(c); }},
             {"ALTI", [this, &instruments](const IffChunk& c) {
                  parsePanelForm(c, instruments.altimeter, false);
              }},
             {"AIRS", [this, &instruments](const IffChunk& c) {
                  parsePanelForm(c, instruments.airspeed, false);
              }},
             {"MWRN", [this, &instruments](const IffChunk& c) {
                  parsePanelForm(c, instruments.warnings, true);
              }},
         });
}

void HXCockpit::parseRadarForm(const IffChunk& chunk)
{
    CockpitRadar& radar = monitor.instruments.radar;
    walkForm(chunk,
         {
             {"INFO", [&radar](const IffChunk& c) {
                  // INFO is kept whole, then read again for its fields: four unsigned words at
                  // bytes 0, 2, 4 and 6, a 12-byte gap, and the signed position at bytes 20 and
                  // 22.
                  radar.info = chunkBytes(c);
                  RecordStream stream(c.data, c.size);
                  radar.extra1 = stream.readUShort();
                  radar.extra2 = stream.readUShort();
                  radar.x2 = stream.readUShort();
                  radar.y2 = stream.readUShort();
                  stream.skip(kRadarInfoGap);
                  radar.x = stream.readShort();
                  radar.y = stream.readShort();
              }},
             {"SHAP", [this](const IffChunk& c) { parseRadarShapes(c); }},
         });
}

void HXCockpit::parseRadarShapes(const IffChunk& chunk)
{
    CockpitRadar& radar = monitor.instruments.radar;
    walkForm(chunk,
         {
             {"SYMB", [this, &radar](const IffChunk& c) { store_.fillSet(radar.symbols, "SYMB", c); }},
             {"ZOOM", [this, &radar](const IffChunk& c) { store_.initPackedShape(radar.zoomShape, c, 0); }},
             {"NORM", [this](const IffChunk& c) { readNormalShape(c); }},
         });
}

void HXCockpit::readNormalShape(const IffChunk& chunk)
{
    RLEShape& normal = monitor.instruments.radar.normalShape;
    // Data beginning with the LZ mark is a single packed shape; anything else is read as an
    // archive of shapes.
    if (startsWithLz(chunk.data, chunk.size)) {
        store_.initPackedShape(normal, chunk, 0);
        return;
    }
    // An archive whose first shape is the radar's; an empty archive gives the blank shape.
    ShapeSet shapes;
    store_.fillSet(shapes, "ARTP", chunk);
    normal = *shapes.getShape(0);
}

void HXCockpit::parsePanelForm(const IffChunk& chunk, CockpitPanel& panel, bool warnings)
{
    walkForm(chunk,
         {
             {"INFO", [&panel, warnings](const IffChunk& c) {
                  panel.info = chunkBytes(c);
                  RecordStream stream(c.data, c.size);
                  // Example offsets: the warning panel reads x2 and y2 at bytes 4 and 6 and its
                  // position at 8 and 10. The altimeter and airspeed panels read their position at
                  // 0 and 2.
                  if (warnings) {
                      stream.skip(kWarningsInfoGap);
                      panel.x2 = stream.readUShort();
                      panel.y2 = stream.readUShort();
                  }
                  panel.x = stream.readUShort();
                  panel.y = stream.readUShort();
              }},
             {"SHAP", [this, &panel](const IffChunk& c) { store_.fillSet(panel.shapes, "ARTP", c); }},
         });
}

void HXCockpit::readPlaques()
{
    // The plaques are parsed only when the asset manager has an entry under kPlaquesPath;
    // otherwise they stay as constructed.
    if (const TreEntry* entry = assets->getEntryByName(kPlaquesPath)) plaques.parse(entry->data, entry->size);
}
