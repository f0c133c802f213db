#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

// Replaces a file's contents all at once, so that a failure part way (a full
// disc, an I/O error, a crash) never leaves the target truncated or half
// written: the bytes go to a new temporary file in the target's folder, are
// flushed and synced to the disc, and only then is the temporary file renamed
// over the target. On any failure the temporary file is removed and the
// target is left as it was.
class AtomicFile {
public:
    enum class Result {
        Written,
        CannotCreate,  // no temporary file could be made in the target's folder
        WriteFailed,   // writing, flushing, syncing or closing the temporary file failed
        RenameFailed,  // the finished file could not take the target's place
    };

    static Result replace(const std::filesystem::path& target, const uint8_t* data, size_t size);

    // How many temporary names are tried before giving up; a name in use is
    // never touched.
    static constexpr int kTemporaryNames = 100;
};
