/*
 * Wraps StormLib's implode and explode, which pull input and push output through callbacks. A Job
 * carries the input vector, a read position and the output vector. readPiece copies the next piece
 * into the library's buffer and advances the position, and writePiece appends what the library
 * hands back. stormImplode throws on a nonzero result, while stormExplode returns explode's code
 * for the caller to check.
 */
#include "support/StormDcl.h"

#include <cstring>
#include <stdexcept>

// Exported by libstorm but not declared in its header.
extern "C" {
unsigned int implode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf, void* param,
                     unsigned int* type, unsigned int* dsize);
unsigned int explode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf, void* param);
}

namespace vftest {

namespace {

// Larger than either routine's state (about 36 KiB for implode).
constexpr size_t kWorkSize = kStormWorkSize;

// Passed to both callbacks as the library's opaque param.
struct Job {
    const std::vector<uint8_t>* in;
    size_t position;
    std::vector<uint8_t>* out;
};

unsigned int readPiece(char* buf, unsigned int* size, void* param)
{
    auto* job = static_cast<Job*>(param);
    // Once the position reaches the end, n is 0 and the call returns 0.
    size_t n = job->in->size() - job->position;
    // Clamped to the capacity the library offers: with 5000 bytes left and *size 2048, 2048 bytes
    // are copied.
    if (n > *size) n = *size;
    std::memcpy(buf, job->in->data() + job->position, n);
    job->position += n;
    return static_cast<unsigned int>(n);
}

void writePiece(char* buf, unsigned int* size, void* param)
{
    auto* job = static_cast<Job*>(param);
    job->out->insert(job->out->end(), buf, buf + *size);
}

} // namespace

std::vector<uint8_t> stormImplode(const std::vector<uint8_t>& data, DclMode mode, unsigned dictionarySize)
{
    std::vector<uint8_t> out;
    std::vector<char> work(kWorkSize, 0);
    Job job{&data, 0, &out};
    // Copied into locals because implode takes both by pointer.
    unsigned int type = static_cast<unsigned int>(mode);
    unsigned int dsize = dictionarySize;
    if (implode(readPiece, writePiece, work.data(), &job, &type, &dsize) != 0)
        throw std::runtime_error("StormLib implode failed");
    return out;
}

unsigned stormExplode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, char* work)
{
    Job job{&in, 0, &out};
    // Output is appended after whatever `out` already holds.
    return explode(readPiece, writePiece, work, &job);
}

unsigned stormExplode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    std::vector<char> work(kWorkSize, 0);
    return stormExplode(in, out, work.data());
}

} // namespace vftest
