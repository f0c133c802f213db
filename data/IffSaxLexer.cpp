#include "data/IffSaxLexer.h"

#include "platform/ZeroedPages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace {

std::string& assetBaseFolder()
{
    static std::string folder;
    return folder;
}

// A tag as it is looked up and printed: its bytes up to the first NUL (tags
// are not NUL-terminated in the file, and are at most four bytes).
std::string trimmedTag(const std::string& tag)
{
    return tag.substr(0, std::min(tag.find('\0'), size_t{4}));
}

} // namespace

void setAssetBaseFolder(const std::string& path)
{
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    assetBaseFolder() = std::move(folder);
}

std::string getAssetBaseFolder()
{
    return assetBaseFolder();
}

IffSaxLexer::IffSaxLexer() = default;
IffSaxLexer::~IffSaxLexer() = default;

bool IffSaxLexer::parseMemory(const uint8_t* data, size_t size, IffHandlerMap handlers)
{
    return parseMemory(IffChunk::whole(data, size), std::move(handlers));
}

bool IffSaxLexer::parseMemory(const IffChunk& chunk, IffHandlerMap handlers)
{
    data_ = chunk.data;
    size_ = chunk.data ? chunk.size : 0;
    present_ = std::min(chunk.bytesFromFile(), size_);
    // A chunk handed out by a lexer is part of its file; a buffer taken
    // whole is a file of its own, with padding still to give.
    ownPaddingLeft_ = kMaxPaddedForm;
    paddingLeft_ = chunk.paddingLeft_ ? chunk.paddingLeft_ : &ownPaddingLeft_;
    stream_.setBuffer(data_, size_);
    parseChunks(handlers);
    // Handlers got private copies; nothing refers to the padded copy any more.
    padded_.reset();
    data_ = nullptr;
    size_ = 0;
    present_ = 0;
    stream_ = ByteStream();
    return true;
}

bool IffSaxLexer::parseFile(const char* name, IffHandlerMap handlers)
{
    const std::string given = name ? name : "";
    const bool bare = given.find_first_of("/\\") == std::string::npos;
    const std::string path = bare ? getAssetBaseFolder() + given : given;

    // Data files are only read: a read-only install must load as well.
    std::ifstream file(path, std::ios::binary);
    std::printf("IFF SAX:opening %s\n", path.c_str());
    std::streamoff length = -1;
    std::error_code error;
    if (file && !std::filesystem::is_directory(path, error)) {
        file.seekg(0, std::ios::end);
        length = file.tellg();
        file.seekg(0, std::ios::beg);
    }
    if (!file || length < 0) {
        std::printf("IFF SAX:Unable to open IFF archive: '%s'.\n", given.c_str());
        return false;
    }

    // Read by blocks rather than trusting the length for one allocation: a
    // special file may report a length it does not have.
    fileBytes_.clear();
    fileBytes_.reserve(static_cast<size_t>(std::min<std::streamoff>(length, kMaxPaddedForm)));
    char block[1 << 16];
    for (;;) {
        file.read(block, sizeof block);
        const std::streamsize got = file.gcount();
        if (got <= 0) break;
        fileBytes_.insert(fileBytes_.end(), block, block + got);
    }
    std::printf("file %s read %zu bytes should be %zu\n", path.c_str(), fileBytes_.size(), static_cast<size_t>(length));

    name_ = given;
    file.close();
    parseMemory(fileBytes_.data(), fileBytes_.size(), std::move(handlers));
    fileBytes_ = {};
    return true;
}

void IffSaxLexer::parseChunks(const IffHandlerMap& handlers)
{
    // The loop runs on its own offset beside the stream's position. The two
    // agree on well-formed data; on damaged data the offset never falls behind
    // the position and grows by at least four per chunk, so the loop ends.
    //
    // A tag of four zero bytes ends the walk: no chunk is tagged so, and the
    // zeros that pad a cut-short FORM would otherwise be walked as millions of
    // empty chunks.
    uint64_t offset = 0;
    while (offset < size_) {
        const std::vector<uint8_t> tagBytes = stream_.readBytes(4);
        offset += 4;
        if (offset >= size_) break;  // a tag with nothing behind it
        if (std::all_of(tagBytes.begin(), tagBytes.end(), [](uint8_t b) { return b == 0; })) break;
        const std::string tag(tagBytes.begin(), tagBytes.end());
        if (tag == "FORM")
            handleForm(handlers, offset);
        else
            handleChunk(handlers, tag, offset);
    }
}

