/*
 * Reads the text lines of a midgame file: parse registers one handler per key in kMidgameKeys for
 * the top-level walk, each midgame handler records its key in currentKey and walks its DATA and
 * SPOK groups, and each TEXT chunk found in them is appended to texts under that key. Texts go
 * into one list per key in the order they are met, and currentKey is empty again once parse
 * returns.
 */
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
    const IffChunk chunk = IffChunk::whole(data, size);
    currentKey.clear();
    IffHandlerMap handlers;
    for (const char* key : kMidgameKeys)
        handlers[key] = [this, key](const IffChunk& c) { parseMidgame(key, c); };
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, std::move(handlers));
    currentKey.clear();
}

void HXMidgame::parseMidgame(const std::string& key, const IffChunk& chunk)
{
    currentKey = key;
    // Spoken and written lines share one numbering: both groups read alike.
    const auto group = [this](const IffChunk& c) { parseGroup(c); };
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, {{"DATA", group}, {"SPOK", group}});
}

void HXMidgame::parseGroup(const IffChunk& chunk)
{
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, {{"TEXT", [this](const uint8_t* body, size_t length) { parseText(body, length); }}});
}

void HXMidgame::parseText(const uint8_t* data, size_t size)
{
    // A text ends at its first NUL, or with the chunk.
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = data ? std::memchr(data, 0, size) : nullptr;
    // A null body gives length 0. Otherwise the text stops at the first NUL or runs to the end of
    // the chunk: the bytes "AB\0C" with size 4 give length 2, and "ABC" with size 3 gives 3.
    const size_t length = !data ? 0 : nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    texts[currentKey].emplace_back(text ? text : "", length);
}
