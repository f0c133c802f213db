#include "formats/HXMidgame.h"

#include "data/IffSaxLexer.h"

#include <cstring>

HXMidgame::HXMidgame()
{
    texts.max_load_factor(1.0f);
    texts.rehash(8);
}

void HXMidgame::parse(const uint8_t* data, size_t size)
{
    currentKey.clear();
    IffHandlerMap handlers;
    for (const char* key : kMidgameKeys)
        handlers[key] = [this, key](const uint8_t* body, size_t length) { parseMidgame(key, body, length); };
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, std::move(handlers));
    currentKey.clear();
}

void HXMidgame::parseMidgame(const std::string& key, const uint8_t* data, size_t size)
{
    currentKey = key;
    // Spoken and written lines share one numbering: both groups read alike.
    const auto group = [this](const uint8_t* body, size_t length) { parseGroup(body, length); };
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, {{"DATA", group}, {"SPOK", group}});
}

void HXMidgame::parseGroup(const uint8_t* data, size_t size)
{
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, {{"TEXT", [this](const uint8_t* body, size_t length) { parseText(body, length); }}});
}

void HXMidgame::parseText(const uint8_t* data, size_t size)
{
    // A text ends at its first NUL, or with the chunk.
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = data ? std::memchr(data, 0, size) : nullptr;
    const size_t length = !data ? 0 : nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    texts[currentKey].emplace_back(text ? text : "", length);
}
