/*
 * Builds world files for tests as byte vectors. The free functions turn camera fields and
 * camera-program headers into record bodies. WorldWriter collects world-level chunks in one
 * IffWriter and camera-level records in another, with hasCameras_ noting whether any camera record
 * arrived. build() puts the world chunks into the body as they are, then a CAMR form if any camera
 * record was added, and wraps it all in a WRLD form. The two lists keep their own order, so calls
 * to the two kinds may interleave.
 */
#include "support/WorldWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

namespace {

// A NUL-terminated name of at most 8 characters and its terminator; a longer
// name gives its first 8 characters and the 9th in place of the terminator.
void terminatedName(ByteWriter& w, const std::string& name)
{
    // A name of exactly 8 characters gets its 8 bytes and an explicit 0. A name of 9 or more gets
    // its first 9 bytes and no 0, so "ABCDEFGHIJ" writes ABCDEFGHI.
    if (name.size() >= 8) {
        w.str(name.substr(0, 9));
        if (name.size() == 8) w.u8(0);
        return;
    }
    w.strz(name);
}

} // namespace

std::vector<uint8_t> cameraBody(const CameraFields& f, bool longSkip)
{
    ByteWriter w;
    terminatedName(w, f.name);
    // The gap between the two names is 14 bytes for the chase record (chase() passes true) and 2
    // bytes otherwise, every byte of it skipFill.
    w.fill(longSkip ? 14 : 2, f.skipFill);
    terminatedName(w, f.subject);
    // After the subject the order is fixed: valueA, fov, valueB, then the four values, then the
    // parameters, all little-endian.
    w.i32le(f.valueA).u16le(f.fov).i32le(f.valueB);
    for (uint16_t v : f.values) w.u16le(v);
    for (int32_t p : f.parameters) w.i32le(p);
    return w.take();
}

std::vector<uint8_t> cockpitBody(const CockpitFields& f)
{
    ByteWriter w;
    // Unlike cameraBody's terminated names, these are fixed 8-byte fields. The 2-byte gap after
    // the first name is always 0xEE here, not a field of the struct.
    w.fixed(f.name, 8).fill(2, 0xEE).fixed(f.subject, 8).fixed(f.extra, 8);
    w.i32le(f.valueA).u16le(f.fov);
    // Without valueB the record is 4 bytes shorter, and the parameters follow fov directly.
    if (f.hasValueB) w.i32le(f.valueB);
    for (int32_t p : f.parameters) w.i32le(p);
    return w.take();
}

std::vector<uint8_t> compBody(const CompHeader& h, const std::vector<uint8_t>& instructions)
{
    ByteWriter w;
    // The name (8), firstWord (2), firstLong (4), secondWord (2) and secondLong (4) make 20 bytes.
    // The unused 4 and the last two words bring the header to 28.
    w.fixed(h.name, 8).u16le(h.firstWord).u32le(h.firstLong).i16le(h.secondWord).i32le(h.secondLong);
    w.u32le(0xDDDDDDDDu);  // never read
    w.u16le(h.thirdWord).u16le(h.fourthWord).bytes(instructions);
    return w.take();
}

WorldWriter& WorldWriter::area(const std::string& name)
{
    return chunk("TERA", ByteWriter().strz(name).take());
}

WorldWriter& WorldWriter::chunk(const std::string& tag, const std::vector<uint8_t>& data)
{
    world_.chunk(tag, data);
    return *this;
}

WorldWriter& WorldWriter::start(const std::string& camera)
{
    return this->camera("STRT", ByteWriter().strz(camera).take());
}

WorldWriter& WorldWriter::camera(const std::string& tag, const std::vector<uint8_t>& body)
{
    cameras_.chunk(tag, body);
    hasCameras_ = true;
    return *this;
}

std::vector<uint8_t> WorldWriter::build() const
{
    IffWriter body;
    body.raw(world_.data());
    // With no camera entries the CAMR form is left out entirely rather than written empty.
    if (hasCameras_) body.form("CAMR", cameras_);
    return IffWriter().form("WRLD", body).take();
}

} // namespace vftest
