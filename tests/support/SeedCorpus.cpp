/*
 * Writes fuzz seed files into a folder named on the command line. The constructor checks the
 * argument and creates the folder; each add() goes through write(), which counts the files that
 * succeed. The first failure turns ok_ off, and from then on every later add() is skipped.
 * finish() reports the count and turns ok_ into the exit status.
 */
#include "support/SeedCorpus.h"

#include "support/IffWriter.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace vftest {

SeedCorpus::SeedCorpus(int argc, char** argv)
    : program_(argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "seeds")
{
    // An empty argument counts as missing, and ok_ stays false.
    if (argc < 2 || !argv[1] || !*argv[1]) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", program_.c_str());
        return;
    }
    folder_ = argv[1];
    std::error_code error;
    // The error_code overload reports failure instead of throwing. An already existing folder is
    // not an error, and is_directory rejects a path that exists as a plain file.
    std::filesystem::create_directories(folder_, error);
    if (error || !std::filesystem::is_directory(folder_)) {
        std::fprintf(stderr, "%s: cannot create %s\n", program_.c_str(), folder_.string().c_str());
        return;
    }
    ok_ = true;
}

void SeedCorpus::add(const std::vector<uint8_t>& bytes)
{
    // numbered_ advances even when the write is skipped or fails, so names stay unique.
    add("seed" + std::to_string(numbered_++), bytes);
}

void SeedCorpus::add(const std::string& name, const std::vector<uint8_t>& bytes)
{
    write(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SeedCorpus::add(const std::string& name, const std::string& text)
{
    write(name, text.data(), text.size());
}

void SeedCorpus::addClaimingForms(const std::string& name, const std::vector<std::string>& types,
                                  const std::vector<uint8_t>& leaf)
{
    // This is the size that every FORM claims: 64 MiB less 8 bytes.
    constexpr uint32_t kClaimed = (64u << 20) - 8;
    add(name + "-one", IffWriter::claimingForms(types, leaf, IffWriter::Claim::One, kClaimed));
    add(name + "-256", IffWriter::claimingForms(types, leaf, IffWriter::Claim::Repeated, kClaimed));
    add(name + "-nested", IffWriter::claimingForms(types, leaf, IffWriter::Claim::Nested, kClaimed));
}

void SeedCorpus::write(const std::string& name, const char* data, size_t size)
{
    // This also covers a constructor that failed, so no file goes to an empty folder path.
    if (!ok_) return;
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(size));
    // The stream is closed before it is checked, so errors during the final flush are caught too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", program_.c_str(), (folder_ / name).string().c_str());
        ok_ = false;
        return;
    }
    ++count_;
}

// Returns 1 when the folder was never set up as well as when a write failed.
int SeedCorpus::finish() const
{
    if (!ok_) return 1;
    std::printf("%d seeds written to %s\n", count_, folder_.string().c_str());
    return 0;
}

} // namespace vftest
