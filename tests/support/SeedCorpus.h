#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vftest {

// The folder a seeds_<name> program fills with the starting corpus of its fuzz
// target. Built from the program's arguments: the folder is argv[1], created
// when missing. Without it the usage line is printed and ok() is false.
//
//   vftest::SeedCorpus corpus(argc, argv);
//   if (!corpus.ok()) return 2;
//   corpus.add(bytes);
//   return corpus.finish();
class SeedCorpus {
public:
    SeedCorpus(int argc, char** argv);

    bool ok() const { return ok_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }

    // A seed under the next number ("seed0", "seed1", ...). A seed that cannot
    // be written is reported on stderr, and nothing more is written after it.
    void add(const std::vector<uint8_t>& bytes);
    // A seed under a name of its own.
    void add(const std::string& name, const std::vector<uint8_t>& bytes);
    void add(const std::string& name, const std::string& text);
    // Three small files whose FORMs (`types`, from the top down, the last
    // holding `leaf`) claim 64 MB: one claiming FORM, 256 side by side, and
    // every FORM claiming (IffWriter::claimingForms), named "<name>-one",
    // "<name>-256" and "<name>-nested".
    void addClaimingForms(const std::string& name, const std::vector<std::string>& types,
                          const std::vector<uint8_t>& leaf);

    // Seeds written so far.
    int count() const { return count_; }

    // Says how many seeds were written where and returns the program's exit
    // status: 1 when a seed could not be written, else 0.
    int finish() const;

private:
    void write(const std::string& name, const char* data, size_t size);

    std::string program_;
    std::filesystem::path folder_;
    bool ok_ = false;
    int count_ = 0;
    int numbered_ = 0;
};

} // namespace vftest
