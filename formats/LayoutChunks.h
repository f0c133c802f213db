#pragma once
#include "data/IffSaxLexer.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Small pieces the chunk readers share.

// Walks a FORM's body with the handlers of its level, as part of the file
// the body came from.
inline void walkForm(const IffChunk& body, IffHandlerMap handlers)
{
    IffSaxLexer().parseMemory(body, std::move(handlers));
}

// A chunk's bytes as a vector (empty for a chunk without bytes): the bytes
// the file holds. In a file cut short the zeros that pad the chunk up to its
// claimed size are left out, so a few bytes claiming megabytes cost a few
// bytes; the records kept from it are read with their sizes checked, and a
// field past the end reads as zero, as the padding would.
inline std::vector<uint8_t> chunkBytes(const IffChunk& chunk)
{
    return chunk.data ? std::vector<uint8_t>(chunk.data, chunk.data + chunk.bytesFromFile()) : std::vector<uint8_t>{};
}

// A handler that keeps the chunk's bytes in `bytes`, replacing what was there.
inline IffChunkHandler bytesInto(std::vector<uint8_t>& bytes)
{
    return [&bytes](const IffChunk& chunk) { bytes = chunkBytes(chunk); };
}

// A handler for chunks that are accepted and not read.
inline void ignoreChunk(const uint8_t*, size_t) {}
