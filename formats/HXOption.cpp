/*
 * Reads the options screens file into records allocated in store_ and linked by raw pointers. OPTS
 * holds SCEN screens, and each screen may carry INFO, COLR, TUNE, a BACK background, a FORE
 * foreground whose sprites come from SPRT, and EXTR extras. ESTB holds SHOT shots made of layers
 * and palettes. Each record is created before its form is walked so that handlers can fill it.
 * Screens and shots are then filed by the id their INFO gave, and a later one with the same id
 * replaces the earlier entry.
 */
#include "formats/HXOption.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/LayoutChunks.h"

#include <algorithm>
#include <string>

namespace {

// The id and second header byte of a screen or shot; an empty body is ignored.
void readInfo(const uint8_t* data, size_t size, uint8_t& id, uint8_t& second)
{
    // Each field is set only when the body has a byte for it; otherwise it keeps its earlier
    // value.
    if (size >= 1) id = data[0];
    if (size >= 2) second = data[1];
}

// The file's corners are (f0, f1), (f2, f3), (f4, f5), (f6, f7) with the
// second one last in walking order. An x of 0 is moved onto column 1 and a y
// of 200 onto the last row, 199.
OptionQuad readQuad(const uint8_t* data)
{
    ByteStream stream(data, 16);
    uint16_t f[8];
    for (uint16_t& v : f) v = stream.readUShort();
    // The file's f values {0,10, 50,10, 50,200, 0,200} become (0,10), (50,200), (0,200), (50,10)
    // here. After the loop below they are (1,10), (50,199), (1,199), (50,10).
    OptionQuad quad = {f[0], f[1], f[4], f[5], f[6], f[7], f[2], f[3]};
    // Even slots hold x and odd slots hold y.
    for (size_t i = 0; i < quad.size(); i += 2) {
        if (quad[i] == 0) quad[i] = 1;
        if (quad[i + 1] == 200) quad[i + 1] = 199;
    }
    return quad;
}

} // namespace

void HXOption::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    walkForm(chunk,
         {
             {"OPTS", [this](const IffChunk& c) {
                  walkForm(c, {{"SCEN", [this](const IffChunk& c) { parseScreen(c); }}});
              }},
             {"ESTB", [this](const IffChunk& c) {
                  walkForm(c, {{"SHOT", [this](const IffChunk& c) { parseShot(c); }}});
              }},
             // Known, and walked only so that each item inside is reported.
             {"MARK", [](const IffChunk& c) { walkForm(c, {}); }},
         });
}

OptionPair* HXOption::pair(const uint8_t* data, size_t size, size_t minimum)
{
    // A body shorter than minimum gives null, so the callers keep whatever value they held before.
    if (size < minimum || size == 0) return nullptr;
    OptionPair* pair = store_.make<OptionPair>();
    (*pair)[0] = data[0];
    (*pair)[1] = size >= 2 ? data[1] : 0;
    return pair;
}

void HXOption::parseScreen(const IffChunk& chunk)
{
    OptionScreen* screen = store_.make<OptionScreen>();
    walkForm(chunk,
         {
             {"INFO", [screen](const uint8_t* d, size_t n) { readInfo(d, n, screen->id, screen->secondInfoByte); }},
             {"COLR",
              [screen](const uint8_t* d, size_t n) {
                  // At most the first two bytes are copied; with a 1-byte body the second colour
                  // keeps its earlier value.
                  for (size_t i = 0; i < std::min<size_t>(n, 2); ++i) screen->colours[i] = d[i];
              }},
             {"TUNE",
              [this, screen](const uint8_t* d, size_t n) {
                  if (OptionPair* tune = pair(d, n, 1)) screen->tune = tune;
              }},
             {"BACK", [this, screen](const IffChunk& c) { parseBackground(screen, c); }},
             {"FORE", [this, screen](const IffChunk& c) { parseForeground(screen, c); }},
             {"EXTR", [this, screen](const IffChunk& c) { parseExtras(screen, c); }},
         });
    screens[screen->id] = screen;
}

void HXOption::parseBackground(OptionScreen* screen, const IffChunk& chunk)
{
    // A background is made and attached even when the BACK form holds neither PALT nor SHAP, and
    // it replaces any background attached earlier.
    OptionBackground* background = store_.make<OptionBackground>();
    walkForm(chunk,
         {
             {"PALT",
              [this, background](const uint8_t* d, size_t n) {
                  if (OptionPair* palette = pair(d, n, 1)) background->palette = palette;
              }},
             {"SHAP",
              [this, background](const uint8_t* d, size_t n) {
                  if (OptionPair* shape = pair(d, n, 1)) background->shapes.push_back(shape);
              }},
         });
    screen->background = background;
}

