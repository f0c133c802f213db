#include "formats/RecordStream.h"

std::string RecordStream::readText(size_t maxChars)
{
    std::string out;
    while (!atEnd()) {
        const uint8_t c = stream_.readByte();
        if (c == 0) break;
        if (out.size() < maxChars) out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string RecordStream::readTextField(size_t n)
{
    std::string field;
    const size_t count = n < remaining() ? n : remaining();
    const uint8_t* start = stream_.getCurrentPtr();
    for (size_t i = 0; i < count && start[i] != 0; ++i) field.push_back(static_cast<char>(start[i]));
    skip(count);
    return field;
}

void RecordStream::skip(size_t n)
{
    // The byte stream's own skip stops on the last byte when asked for more
    // than is left; a record's skipped field ends at the end instead.
    stream_.skip(n < remaining() ? n : remaining());
}

void RecordStream::toEnd()
{
    stream_.skip(remaining());
}
