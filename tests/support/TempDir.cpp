/*
 * Creates a uniquely named folder under the system temp directory and removes it with all its
 * contents on destruction. Files written below it get their parent folders created first.
 * ScopedChdir swaps the working directory for a scope and restores it afterwards. Cleanup reports
 * errors through error_code overloads rather than exceptions, while failures to create, write or
 * read throw runtime_error.
 */
#include "support/TempDir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace vftest {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // The process-wide counter, the pid and a random number keep names apart between tests and
    // processes. create_directory returns false when the name already exists, so a clash simply
    // retries, up to 100 times.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "vftest-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(rd() % 1000000);
        fs::path candidate = base / name;
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    const fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open or a short write both throw.
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
}

fs::path TempDir::write(const std::string& name, const std::string& text) const
{
    return write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

ScopedChdir::ScopedChdir(const fs::path& dir) : previous_(fs::current_path())
{
    // previous_ was captured in the initialiser list before this change, so the destructor can
    // return there.
    fs::current_path(dir);
}

ScopedChdir::~ScopedChdir()
{
    std::error_code ec;
    fs::current_path(previous_, ec);
}

std::vector<uint8_t> readFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readFileText(const fs::path& path)
{
    const auto bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace vftest
