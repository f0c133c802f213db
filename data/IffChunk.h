#pragma once
#include <cstddef>
#include <cstdint>

// The bytes a chunk handler is given, with what the lexer knows of them:
// how many of the leading bytes came from the file (the rest are zeros the
// lexer added because a FORM was cut short) and which file they belong to,
// so that a lexer run over them goes on counting that file's padding. The
// facts travel with the bytes: the same chunk gives the same answers
// wherever and whenever it is asked.
class IffChunk {
public:
    IffChunk() = default;
    // A buffer taken whole: every byte is from the file, and it is a file of
    // its own. A null buffer holds nothing, whatever its size says.
    static IffChunk whole(const uint8_t* data, size_t size);

    const uint8_t* data = nullptr;
    size_t size = 0;

    // How many of the leading bytes came from the file. Readers of record
    // lists stop there, so that a cut-short file costs time and memory in
    // proportion to what it holds, not to the sizes it claims.
    size_t bytesFromFile() const { return present_; }
    // The part a reader of fixed-size records reads: whole records up to the
    // last one that has at least one byte from the file (records made only
    // of the padding say nothing).
    size_t recordBytesFromFile(size_t recordSize) const;
    // `length` bytes from `offset` (both cut to the chunk), of the same file.
    IffChunk part(size_t offset, size_t length) const;

private:
    friend class IffSaxLexer;
    IffChunk(const uint8_t* bytes, size_t length, size_t present, uint64_t* paddingLeft);

    size_t present_ = 0;
    // The zeros padding may still add to the file the bytes belong to; null
    // for a buffer that is a file of its own.
    uint64_t* paddingLeft_ = nullptr;
};
