/*
 * Builds IFF byte streams into one growing buffer. tag4 and u32be write the header fields, chunk
 * and form add a header, the payload and an optional pad byte, and Options can write a false size
 * or drop the pad. The static helpers build whole damaged files from the inside out: each inner
 * writer's take() becomes the body of the FORM around it.
 */
#include "support/IffWriter.h"

namespace vftest {

void IffWriter::tag4(const std::string& tag)
{
    // Short tags are NUL-filled and long ones cut, so "AB" is written as 'A','B',0,0 and "ABCDE"
    // as "ABCD".
    for (size_t i = 0; i < 4; ++i) data_.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0);
}

void IffWriter::u32be(uint32_t v)
{
    // Most significant byte first: 0x00000102 is written as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<uint8_t>(v >> shift));
}

IffWriter& IffWriter::chunk(const std::string& tag, const std::vector<uint8_t>& data)
{
    return chunk(tag, data, Options{});
}

IffWriter& IffWriter::chunk(const std::string& tag, const std::string& text)
{
    return chunk(tag, std::vector<uint8_t>(text.begin(), text.end()));
}

IffWriter& IffWriter::chunk(const std::string& tag, const std::vector<uint8_t>& data, const Options& opt)
{
    tag4(tag);
    // The size counts only the data, never the pad byte. An override changes just this field, so
    // the bytes that follow stay the true data.
    u32be(opt.sizeOverride.value_or(static_cast<uint32_t>(data.size())));
    data_.insert(data_.end(), data.begin(), data.end());
    // Three bytes of data take 8 + 3 + 1 = 12 bytes in all; unpadded() would leave 11.
    if (opt.pad && (data.size() & 1)) data_.push_back(0);
    return *this;
}

IffWriter& IffWriter::form(const std::string& type, const std::vector<uint8_t>& body)
{
    return form(type, body, Options{});
}

IffWriter& IffWriter::form(const std::string& type, const std::vector<uint8_t>& body, const Options& opt)
{
    tag4("FORM");
    // A FORM's size counts its 4-byte type plus the body, so a 10-byte body is written with size
    // 14.
    u32be(opt.sizeOverride.value_or(static_cast<uint32_t>(body.size() + 4)));
    tag4(type);
    data_.insert(data_.end(), body.begin(), body.end());
    if (opt.pad && (body.size() & 1)) data_.push_back(0);
    return *this;
}

IffWriter& IffWriter::raw(const std::vector<uint8_t>& bytes)
{
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Each level adds only a 12-byte header, and no body is sized to match. With levels = 2 that is 24
// header bytes plus the 12-byte LEAF chunk, 36 bytes, whatever `claimed` says.
std::vector<uint8_t> IffWriter::nestedCutShortForms(int levels, const std::string& type, uint32_t claimed)
{
    IffWriter w;
    for (int i = 0; i < levels; ++i) {
        w.tag4("FORM");
        w.u32be(claimed);
        w.tag4(type);
    }
    w.chunk("LEAF", std::vector<uint8_t>{1, 2, 3, 4});
    return w.take();
}

std::vector<uint8_t> IffWriter::claimingForms(const std::vector<std::string>& types,
                                              const std::vector<uint8_t>& leafBody, Claim how,
                                              uint32_t claimed, int repeats)
{
    // With no types there is no FORM to wrap, so the leaf body comes back bare.
    if (types.empty()) return leafBody;
    // Built from the inside out: the claiming FORM, then each FORM around it.
    std::vector<uint8_t> body = IffWriter().form(types.back(), leafBody, Options::sized(claimed)).take();
    // `level` runs from types.size() - 2 down to 0, so with one type the loop never runs.
    for (size_t level = types.size() - 1; level-- > 0;) {
        const Options sized = how == Claim::Nested ? Options::sized(claimed) : Options();
        std::vector<uint8_t> wrapped = IffWriter().form(types[level], body, sized).take();
        // This is the FORM just around the claiming one. With types {A, B, C}, it is B at level 1,
        // copied `repeats` times; A then wraps all the copies.
        if (how == Claim::Repeated && level + 2 == types.size()) {
            IffWriter copies;
            for (int i = 0; i < repeats; ++i) copies.raw(wrapped);
            wrapped = copies.take();
        }
        body = std::move(wrapped);
    }
    // With one type there is no FORM around the claiming one, so the claiming FORM itself is
    // repeated.
    if (how == Claim::Repeated && types.size() == 1) {
        IffWriter copies;
        for (int i = 0; i < repeats; ++i) copies.raw(body);
        body = copies.take();
    }
    return body;
}

IffWriter& IffWriter::truncate(size_t n)
{
    // An n at or past the current size leaves the data as it is; it never grows.
    if (n < data_.size()) data_.resize(n);
    return *this;
}

} // namespace vftest
