/*
 * Redirects file descriptors 1 and 2 into two unlinked temporary files from construction until
 * stop(), then restores them and reads back what was written. out() and err() both stop the
 * capture first, and stop() runs only once.
 */
#include "support/OutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace vftest {

namespace {

int makeTempFile()
{
    char name[] = "/tmp/vfcapture-XXXXXX";
    // mkstemp fills in the XXXXXX in place. Unlinking at once leaves the file reachable only
    // through the descriptor, so it vanishes on close.
    const int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name);
    return fd;
}

std::string readAll(int fd)
{
    std::string result;
    ::lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        result.append(buf, static_cast<size_t>(n));
    }
    return result;
}

void flushAll()
{
    std::cout.flush();
    std::cerr.flush();
    // Flushing every C stdio stream too means buffered printf output reaches the descriptor
    // currently on 1 and 2.
    std::fflush(nullptr);
}

} // namespace

OutputCapture::OutputCapture()
{
    // Flushing before the redirect keeps earlier buffered output out of the capture.
    flushAll();
    fileOut_ = makeTempFile();
    fileErr_ = makeTempFile();
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    ::dup2(fileOut_, 1);
    ::dup2(fileErr_, 2);
    capturing_ = true;
}

OutputCapture::~OutputCapture()
{
    stop();
    if (fileOut_ >= 0) ::close(fileOut_);
    if (fileErr_ >= 0) ::close(fileErr_);
}

void OutputCapture::stop()
{
    if (!capturing_) return;
    // Flushing before restoring sends output still buffered into the capture files.
    flushAll();
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    capturing_ = false;
    out_ = readAll(fileOut_);
    err_ = readAll(fileErr_);
}

const std::string& OutputCapture::out()
{
    stop();
    return out_;
}

const std::string& OutputCapture::err()
{
    stop();
    return err_;
}

} // namespace vftest
