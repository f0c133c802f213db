/*
 * Sends each call to one of three IffWriters: version goes to the top-level chunks, the radio
 * calls go to RADI, and the AI calls go to _AI_. The radio and AI calls go through radioChunk or
 * aiChunk, which also mark that form as used. build() then writes the top-level chunks first, then
 * RADI, then _AI_, all inside FORM PROF, whatever order the calls came in.
 */
#include "support/ProfileWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

ProfileWriter& ProfileWriter::version(uint16_t v)
{
    // Each call adds another VERS chunk, so calling it twice gives two.
    top_.chunk("VERS", ByteWriter().u16le(v).take());
    return *this;
}

ProfileWriter& ProfileWriter::info(int16_t value, const std::string& profileText, const std::string& radioName)
{
    // INFO holds a signed 16-bit little-endian value, then the profile text and the radio name,
    // each written through strz.
    return radioChunk("INFO", ByteWriter().i16le(value).strz(profileText).strz(radioName).take());
}

ProfileWriter& ProfileWriter::speech(uint8_t id)
{
    return radioChunk("SPCH", {id});
}

ProfileWriter& ProfileWriter::options(const std::vector<uint8_t>& codes)
{
    return radioChunk("OPTS", codes);
}

ProfileWriter& ProfileWriter::messages(const std::vector<std::pair<uint8_t, std::string>>& texts)
{
    ByteWriter w;
    // Each message is its number byte followed by its text. Pairs keep their order, and repeated
    // numbers are kept.
    for (const auto& [number, text] : texts) w.u8(number).strz(text);
    return radioChunk("MSGS", w.take());
}

ProfileWriter& ProfileWriter::asks(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    ByteWriter w;
    for (const auto& [key, value] : pairs) w.strz(key).strz(value);
    return radioChunk("ASKS", w.take());
}

ProfileWriter& ProfileWriter::ai()
{
    // A std::string of length 4 keeps both NULs, where "AI\0\0" taken as a C string would stop at
    // the first one.
    return aiChunk(std::string("AI\0\0", 4), {1});
}

ProfileWriter& ProfileWriter::maneuvers(const std::vector<uint16_t>& ids)
{
    ByteWriter w;
    // Each id takes two bytes, low byte first, so 0x0102 is written as 02 01.
    for (uint16_t id : ids) w.u16le(id);
    return aiChunk("MVRS", w.take());
}

ProfileWriter& ProfileWriter::goals(const std::vector<uint8_t>& codes)
{
    return aiChunk("GOAL", codes);
}

ProfileWriter& ProfileWriter::attributes(const std::vector<uint8_t>& bytes)
{
    return aiChunk("ATRB", bytes);
}

ProfileWriter& ProfileWriter::radioChunk(const std::string& tag, const std::vector<uint8_t>& data)
{
    radio_.chunk(tag, data);
    // The flag, not the buffer's contents, decides whether RADI is written, so a chunk with empty
    // data still makes the form appear.
    hasRadio_ = true;
    return *this;
}

ProfileWriter& ProfileWriter::aiChunk(const std::string& tag, const std::vector<uint8_t>& data)
{
    ai_.chunk(tag, data);
    hasAi_ = true;
    return *this;
}

std::vector<uint8_t> ProfileWriter::build() const
{
    IffWriter body;
    // The top-level chunks are copied as they are, so they sit directly inside PROF rather than in
    // a nested form.
    body.raw(top_.data());
    if (hasRadio_) body.form("RADI", radio_);
    if (hasAi_) body.form("_AI_", ai_);
    return IffWriter().form("PROF", body).take();
}

} // namespace vftest
