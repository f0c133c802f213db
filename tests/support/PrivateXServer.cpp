#include "support/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vftest {

namespace {

// Ends a server that did not become ready, and waits for it.
void endServer(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

PrivateXServer::PrivateXServer(const std::string& screen)
{
    // A second try when the first server fails: two servers started at the
    // same moment may pick the same display number, and one of them gives up.
    for (int attempt = 0; attempt < 2 && display_.empty(); ++attempt) start(screen);
}

void PrivateXServer::start(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error_ = "fork failed";
        return;
    }
    if (pid == 0) {
        // The server goes with the test, even when the test dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        // No key auto-repeat: a key held through a test stays one press. No
        // reset when the last client leaves: a client connecting during the
        // reset is dropped, and SDL then quietly picks another video driver.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-ardelay", "600000", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);

    // Xvfb writes its display number followed by a newline once it accepts
    // clients, or closes the pipe when it gives up. A loaded machine may take
    // long to start it: the wait ends on what the server does, and only a
    // server silent for two minutes counts as hung.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        const int ready = poll(&pfd, 1, 120000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        endServer(pid);
        error_ = "Xvfb did not start";
        return;
    }
    pid_ = pid;
    display_ = ":" + number.substr(0, end);
    error_.clear();
}

PrivateXServer::~PrivateXServer()
{
    if (used_ && getenv("DISPLAY") && display_ == getenv("DISPLAY")) {
        if (hadDisplay_)
            setenv("DISPLAY", previousDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    if (pid_ > 0) {
        // A server that has not gone within five seconds of the request is
        // killed: the test must not wait on it for ever.
        kill(pid_, SIGTERM);
        int status = 0;
        for (int tries = 0; tries < 500; ++tries) {
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void PrivateXServer::use() const
{
    if (!ok()) return;
    if (!used_) {
        const char* before = getenv("DISPLAY");
        hadDisplay_ = before != nullptr;
        previousDisplay_ = before ? before : "";
        used_ = true;
    }
    setenv("DISPLAY", display_.c_str(), 1);
}

} // namespace vftest
