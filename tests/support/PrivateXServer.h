#pragma once
#include <string>

namespace vftest {

// An Xvfb server of the test's own, so that input sent through XTest reaches
// only this test's window even when other window tests run at the same time
// on the shared display. The server is started by the constructor and ended
// by the destructor; use() points DISPLAY at it for SDL and Xlib, and the
// destructor points it back where it was, so that later tests of the same
// program do not open windows on a server that is gone.
class PrivateXServer {
public:
    // `screen`: the screen's size and depth, as Xvfb takes it.
    explicit PrivateXServer(const std::string& screen = "640x480x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }  // ":N"
    void use() const;

private:
    void start(const std::string& screen);

    int pid_ = -1;
    std::string display_;
    // DISPLAY before the first use(); `hadDisplay_` tells an empty value from none.
    mutable bool used_ = false;
    mutable bool hadDisplay_ = false;
    mutable std::string previousDisplay_;
    std::string error_;
};

} // namespace vftest
