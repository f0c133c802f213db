// Object files are read from game data: any bytes must give an entity, with no
// read outside the input, no hang and no giant allocation. The objects a file
// names are looked up in a small archive written at start: "A" names itself
// through every kind of reference, "B" is a plain mesh.
#include "data/AssetManager.h"
#include "data/LZBuffer.h"
#include "formats/HXEntity.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put32be(Bytes& out, size_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void put32le(Bytes& out, size_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

Bytes chunk(const char* tag, const Bytes& data)
{
    Bytes out(tag, tag + 4);
    put32be(out, data.size());
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
    return out;
}

Bytes form(const char* type, const Bytes& body)
{
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    Bytes out{'F', 'O', 'R', 'M'};
    put32be(out, typed.size());
    out.insert(out.end(), typed.begin(), typed.end());
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A TRE archive: count, an unused word, 74-byte entries, then the files.
Bytes tre(const std::vector<std::pair<std::string, Bytes>>& files)
{
    Bytes out;
    put32le(out, files.size());
    put32le(out, 0);
    size_t offset = 8 + 74 * files.size();
    for (const auto& [path, bytes] : files) {
        out.push_back(0);
        Bytes name(65, 0);
        std::copy(path.begin(), path.end(), name.begin());
        out.insert(out.end(), name.begin(), name.end());
        put32le(out, offset);
        put32le(out, bytes.size());
        offset += bytes.size();
    }
    for (const auto& file : files) out.insert(out.end(), file.second.begin(), file.second.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged files report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;

    const Bytes nameA{'A', 0, 0, 0, 0, 0, 0, 0};
    const Bytes self = form("REAL", form("OBJT", form("JETP", chunk("EXPL", nameA) + chunk("DEST", nameA) +
                                                                  chunk("CHLD", nameA + Bytes(24, 1)) +
                                                                  form("WEAP", chunk("WPNS", Bytes{1, 0} + nameA)))));
    const Bytes mesh = form("REAL", form("APPR", form("POLY", chunk("VERT", Bytes(12, 2)))));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vf_fuzz_object";
    std::filesystem::create_directories(folder);
    const Bytes archive = tre({{"..\\..\\DATA\\OBJECTS\\A.IFF", self}, {"..\\..\\DATA\\OBJECTS\\B.IFF", mesh}});
    if (FILE* f = std::fopen((folder / "OBJECTS.TRE").string().c_str(), "wb")) {
        std::fwrite(archive.data(), 1, archive.size(), f);
        std::fclose(f);
    }
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(folder.string());
    assets->loadTreArchives({"OBJECTS.TRE"});
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        HXEntity entity;
        entity.parse(data, size, "..\\..\\DATA\\OBJECTS\\FUZZ.IFF");
        // The same bytes as a loadout file applied to the entity.
        entity.weapons.clear();
        entity.parseJetpForm(IffChunk::whole(data, size));
        // Everything the renderer would touch lies where the entity says.
        for (const DetailLevel& level : entity.detailLevels) {
            for (size_t i = 0; i < level.faceCount; ++i) {
                volatile bool seen = entity.triangleOfFace(level.faceIds[i]) || entity.quadOfFace(level.faceIds[i]);
                (void)seen;
            }
        }
        for (const auto& frame : entity.animationFrames) {
            if (!frame->pixels.empty()) {
                volatile uint8_t last = frame->pixels[frame->width * frame->height * 4 - 1];
                (void)last;
            }
        }
    }
    // LZW results are kept for the whole run by design; give them back so
    // memory stays flat while fuzzing.
    lzwDecodeCache().clear();
    return 0;
}
