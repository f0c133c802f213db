// Files of a few bytes to a few kilobytes whose sizes claim megabytes, in
// the shapes that cost the readers most (a chunk claiming more than any
// buffer after another chunk of a FORM that claims 64 MB; the padding
// allowance split into 256 small claims side by side; shapes and sounds whose
// headers claim far more than their bytes): every reader spends time and
// memory in proportion to the bytes the file holds, and still reads what it
// holds. They took seconds and hundreds of megabytes to gigabytes when a
// claimed size was taken for bytes.
#include <gtest/gtest.h>

#include "audio/HXMixer.h"
#include "display/GlTexture.h"
#include "formats/ConvAssetManager.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "formats/HXIntel.h"
#include "formats/HXMidgame.h"
#include "formats/HXMission.h"
#include "formats/HXNavMap.h"
#include "formats/HXOption.h"
#include "formats/TKAnimationArchive.h"
#include "support/ByteWriter.h"
#include "support/HostileFileWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/PeakMemory.h"
#include "support/ScopedEnv.h"
#include "support/ThreadCpuTime.h"
#include "support/VocWriter.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// Well under a second, also under the sanitizers, and a few megabytes: a
// reader that took a claimed size for bytes costs far more than either.
constexpr double kMostSeconds = 0.5;
constexpr size_t kMostGrowth = size_t{24} << 20;

struct HostileCase {
    const char* name;
    Bytes file;
    // Reads the file; gives a count of what it read, to compare with `held`.
    std::function<size_t(const Bytes&)> read;
    size_t held;
    // Cases whose fault was a few megabytes kept per record get a bound close
    // to what the bytes held cost.
    size_t mostGrowth = kMostGrowth;
};

Bytes chunk(const std::string& tag, const Bytes& data)
{
    return IffWriter().chunk(tag, data).take();
}

Bytes form(const std::string& type, const Bytes& body)
{
    return IffWriter().form(type, body).take();
}

size_t hudElements(const Bytes& file)
{
    OutputCapture quiet;
    HXHud hud;
    hud.parse(file.data(), file.size());
    return hud.largeSet && hud.largeSet->coll ? 1 : 0;
}

size_t cockpitSpotBytes(const Bytes& file)
{
    OutputCapture quiet;
    HXCockpit cockpit;
    cockpit.parse(file.data(), file.size());
    return cockpit.monitor.spot.size();
}

// A clip played on a mixer of its own over SDL's dummy device (closed
// again, so that its audio thread does not run beside the other readers):
// the channel it played on, or -1 when it did not play.
int32_t playedOnce(const Bytes& file)
{
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    OutputCapture quiet;
    HXMixer mixer;
    mixer.init();
    if (!mixer.isOpen()) return -2;
    const int32_t channel = mixer.playSound(file.data(), file.size());
    mixer.shutdown();
    return channel;
}

// A talking head's record: name, text, place, four unread words, palette,
// parts and the talking flag.
Bytes characterRecord()
{
    return ByteWriter()
        .u16le(5).str("PILOT").u16le(2).str("HI")
        .i16le(10).i16le(20).i16le(0).i16le(0).i16le(0).i16le(0)
        .u8(0).u8(1).u8(2).u8(3).u8(1)
        .take();
}

// The bytes of every character name a cut-scene file gives.
size_t characterNameBytes(const Bytes& file)
{
    OutputCapture quiet;
    AnimationShotList shots;
    TKAnimationArchive().parse(file.data(), file.size(), shots);
    size_t bytes = 0;
    for (const auto& shot : shots)
        for (const auto& character : shot->characters) bytes += character->name.size();
    return bytes;
}

