/*
 * Reads a pilot profile as nested IFF forms, where each level registers handlers for its own tags
 * only. PROF holds VERS and the RADI and _AI_ forms, whose chunks fill the radio fields and the
 * AI's maneuvers, goals and attributes. Every field is written straight from its chunk as the
 * lexer meets it, so order matters only when a tag repeats. Scalars and map entries then take the
 * last value, while options, ask values, maneuvers and goals append, including across a second
 * call to parse.
 */
#include "formats/HXProf.h"

#include "data/IffSaxLexer.h"
#include "formats/RecordStream.h"

void HXProf::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    IffHandlerMap handlers;
    handlers["PROF"] = [this](const IffChunk& c) { parseProfileForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXProf::parseProfileForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["VERS"] = [this](const uint8_t* d, size_t n) { readVersion(d, n); };
    handlers["RADI"] = [this](const IffChunk& c) { parseRadioForm(c); };
    handlers["_AI_"] = [this](const IffChunk& c) { parseAiForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXProf::parseRadioForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["INFO"] = [this](const uint8_t* d, size_t n) { readInfo(d, n); };
    handlers["SPCH"] = [this](const uint8_t* d, size_t n) { readSpeech(d, n); };
    handlers["OPTS"] = [this](const uint8_t* d, size_t n) { readOptions(d, n); };
    handlers["MSGS"] = [this](const uint8_t* d, size_t n) { readMessages(d, n); };
    handlers["ASKS"] = [this](const IffChunk& c) { readAsks(c.data, c.recordBytesFromFile(1)); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXProf::parseAiForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    // Its contents do not matter: having the chunk is what gives the pilot an AI.
    handlers["AI"] = [this](const uint8_t*, size_t) { hasAi = true; };
    handlers["MVRS"] = [this](const IffChunk& c) { readManeuvers(c.data, c.recordBytesFromFile(2)); };
    handlers["GOAL"] = [this](const uint8_t* d, size_t n) { readGoals(d, n); };
    handlers["ATRB"] = [this](const uint8_t* d, size_t n) { readAttributes(d, n); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXProf::readVersion(const uint8_t* data, size_t size)
{
    if (!data || size == 0) return;
    // Through the stream: a one-byte chunk gives 0 and a message rather than
    // a read past the chunk's copy.
    RecordStream stream(data, size);
    version = stream.readUShort();
}

void HXProf::readInfo(const uint8_t* data, size_t size)
{
    // The chunk holds, in order, a signed 16-bit value and then two texts, the profile text first
    // and the radio name second.
    RecordStream stream(data, size);
    infoValue = stream.readShort();
    profileText = stream.readText();
    radioName = stream.readText();
}

void HXProf::readSpeech(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    speechId = stream.readByte();
}

void HXProf::readOptions(const uint8_t* data, size_t size)
{
    // Zero bytes are dropped, so the bytes 3, 0, 5 give options {3, 5}; a null body adds nothing.
    for (size_t i = 0; data && i < size; ++i)
        if (data[i] != 0) options.push_back(data[i]);
}

void HXProf::readMessages(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    // Each record is a number byte followed by its text, repeated to the end, and a number seen
    // twice keeps its later text.
    while (!stream.atEnd()) {
        const uint8_t number = stream.readByte();
        radioMessages[number] = stream.readText();
    }
}

void HXProf::readAsks(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    // A repeated key keeps only its last value in askTable, while askValues keeps every value
    // read, so the two can differ in count.
    while (!stream.atEnd()) {
        const std::string key = stream.readText();
        std::string value = stream.readText();
        askValues.push_back(value);
        askTable[key] = std::move(value);
    }
}

void HXProf::readManeuvers(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    while (!stream.atEnd()) {
        // Byte by byte: the last entry of an odd chunk keeps its low byte
        // and takes 0 (with the stream's message) as its high byte.
        const uint8_t low = stream.readByte();
        const uint8_t high = stream.readByte();
        // The value is little-endian: low 0x05 and high 0xFE give 0xFE05, that is maneuver 5 with
        // a bonus of -2.
        maneuvers.push_back(static_cast<uint16_t>(low | high << 8));
    }
}

void HXProf::readGoals(const uint8_t* data, size_t size)
{
    // The raw bytes are appended, so several GOAL chunks concatenate into one list.
    if (data) goals.insert(goals.end(), data, data + size);
}

void HXProf::readAttributes(const uint8_t* data, size_t size)
{
    // A one-byte chunk stands for the defaults whatever its byte holds. Any other size fills all
    // nine bytes in order through the stream, which gives 0 for those the chunk lacks.
    if (size == 1) {
        attributes = kDefaultAttributes;
    } else {
        RecordStream stream(data, size);
        for (uint8_t& a : attributes) a = stream.readByte();
    }
    // This is copied after either branch, the defaults case included.
    fileAttributes = attributes;
}
