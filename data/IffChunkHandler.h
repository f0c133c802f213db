#pragma once
#include "data/IffChunk.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

// What a reader registers for a tag. A handler that reads only the bytes
// takes (data, size); one that needs to know what the lexer knows of them
// (how many came from the file, or which file a nested walk belongs to)
// takes the chunk itself. Both get a private copy valid only for the call
// (data is null when size is 0).
class IffChunkHandler {
public:
    IffChunkHandler() = default;

    template <class F>
        requires std::invocable<F&, const IffChunk&>
    IffChunkHandler(F handler) : call_(std::move(handler))
    {
    }

    template <class F>
        requires(std::invocable<F&, const uint8_t*, size_t> && !std::invocable<F&, const IffChunk&>)
    IffChunkHandler(F handler)
        : call_([bytesOnly = std::move(handler)](const IffChunk& chunk) mutable { bytesOnly(chunk.data, chunk.size); })
    {
    }

    void operator()(const IffChunk& chunk) const { call_(chunk); }
    explicit operator bool() const { return static_cast<bool>(call_); }

private:
    std::function<void(const IffChunk&)> call_;
};
