#pragma once
#include "data/ByteStream.h"
#include "data/IffChunk.h"
#include "data/IffChunkHandler.h"
#include "platform/ZeroedPages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One FORM level of a reader: chunk tag or FORM type to handler, matched byte
// for byte. Readers bind member functions of the reading object.
using IffHandlerMap = std::unordered_map<std::string, IffChunkHandler>;

// The folder that parseFile puts in front of bare file names, kept with a
// trailing '/'. Set once at start-up (before the loading thread starts), then
// only read. An empty path leaves it empty, so names resolve against the
// working directory.
void setAssetBaseFolder(const std::string& path);
std::string getAssetBaseFolder();

// Walks an IFF buffer chunk by chunk and hands each chunk to the handler
// registered for its tag, instead of building a tree: a FORM goes to the
// handler of its type with the bytes after the type, any other chunk to the
// handler of its tag with its data. Nesting is done by the handlers, which run
// a fresh lexer over the body they receive.
//
// The lexer is lenient, since the game's files are not always well formed:
// unknown tags are reported and skipped, a missing pad byte is tolerated, a
// FORM that begins the buffer but runs past its end is padded with zeros, and a
// chunk size larger than the whole buffer is taken to mean the chunk has no
// size field. Damaged sizes never lead to reads outside the buffer or to
// allocations beyond what the buffer (or the bounded zero padding) holds.
//
// The zeros that padding adds are counted for the whole file, not for each
// FORM: a chunk a handler is given carries the count of its file, and a
// lexer run over that chunk goes on with it, so the FORMs of the whole file
// may add at most kMaxPaddedForm zeros beyond the bytes they were given. A
// FORM whose padding no longer fits is cut to the bytes present, as one
// beyond the limit always was. Nested FORMs that claim no more than the FORM
// around them (a file cut short, however deep) add nothing and get their
// full lengths.
class IffSaxLexer {
public:
    IffSaxLexer();
    ~IffSaxLexer();
    IffSaxLexer(const IffSaxLexer&) = delete;
    IffSaxLexer& operator=(const IffSaxLexer&) = delete;

    // Parses a buffer the caller owns, taken whole as a file of its own.
    // Always true: damage is reported, not refused.
    bool parseMemory(const uint8_t* data, size_t size, IffHandlerMap handlers);
    // Parses the bytes a handler was given, as part of the file they came
    // from: the zeros of a cut-short FORM are known as such, and padding is
    // counted against that file.
    bool parseMemory(const IffChunk& chunk, IffHandlerMap handlers);

    // Reads a whole file and parses it. A name without '/' or '\' is taken
    // from the asset base folder. False when the file cannot be read.
    bool parseFile(const char* name, IffHandlerMap handlers);
    bool parseFile(const std::string& name, IffHandlerMap handlers) { return parseFile(name.c_str(), std::move(handlers)); }

    // The chunk loop over the current buffer.
    void parseChunks(const IffHandlerMap& handlers);

    // Added to a FORM's padded size to give the length of the body handed to
    // its handler: -4, the four bytes of the FORM type.
    int32_t formAdjust = -4;

    // The largest size to which a FORM that begins the buffer but is cut
    // short is padded with zeros; beyond it the body is cut to the bytes
    // present. Also the most zeros that padding adds to one file in all.
    static constexpr uint64_t kMaxPaddedForm = 64u * 1024u * 1024u;

private:
    using ZeroedBytes = ZeroedPages::Block;

    void handleForm(const IffHandlerMap& handlers, uint64_t& offset);
    void handleChunk(const IffHandlerMap& handlers, const std::string& tag, uint64_t& offset);
    void skipPadding(const std::string& tag, uint64_t& offset);
    // A private copy of the next `length` bytes; bytes the buffer does not
    // hold stay zero. Null for length 0. `present` gives how many leading
    // bytes of the copy came from real data; the rest is zeros.
    ZeroedBytes copyOut(size_t length, size_t& present);
    // Passes over the body of an unhandled FORM.
    void dropBytes(uint64_t count);

    ByteStream stream_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t present_ = 0;                 // leading bytes of data_ not known to be zero
    std::string name_;
    std::vector<uint8_t> fileBytes_;     // the bytes parseFile read
    ZeroedBytes padded_;                 // the zero-padded copy of a cut-short FORM
    // The zeros padding may still add to the file being parsed: this
    // lexer's own count when the buffer is a file of its own, else the count
    // carried by the chunk it was given.
    uint64_t ownPaddingLeft_ = kMaxPaddedForm;
    uint64_t* paddingLeft_ = &ownPaddingLeft_;
};
