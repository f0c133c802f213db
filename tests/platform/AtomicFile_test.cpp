/*
 * Tests AtomicFile::replace, which writes a buffer to a target path by way of a temporary file in
 * the same folder and reports Written, CannotCreate or RenameFailed. The tests check the contents
 * written, that only the target remains afterwards, that temporary names already in use are
 * skipped and left alone, and that a failure leaves the target and the folder as they were.
 * namesIn lists a folder sorted, so listings compare as plain vectors.
 */
#include "platform/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // directory_iterator gives no set order, hence the sort.
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

AtomicFile::Result replace(const fs::path& target, const Bytes& bytes)
{
    return AtomicFile::replace(target, bytes.data(), bytes.size());
}

TEST(AtomicFile, WritesAndReplacesLeavingOnlyTheTarget)
{
    TempDir dir;
    const fs::path target = dir / "CAREER.SAV";
    EXPECT_EQ(replace(target, Bytes{1, 2, 3}), AtomicFile::Result::Written);
    EXPECT_EQ(readFileBytes(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(replace(target, Bytes{9}), AtomicFile::Result::Written);
    EXPECT_EQ(readFileBytes(target), Bytes{9});
    // A null buffer with length 0 is accepted and empties the file.
    EXPECT_EQ(AtomicFile::replace(target, nullptr, 0), AtomicFile::Result::Written);
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"CAREER.SAV"});
}

TEST(AtomicFile, ATemporaryNameInUseIsNeverTouched)
{
    TempDir dir;
    // Temporary names take the form .<target>.tmp<N>. With tmp0 taken, the write uses another slot
    // and leaves tmp0 untouched.
    dir.write(".CAREER.SAV.tmp0", std::string("someone else's"));
    EXPECT_EQ(replace(dir / "CAREER.SAV", Bytes{4}), AtomicFile::Result::Written);
    EXPECT_EQ(readFileText(dir / ".CAREER.SAV.tmp0"), "someone else's");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".CAREER.SAV.tmp0", "CAREER.SAV"}));

    // When every one of the kTemporaryNames slots is taken, no temporary file can be made, and the
    // target is never created.
    for (int i = 0; i < AtomicFile::kTemporaryNames; ++i) dir.write(".FULL.SAV.tmp" + std::to_string(i), std::string("x"));
    EXPECT_EQ(replace(dir / "FULL.SAV", Bytes{4}), AtomicFile::Result::CannotCreate);
    EXPECT_FALSE(fs::exists(dir / "FULL.SAV"));
}

TEST(AtomicFile, FailuresLeaveTheTargetAsItWasAndNoTemporaryFile)
{
    TempDir dir;
    // A missing parent folder gives CannotCreate, and the folder is not created.
    EXPECT_EQ(replace(dir / "missing" / "CAREER.SAV", Bytes{1}), AtomicFile::Result::CannotCreate);
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // A folder in the target's place cannot be replaced by a file.
    dir.write("TAKEN.SAV/inside", std::string("kept"));
    EXPECT_EQ(replace(dir / "TAKEN.SAV", Bytes{1}), AtomicFile::Result::RenameFailed);
    EXPECT_EQ(readFileText(dir / "TAKEN.SAV" / "inside"), "kept");
    // Only the folder is listed: the temporary file was removed after the rename failed.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"TAKEN.SAV"});
}

} // namespace
