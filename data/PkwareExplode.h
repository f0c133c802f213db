#pragma once
#include <cstddef>
#include <cstdint>

// Decompression of the PKWare Data Compression Library's implode format: a
// mode byte (0 binary, 1 ASCII literals), a dictionary-size byte (4, 5 or 6:
// a window of 1024, 2048 or 4096 bytes), then a bit stream read
// least-significant bit first of literals and (length, distance) copies coded
// with the format's fixed tables, ended by the copy length 519.

// Fills `buffer` with up to `requested` bytes and returns how many it gave
// (0 at the end of the input).
using PkwareReadCallback = size_t (*)(uint8_t* buffer, size_t requested, void* context);
// Takes `count` bytes of output.
using PkwareWriteCallback = void (*)(const uint8_t* buffer, size_t count, void* context);

enum PkwareResult : int {
    kPkwareOk = 0,             // the end code was reached
    kPkwareBadDictionary = 1,  // dictionary size byte not 4, 5 or 6
    kPkwareBadMode = 2,        // literal mode byte neither 0 nor 1
    kPkwareTooShort = 3,       // the first read brought 4 bytes or fewer
    kPkwareAborted = 4,        // the input ended before the end code
};

// The decoder's whole state. The caller provides it (one per concurrent call)
// zero-filled; the decoder never allocates.
struct PkwareWorkArea {
    static constexpr size_t kInputSize = 2048;
    // Output is handed on in pieces of this size; the window keeps as much
    // history before the output position.
    static constexpr size_t kPieceSize = 4096;
    // Two pieces plus the longest copy that can start just before the flush
    // point, plus slack for copies made in whole words.
    static constexpr size_t kWindowSize = 2 * kPieceSize + 518 + 8;

    uint32_t mode;
    uint32_t dictionaryBits;
    uint32_t dictionaryMask;
    uint64_t bitBuffer;
    uint32_t bitCount;
    uint32_t inputFill;
    uint32_t inputPosition;
    bool inputEnded;
    size_t outputPosition;
    PkwareReadCallback read;
    PkwareWriteCallback write;
    void* context;
    uint8_t input[kInputSize];
    uint8_t window[kWindowSize];
};

// Decodes the stream that `read` supplies, handing the output to `write` in
// pieces of 4096 bytes (the last one shorter). Returns a PkwareResult.
int pkwareExplode(PkwareReadCallback read, PkwareWriteCallback write, PkwareWorkArea* work, void* context);

// Explodes `size` bytes at `data` into a fresh block allocated with new[] that
// belongs to the caller, and sets `outSize` to its length. Any failure gives
// null and size 0, as does an empty output (no block to hand over); so does an
// output past kMaxExplodedSize, which bounds what hostile input can allocate.
uint8_t* pkwareDecompress(const uint8_t* data, size_t size, size_t& outSize);

constexpr size_t kMaxExplodedSize = size_t{64} << 20;