void HXOption::parseForeground(OptionScreen* screen, const IffChunk& chunk)
{
    // An empty FORE form attaches nothing and leaves the screen's foreground as it was.
    if (chunk.size == 0) return;
    OptionForeground* foreground = store_.make<OptionForeground>();
    walkForm(chunk,
         {
             {"PALT",
              [this, foreground](const uint8_t* d, size_t n) {
                  if (OptionPair* palette = pair(d, n, 1)) foreground->palette = palette;
              }},
             {"SPRT", [this, foreground](const IffChunk& c) { parseSprite(foreground, c); }},
         });
    screen->foreground = foreground;
}

void HXOption::parseExtras(OptionScreen* screen, const IffChunk& chunk)
{
    walkForm(chunk, {{"SHAP", [this, screen](const uint8_t* d, size_t n) {
                           // An extra needs at least two bytes.
                           if (OptionPair* extra = pair(d, n, 2)) screen->extras.push_back(extra);
                       }}});
}

void HXOption::parseSprite(OptionForeground* foreground, const IffChunk& chunk)
{
    OptionSprite* sprite = store_.make<OptionSprite>();
    walkForm(chunk,
         {
             {"SHAP",
              [sprite](const uint8_t* d, size_t n) {
                  // Without both bytes the sprite keeps its earlier id and shape entry.
                  if (n < 2) return;
                  sprite->id = d[0];
                  sprite->shapeEntry = d[1];
              }},
             {"LABL",
              [this, sprite](const uint8_t* d, size_t n) {
                  // The label runs up to the first NUL or the end of the body: "OK\0x" gives "OK".
                  if (n > 0) sprite->label = store_.make<std::string>(d, std::find(d, d + n, 0));
              }},
             {"RECT",
              [this, sprite](const uint8_t* d, size_t n) {
                  if (n < 8) return;
                  ByteStream stream(d, n);
                  OptionRect* rect = store_.make<OptionRect>();
                  // Each value of the rect is read in turn as an unsigned 16-bit word.
                  for (uint16_t& v : *rect) v = stream.readUShort();
                  sprite->rect = rect;
              }},
             {"TUNE",
              [this, sprite](const uint8_t* d, size_t n) {
                  if (OptionPair* tune = pair(d, n, 1)) sprite->tune = tune;
              }},
             {"SEQU",
              [this, sprite](const uint8_t* d, size_t n) {
                  if (n == 0) return;
                  std::vector<uint8_t> frames;
                  // The bytes {0,3,0,4} give the frames {3,4}.
                  std::copy_if(d, d + n, std::back_inserter(frames), [](uint8_t b) { return b != 0; });
                  // Drawing steps through the sequence modulo its length: a
                  // sequence of zeros only is kept as none at all.
                  sprite->sequence = frames.empty() ? nullptr : store_.make<std::vector<uint8_t>>(std::move(frames));
              }},
             {"INFO", [](const uint8_t*, size_t) {}},
             {"CLCK", [sprite](const uint8_t*, size_t) { sprite->clickAnimation = true; }},
             {"QUAD",
              [this, sprite](const uint8_t* d, size_t n) {
                  if (n >= 16) sprite->quad = store_.make<OptionQuad>(readQuad(d));
              }},
         });
    // Sprites are filed by the id from their SHAP chunk, so a later sprite with the same id
    // replaces the earlier one in this foreground.
    foreground->sprites[sprite->id] = sprite;
}

void HXOption::parseShot(const IffChunk& chunk)
{
    OptionShot* shot = store_.make<OptionShot>();
    const auto layer = [this, shot](uint8_t kind) {
        // Each handler is bound to a kind, 1 for SHAP and 2 for MOBL. It copies the first six
        // bytes of its body, ignoring any beyond them, and skips bodies shorter than six.
        return [this, shot, kind](const uint8_t* d, size_t n) {
            if (n < 6) return;
            OptionShotLayer* layer = store_.make<OptionShotLayer>();
            layer->kind = kind;
            std::copy(d, d + 6, layer->bytes.begin());
            shot->layers.push_back(layer);
        };
    };
    walkForm(chunk,
         {
             {"INFO", [shot](const uint8_t* d, size_t n) { readInfo(d, n, shot->id, shot->secondInfoByte); }},
             {"SHPS", [&layer](const IffChunk& c) { walkForm(c, {{"SHAP", layer(1)}, {"MOBL", layer(2)}}); }},
             {"PALS",
              [this, shot](const IffChunk& c) {
                  walkForm(c, {{"PALT", [this, shot](const uint8_t* d2, size_t n2) {
                                   // A shot palette needs two bytes, unlike the 1-byte minimum of
                                   // the screen palettes.
                                   if (OptionPair* palette = pair(d2, n2, 2)) shot->palettes.push_back(palette);
                               }}});
              }},
         });
    shots[shot->id] = shot;
}
