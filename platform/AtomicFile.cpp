#include "platform/AtomicFile.h"

#include <cstdio>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Pushes what the system still holds for the file to the disc.
bool syncToDisc(std::FILE* file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Makes the rename itself durable: until the folder's entry is on the disc a
// crash may bring back the old save (never a damaged one). Where the system
// has no such step the rename stands as it is.
void syncFolder(const std::filesystem::path& folder)
{
#ifndef _WIN32
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
#else
    (void)folder;
#endif
}

// A fresh file beside the target, created exclusively so that nothing already
// there is ever opened or truncated.
std::FILE* createTemporary(const std::filesystem::path& target, std::filesystem::path& made)
{
    const std::filesystem::path folder = target.parent_path();
    const std::string base = "." + target.filename().string() + ".tmp";
    for (int i = 0; i < AtomicFile::kTemporaryNames; ++i) {
        const std::filesystem::path candidate = folder / (base + std::to_string(i));
        if (std::FILE* file = std::fopen(candidate.string().c_str(), "wbx")) {
            made = candidate;
            return file;
        }
    }
    return nullptr;
}

} // namespace

AtomicFile::Result AtomicFile::replace(const std::filesystem::path& target, const uint8_t* data, size_t size)
{
    std::filesystem::path temporary;
    std::FILE* file = createTemporary(target, temporary);
    if (!file) return Result::CannotCreate;

    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    written = std::fflush(file) == 0 && written;
    written = written && syncToDisc(file);
    written = std::fclose(file) == 0 && written;

    std::error_code error;
    if (!written) {
        std::filesystem::remove(temporary, error);
        return Result::WriteFailed;
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Result::RenameFailed;
    }
    syncFolder(target.parent_path());
    return Result::Written;
}
