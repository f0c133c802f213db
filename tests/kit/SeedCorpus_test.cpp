/*
 * Checks the seed corpus helper, which takes a folder from its command line, writes each added
 * seed there as a file and reports a total on finish. The constructor prints a usage line or an
 * error, and the corpus is not ok, when the folder is missing or cannot be made. A seed that fails
 * to write makes finish return 1.
 */
#include "support/OutputCapture.h"
#include "support/SeedCorpus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using vftest::OutputCapture;
using vftest::SeedCorpus;
using vftest::TempDir;

namespace {

// Keeps the argument strings alive for the char** a SeedCorpus is built from.
struct Args {
    // pointers hold addresses inside the strings' buffers, so the strings must not grow or be
    // moved once this runs.
    explicit Args(std::vector<std::string> values) : strings(std::move(values))
    {
        for (std::string& s : strings) pointers.push_back(s.data());
        // argv ends with a null pointer as main's does; argc counts only the strings.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(strings.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

} // namespace

TEST(SeedCorpus, WithoutFolderPrintsUsageAndIsNotOk)
{
    // A missing folder and an empty one are both refused; the usage line names the program by the
    // last part of its path.
    for (const std::vector<std::string>& values :
         {std::vector<std::string>{"/build/bin/seeds_demo"}, std::vector<std::string>{"/build/bin/seeds_demo", ""}}) {
        Args args(values);
        OutputCapture capture;
        SeedCorpus corpus(args.argc(), args.argv());
        capture.stop();
        EXPECT_FALSE(corpus.ok());
        EXPECT_EQ(capture.err(), "usage: seeds_demo <corpus folder>\n");
        EXPECT_EQ(capture.out(), "");
    }
}

TEST(SeedCorpus, CreatesFolderAndWritesNumberedAndNamedSeeds)
{
    TempDir tmp;
    const std::filesystem::path folder = tmp / "a/b";
    Args args({"seeds_demo", folder.string()});
    SeedCorpus corpus(args.argc(), args.argv());
    ASSERT_TRUE(corpus.ok());
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const std::vector<uint8_t> withNul{0x00, 0xFF, 0x0A, 0x00};
    corpus.add(withNul);
    corpus.add("text.cfg", std::string("a\0b\r\n", 5));
    // Unnamed seeds take numbers of their own: the named seed added between them uses none, so
    // this empty seed becomes seed1.
    corpus.add(std::vector<uint8_t>{});
    corpus.add("named.bin", std::vector<uint8_t>{7, 8});
    EXPECT_EQ(corpus.count(), 4);

    EXPECT_EQ(vftest::readFileBytes(folder / "seed0"), withNul);
    EXPECT_EQ(vftest::readFileText(folder / "text.cfg"), std::string("a\0b\r\n", 5));
    EXPECT_TRUE(std::filesystem::exists(folder / "seed1"));
    EXPECT_EQ(std::filesystem::file_size(folder / "seed1"), 0u);
    EXPECT_EQ(vftest::readFileBytes(folder / "named.bin"), (std::vector<uint8_t>{7, 8}));
    // Exactly four entries: nothing beyond the seeds lands in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 4);

    OutputCapture capture;
    EXPECT_EQ(corpus.finish(), 0);
    capture.stop();
    EXPECT_EQ(capture.out(), "4 seeds written to " + folder.string() + "\n");
}

TEST(SeedCorpus, SeedThatCannotBeWrittenFailsTheProgram)
{
    TempDir tmp;
    std::filesystem::create_directories(tmp / "corpus/taken");
    Args args({"seeds_demo", (tmp / "corpus").string()});
    SeedCorpus corpus(args.argc(), args.argv());
    ASSERT_TRUE(corpus.ok());

    OutputCapture capture;
    corpus.add("taken", std::string("x"));  // a folder stands under that name
    corpus.add("after", std::string("y"));
    const int status = corpus.finish();
    capture.stop();
    EXPECT_EQ(status, 1);
    // A failed write leaves the count at 0 and stops later seeds, so "after" is never written.
    EXPECT_EQ(corpus.count(), 0);
    EXPECT_NE(capture.err().find("seeds_demo: cannot write"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tmp / "corpus/after"));
}

TEST(SeedCorpus, FolderThatIsAFileIsNotOk)
{
    TempDir tmp;
    // The path names a plain file, so the folder cannot be created there.
    const std::filesystem::path file = tmp.write("plain", std::string("x"));
    Args args({"seeds_demo", file.string()});
    OutputCapture capture;
    SeedCorpus corpus(args.argc(), args.argv());
    capture.stop();
    EXPECT_FALSE(corpus.ok());
    EXPECT_NE(capture.err().find("seeds_demo: cannot create"), std::string::npos);
}
