/*
 * Reads the mission intelligence numbers: parse sends INTL to parseIntelForm, which sends VERS to
 * readVersion and NUMS to readNumbers. Each reader writes straight into the struct's fields, so a
 * missing chunk leaves its fields at their defaults.
 */
#include "formats/HXIntel.h"

#include "data/IffSaxLexer.h"
#include "formats/RecordStream.h"

void HXIntel::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    IffHandlerMap handlers;
    handlers["INTL"] = [this](const IffChunk& c) { parseIntelForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXIntel::parseIntelForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["VERS"] = [this](const uint8_t* d, size_t n) { readVersion(d, n); };
    handlers["NUMS"] = [this](const uint8_t* d, size_t n) { readNumbers(d, n); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXIntel::readVersion(const uint8_t* data, size_t size)
{
    if (!data || size == 0) return;
    // Through the stream: a one-byte chunk gives 0 and a message rather than
    // a read past the chunk's copy.
    RecordStream stream(data, size);
    version = stream.readUShort();
}

void HXIntel::readNumbers(const uint8_t* data, size_t size)
{
    // A null or empty body leaves every field unchanged.
    if (!data || size == 0) return;
    RecordStream stream(data, size);
    // The fields are read in a fixed order, so each one's position in the chunk follows from the
    // sizes read before it.
    baseValue = stream.readFixed24_8();
    firstCount = stream.readShort();
    secondCount = stream.readShort();
    for (Vector3* point : {&firstPoint, &secondPoint}) {
        point->x = stream.readFixed24_8();
        point->z = stream.readFixed24_8();
        point->y = stream.readFixed24_8();
    }
    scaleValue = stream.readFixed24_8();
    // Six 32-bit values, one for each slot of integerValues.
    for (int32_t& v : integerValues) v = stream.readInt32();
    lastValue = stream.readFixed24_8();
    // Only bit 0 of the final byte counts.
    enabledFlag = (stream.readByte() & 1) != 0;
}
