#pragma once
#include "support/IffWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// The fields of a chase, victim, rotating, target or weapon camera, as raw
// file values: valueA and valueB in 24.8, fov in 8.8.
struct CameraFields {
    std::string name;
    std::string subject;
    uint8_t skipFill = 0xEE;  // the bytes between the two names
    int32_t valueA = 0;
    uint16_t fov = 0;
    int32_t valueB = 0;
    std::array<uint16_t, 4> values{};
    std::vector<int32_t> parameters;

    static CameraFields named(const std::string& name, const std::string& subject)
    {
        CameraFields f;
        f.name = name;
        f.subject = subject;
        return f;
    }
};

// A cockpit camera: three 8-byte names; valueB and the parameters are
// optional at the end of the record.
struct CockpitFields {
    std::string name;
    std::string subject;
    std::string extra;
    int32_t valueA = 0;
    uint16_t fov = 0;
    bool hasValueB = true;
    int32_t valueB = 0;
    std::vector<int32_t> parameters;

    static CockpitFields named(const std::string& name, const std::string& subject, const std::string& extra)
    {
        CockpitFields f;
        f.name = name;
        f.subject = subject;
        f.extra = extra;
        return f;
    }
};

// The header of a camera program.
struct CompHeader {
    std::string name;
    uint16_t firstWord = 0;
    uint32_t firstLong = 0;
    int16_t secondWord = 0;
    int32_t secondLong = 0;
    uint16_t thirdWord = 0;
    uint16_t fourthWord = 0;

    static CompHeader named(const std::string& name)
    {
        CompHeader h;
        h.name = name;
        return h;
    }
};

// Camera record bodies: names NUL-terminated (a name of 8 or more characters
// is written as its first 8 and a 9th byte standing for the terminator).
std::vector<uint8_t> cameraBody(const CameraFields& f, bool longSkip);
std::vector<uint8_t> cockpitBody(const CockpitFields& f);
// A camera program: its 28-byte header, then the instruction bytes as given.
std::vector<uint8_t> compBody(const CompHeader& h, const std::vector<uint8_t>& instructions);

// Writes a world file: FORM WRLD with the chunks of the world level in the
// order given, and a FORM CAMR (after them) when any camera-level entry was added.
class WorldWriter {
public:
    WorldWriter& area(const std::string& name);                                   // TERA
    WorldWriter& chunk(const std::string& tag, const std::vector<uint8_t>& data); // any world-level chunk
    WorldWriter& start(const std::string& camera);                                // STRT
    WorldWriter& camera(const std::string& tag, const std::vector<uint8_t>& body);
    WorldWriter& chase(const CameraFields& f) { return camera("CHAS", cameraBody(f, true)); }
    WorldWriter& cockpit(const CockpitFields& f) { return camera("CKPT", cockpitBody(f)); }
    WorldWriter& program(const std::vector<uint8_t>& body) { return camera("COMP", body); }

    std::vector<uint8_t> build() const;

private:
    IffWriter world_;
    IffWriter cameras_;
    bool hasCameras_ = false;
};

} // namespace vftest