std::vector<HostileCase> hostileCases()
{
    const Bytes shape = hostile::hugeEmptyShape();
    const Bytes character = characterRecord();
    return {
        {"intelligence: a numbers chunk claiming more than any buffer after the version",
         hostile::chunkClaimingAfterChunk({"INTL"}, "VERS", {0, 1}, "NUMS", {1, 0, 0, 0}),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXIntel intel;
             intel.parse(file.data(), file.size());
             return size_t{intel.version};
         },
         0x100},
        // A chunk with no size runs from its tag on: the four bytes that
        // claimed a size, the five after them and the pad byte are two layers.
        {"conversation art: a layer chunk claiming more than any buffer after the name",
         [] {
             return hostile::chunkClaimingAfterChunk({"BCKS", "BACK"}, "INFO", {'R', 'O', 'O', 'M'}, "DATA",
                                                     {0, 1, 2, 3, 4});
         }(),
         [](const Bytes& file) {
             OutputCapture quiet;
             ConvAssetManager art;
             art.parseConvData(IffChunk::whole(file.data(), file.size()));
             const auto room = art.locations.find("ROOM");
             return room == art.locations.end() ? size_t{0} : room->second->layers.size();
         },
         2},
        {"HUD layout: a shape chunk claiming more than any buffer after the INFO chunk",
         hostile::chunkClaimingAfterChunk({"REAL", "CHUD", "LARG", "COLL"}, "INFO", {1, 2, 3, 4}, "SHAP", shape),
         hudElements, 1},
        {"HUD layout: 256 small claims side by side",
         hostile::smallClaimsSideBySide({"REAL", "CHUD", "LARG", "COLL"}, chunk("SHAP", shape)), hudElements, 1},
        // The spot: the four bytes that claimed a size and the four after them.
        {"cockpit: a spot chunk claiming more than any buffer after the INFO chunk",
         hostile::chunkClaimingAfterChunk({"CKPT", "MONI"}, "INFO", {1, 2, 3, 4}, "SPOT", {1, 2, 3, 4}),
         cockpitSpotBytes, 8},
        // The object's path: the bytes held (the size that was none, "F16"
        // and its pad byte) and ".IFF", not 64 MB copied four times over.
        {"cockpit: an object chunk claiming more than any buffer after the INFO chunk",
         hostile::chunkClaimingAfterChunk({"CKPT", "REAL"}, "INFO", {4, 5}, "OBJS", {'F', '1', '6'}),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXCockpit cockpit;
             cockpit.parse(file.data(), file.size());
             return cockpit.entity ? cockpit.entity->name.size() : 0;
         },
         8 + 4},  // no objects folder is set here: the name and ".IFF"
        // Map entries are looked for in the bytes held only: none is whole.
        {"navigation map: a map list claiming more than any buffer after the text chunk",
         hostile::chunkClaimingAfterChunk({"NMAP"}, "TEXT", {'a', 'b'}, "MAPS",
                                          {'E', 'G', 'Y', 'P', 'T', 0, 0, 0, 0x37, 0, 0, 0, 'L', 'Z'}),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXNavMap map;
             map.parse(file.data(), file.size());
             return map.maps.size();
         },
         0},
        {"cockpit: 256 small claims side by side",
         hostile::smallClaimsSideBySide({"CKPT", "MONI"}, chunk("SPOT", {1, 2})), cockpitSpotBytes, 2},
        {"object: a hundred sprite frames of a few bytes, each claiming 1280 x 800",
         form("REAL", form("APPR", form("ANIM", chunk("SHAP", hostile::hugeShapeArchive(100))))),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXEntity entity;
             entity.parse(file.data(), file.size(), "..\\..\\DATA\\OBJECTS\\FRAMES.IFF");
             return entity.animationFrames.size();
         },
         100},
        {"animation: 256 shots side by side, each claiming 256 KB",
         hostile::smallClaimsSideBySide({"ANIM", "SHOT"}, chunk("SHTP", {1, 0, 2, 0})),
         [](const Bytes& file) {
             OutputCapture quiet;
             AnimationShotList shots;
             TKAnimationArchive().parse(file.data(), file.size(), shots);
             return shots.size();
         },
         256},
        // Each record has no size and runs to the end of its group, padded to
        // 256 KB: the four bytes that claimed a size become the name's length
        // (65407), and the name is what follows it in the file, the record's
        // own bytes less its length word. Taking the padding for the name kept
        // 64 KB per character and copied it several times over.
        {"animation: 256 character records side by side, each claiming more than any buffer",
         hostile::smallClaimsSideBySide(
             {"ANIM", "SHOT", "CHAR"},
             IffWriter().chunk("CHRC", character, IffWriter::Options::sized(0x7FFFFFFF)).take()),
         characterNameBytes, 256 * (4 + character.size() - 2), size_t{4} << 20},
        {"animation: 256 character groups side by side, each claiming 256 KB",
         hostile::smallClaimsSideBySide({"ANIM", "SHOT", "CHAR"}, chunk("CHRC", character)), characterNameBytes,
         256 * 5, size_t{4} << 20},
        {"option screens: 256 screens side by side, each claiming 256 KB",
         hostile::smallClaimsSideBySide({"OPTS", "SCEN"}, chunk("INFO", {1, 0})),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXOption options;
             options.parse(file.data(), file.size());
             return options.screens.size();  // every screen has id 1: the last stands
         },
         1},
        {"midgame: 256 text groups side by side, each claiming 256 KB",
         hostile::smallClaimsSideBySide({"MG01", "DATA"}, chunk("TEXT", {'a', 'b', 'c', 0})),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXMidgame midgame;
             midgame.parse(file.data(), file.size());
             return midgame.texts["MG01"].size();
         },
         256},
        {"mission: 256 part lists side by side, each claiming 256 KB",
         hostile::smallClaimsSideBySide({"MISN", "PART"}, Bytes(62, 1)),
         [](const Bytes& file) {
             OutputCapture quiet;
             HXMission mission;
             mission.parse(file.data(), file.size());
             return mission.parts.size();
         },
         256},
        // 128 silence blocks of 65536 samples at 3922 Hz: 36 minutes, refused.
        {"sound: a clip of one sample and 128 silence blocks",
         hostile::silentVoc(128), [](const Bytes& file) { return size_t(playedOnce(file) == -1); }, 1},
        // A tenth of a second of a tone: played.
        {"sound: a clip of a tenth of a second", vocFile(squareWave(1000, 20)),
         [](const Bytes& file) { return size_t(playedOnce(file) >= 0); }, 1},
    };
}

} // namespace

TEST(HostileFiles, EachReaderCostsWhatTheFileHolds)
{
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.file.size(), 32u * 1024u);
        PeakMemory memory;
        const double start = vftest::threadCpuSeconds();
        const size_t read = c.read(c.file);
        const double seconds = vftest::threadCpuSeconds() - start;
        const size_t growth = memory.growth();
        std::printf("%-80s %6zu bytes %8.3f s %8.1f MB\n", c.name, c.file.size(), seconds, growth / 1048576.0);

        EXPECT_EQ(read, c.held);
        EXPECT_LT(seconds, kMostSeconds);
        if (memory.available()) {
            EXPECT_LT(growth, c.mostGrowth);
        }
    }
}
