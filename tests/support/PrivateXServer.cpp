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

PrivateXServer::PrivateXServer(const std::string& screen)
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
    pid_ = pid;
    close(fds[1]);

    // Xvfb writes its display number followed by a newline once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&pfd, 1, 10000) <= 0)
            break;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        error_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + number.substr(0, end);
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