void IffSaxLexer::handleForm(const IffHandlerMap& handlers, uint64_t& offset)
{
    const uint32_t declared = stream_.readUInt32BE();
    const uint64_t padded = uint64_t{declared} + (declared & 1);

    // A FORM that begins the buffer but claims more than the buffer holds is a
    // file cut short: continue over a zero-filled copy of the claimed size, so
    // the handler still gets the FORM's full length. Beyond a sane size, or
    // when the file has had all the padding it may have, the body is cut to
    // the bytes present instead.
    const uint64_t added = padded + 8 > size_ ? padded + 8 - size_ : 0;
    if (offset == 4 && added > 0 && padded + 8 <= kMaxPaddedForm && added <= *paddingLeft_) {
        *paddingLeft_ -= added;
        const size_t grown = static_cast<size_t>(padded + 8);
        ZeroedBytes copy = ZeroedPages::zeroed(grown);
        if (present_ > 0) std::memcpy(copy.get(), data_, present_);
        const size_t position = stream_.getPosition();
        padded_ = std::move(copy);
        data_ = padded_.get();
        size_ = grown;
        stream_.setBuffer(data_, size_);
        stream_.skip(position);
    }

    const std::vector<uint8_t> typeBytes = stream_.readBytes(4);
    offset += 8;
    const std::string type(typeBytes.begin(), typeBytes.end());

    // The body after the type, pad byte included; a declared size below 4
    // leaves no body rather than a negative length.
    const int64_t adjusted = static_cast<int64_t>(padded) + formAdjust;
    const uint64_t body = adjusted > 0 ? static_cast<uint64_t>(adjusted) : 0;

    const auto handler = handlers.find(type);
    if (handler != handlers.end()) {
        // Only the bytes present are handed over: a size field is no licence
        // to allocate gigabytes.
        const size_t position = stream_.getPosition();
        const size_t left = position < size_ ? size_ - position : 0;
        const size_t length = static_cast<size_t>(std::min<uint64_t>(body, left));
        size_t present = 0;
        ZeroedBytes copy = copyOut(length, present);
        handler->second(IffChunk(copy.get(), length, present, paddingLeft_));
        offset += length;
    } else {
        std::printf("%s not handled\n", trimmedTag(type).c_str());
        dropBytes(body);
        offset += body;
    }
}

void IffSaxLexer::handleChunk(const IffHandlerMap& handlers, const std::string& tag, uint64_t& offset)
{
    uint64_t length = stream_.readUInt32BE();
    if (length > size_) {
        // Not a size at all: the chunk has none and runs to the end of the buffer.
        stream_.moveBack(4);
        offset -= 4;
        length = size_ - 4;
    }
    offset += 4;

    const std::string key = trimmedTag(tag);
    const auto handler = handlers.find(key);
    if (handler != handlers.end()) {
        if (length == 0) {
            handler->second(IffChunk(nullptr, 0, 0, paddingLeft_));
            return;
        }
        size_t present = 0;
        ZeroedBytes copy = copyOut(static_cast<size_t>(length), present);
        if (length & 1) skipPadding(key, offset);
        handler->second(IffChunk(copy.get(), static_cast<size_t>(length), present, paddingLeft_));
        offset += length;
    } else {
        std::printf("%s not handled\n", key.c_str());
        if (length == 0) return;
        stream_.skip(static_cast<size_t>(length));
        if (length & 1) skipPadding(key, offset);
        offset += length;
    }
}

void IffSaxLexer::skipPadding(const std::string& tag, uint64_t& offset)
{
    // Odd-sized data is followed by a pad byte, which some files leave out.
    // A 0 is taken as the pad; so is a byte equal to the one after it (the pad
    // was written as a copy of the next byte) and a lone last byte. At the very
    // end peekByte gives 0, so a missing final pad byte passes silently.
    const uint8_t next = stream_.peekByte();
    const bool oneLeft = stream_.getPosition() + 1 == stream_.getSize();
    if (next == 0 || next == stream_.peekNextByte() || oneLeft) {
        stream_.skip(1);
        offset += 1;
        return;
    }
    std::printf("IFF SAX: Expected padding byte not found after chunk %s\n", tag.c_str());
}

IffSaxLexer::ZeroedBytes IffSaxLexer::copyOut(size_t length, size_t& present)
{
    present = 0;
    if (length == 0) return nullptr;
    ZeroedBytes copy = ZeroedPages::zeroed(length);
    const size_t before = stream_.getPosition();
    // Bytes past present_ are known zeros: they are passed over, not copied.
    const size_t real = before < present_ ? std::min(length, present_ - before) : 0;
    if (real == length) {
        stream_.readInto(copy.get(), length);
    } else {
        stream_.readInto(copy.get(), real);
        const size_t left = before + real < size_ ? size_ - (before + real) : 0;
        // The known zeros are passed over, never copied (the copy is zero
        // already); a length that runs past the buffer still reads its end,
        // so the overrun is reported as any read there is.
        const size_t zeros = std::min(length - real, left);
        stream_.skip(zeros);
        if (length - real > zeros) stream_.readInto(copy.get() + real + zeros, length - real - zeros);
    }
    present = std::min(stream_.getPosition() - before, real);
    return copy;
}

void IffSaxLexer::dropBytes(uint64_t count)
{
    if (count == 0) return;
    const size_t position = stream_.getPosition();
    if (position >= size_) {
        stream_.readBytes(1);  // reports the read past the end, as any read there does
        return;
    }
    stream_.skip(static_cast<size_t>(std::min<uint64_t>(count, size_ - position)));
}
