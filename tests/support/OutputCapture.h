#pragma once
#include <string>

namespace vftest {

// Captures what the code under test writes to standard output and standard
// error (printf, std::cout, fprintf(stderr) alike) by redirecting the file
// descriptors into temporary files. Both streams are flushed before the
// redirection starts and before it is read.
class OutputCapture {
public:
    OutputCapture();   // starts capturing
    ~OutputCapture();  // restores the streams if still capturing

    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Stops capturing (idempotent) and returns what was written.
    void stop();
    const std::string& out();
    const std::string& err();

private:
    int savedOut_ = -1;
    int savedErr_ = -1;
    int fileOut_ = -1;
    int fileErr_ = -1;
    bool capturing_ = false;
    std::string out_;
    std::string err_;
};

} // namespace vftest
