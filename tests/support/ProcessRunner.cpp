/*
 * Starts a program as a child in its own process group. Its standard output and error go into two
 * pipes, and its standard input comes from /dev/null. One loop then drains both pipes, reaps the
 * child, calls the optional hook and enforces the time limit. The child's environment is the
 * caller's, with unsetEnv removed and env laid over it.
 */
#include "support/ProcessRunner.h"

#include "support/BuildPaths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vftest {

std::filesystem::path programPath(const std::string& name)
{
    // The sanitizer pass runs a whole-program test on its own build's program.
    const char* other = std::getenv("VF_PROGRAM_DIR");
    // An empty VF_PROGRAM_DIR counts as unset.
    return (other && *other ? std::filesystem::path(other) : binDir()) / name;
}

namespace {

std::vector<std::string> buildEnvironment(const ProcessOptions& options)
{
    // The map keeps one value per name: a name repeated in environ keeps its last value, and the
    // result comes out sorted by name.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        // Entries without '=' are dropped.
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Removal runs before env is applied, so a name listed in both ends up set to its env value.
    for (const auto& name : options.unsetEnv) vars.erase(name);
    for (const auto& [k, v] : options.env) vars[k] = v;
    std::vector<std::string> result;
    for (const auto& [k, v] : vars) result.push_back(k + "=" + v);
    return result;
}

// Reads until the nonblocking pipe is empty. End of file, or any error but EAGAIN or EINTR, marks
// the pipe closed. EAGAIN or EINTR leaves it open for the next round of the loop.
void drain(int fd, std::string& into, bool& open)
{
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) open = false;
        else if (errno != EAGAIN && errno != EINTR) open = false;
        return;
    }
}

} // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const ProcessOptions& options)
{
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

    std::vector<std::string> argStrings;
    // argv[0] is the program path itself, and execve takes it as given, with no PATH search.
    argStrings.push_back(program.string());
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Everything the child needs is built before fork, so the child allocates nothing between fork
    // and execve.
    std::vector<std::string> envStrings = buildEnvironment(options);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string workDir = options.workingDir.string();

    // Flushing first keeps the child from inheriting stdio data still buffered in the parent and
    // writing it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // Both the child and the parent call setpgid, so the group exists whichever of them runs
    // first. The group lets a timeout kill the program's own children too.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        // Exit code 126 marks a failed chdir, which tells it apart from 127, a failed execve.
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::setpgid(pid, pid);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

    ProcessResult result;
    // Once the hook returns false, callHook stays false for good.
    bool outOpen = true, errOpen = true, exited = false, callHook = static_cast<bool>(options.whileRunning);
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    // The loop runs until the child is reaped and both pipes have reached end of file, or until
    // the grace period below runs out.
    while (!exited || outOpen || errOpen) {
        // A pipe the program has closed (a program whose output goes to a
        // file closes its end at once) is left out: poll reports it at
        // once, every time, and the loop would spin, calling the hook
        // thousands of times a second and taking a core from the program.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        ::poll(fds, 2, 50);
        if (outOpen) drain(outPipe[0], result.out, outOpen);
        if (errOpen) drain(errPipe[0], result.err, errOpen);
        if (!exited) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) exited = true;
        }
        // The hook is never called after the child has been reaped.
        if (!exited && callHook) callHook = options.whileRunning(pid);
        // On timeout the negative pid sends SIGKILL to the whole group, and a blocking wait reaps
        // the child. The status from that wait then fills exitCode or signal below.
        if (!exited && std::chrono::steady_clock::now() - start > options.timeout) {
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            exited = true;
        }
        // Grandchildren may keep the pipes open after the program is gone.
        if (exited && std::chrono::steady_clock::now() - start > options.timeout + std::chrono::seconds(5)) break;
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // After a normal exit, signal stays 0. After a signal, exitCode stays -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

} // namespace vftest
