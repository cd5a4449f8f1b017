/*
 * Runs the converter as a child process with its standard input, output and error wired as a CliIo
 * asks, and collects what it writes and how it ended. CliPath chooses the program, and InputText,
 * OutputInto and ErrorOnTerminal each build a CliIo with one field set and the rest at their
 * defaults. RunCli forks, lets the child redirect descriptors 0 to 2 and apply its limits before
 * exec, then feeds the input and drains both outputs with poll until every pipe has closed or the
 * deadline passes. It reaps the child last. The first call leaves SIGPIPE ignored for the whole
 * test process.
 */
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmora::clitest {
namespace {

// Covers one whole run, input and output included; past it the child gets SIGKILL and the test
// fails.
constexpr auto Deadline = std::chrono::seconds(60);

// Both ends are close-on-exec, so the child keeps only what it dup2s onto 0 to 2, since dup2
// clears that flag on the copy. The struct never closes its ends; the caller owns them.
struct Pipe {
    int Read = -1;
    int Write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        Read = fds[0];
        Write = fds[1];
    }
};

// Setting -1 makes a second call a no-op and marks the end as gone for the checks in RunCli's
// loop.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// The environment variable wins only when set and non-empty, then the build-time path. execv does
// not search PATH, so a bare name is looked up from the working directory.
std::string CliPath()
{
    if (const char* dir = std::getenv("ZELMORA_BIN_DIR"); dir && *dir)
        return std::string(dir) + "/zelmora-convert";
#ifdef ZELMORA_CLI_PATH
    return ZELMORA_CLI_PATH;
#else
    return "zelmora-convert";
#endif
}

// These are the two conditions RunCli's AsNobody prefix depends on: setpriv exists and the caller
// may switch users.
bool CanRunAsNobody()
{
    return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0;
}

std::string AsString(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> AsBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

CliIo InputText(std::string In)
{
    CliIo io;
    io.In = std::move(In);
    return io;
}

CliIo OutputInto(OutputTo Out, std::string OutFile)
{
    CliIo io;
    io.Out = Out;
    io.OutFile = std::move(OutFile);
    return io;
}

CliIo ErrorOnTerminal(bool Terminal)
{
    CliIo io;
    io.ErrOnTerminal = Terminal;
    return io;
}

CliRun RunCli(const std::vector<std::string>& Args, const CliIo& Io)
{
    // The child may stop reading its input early; that must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string path = CliPath();
    std::vector<std::string> args = Args;
    args.insert(args.begin(), path);
    if (Io.AsNobody)
        args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    // The pointers point into args' strings, which stay alive in the forked child until execv.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The child's ends, and ours.
    int childIn = -1, childOut = -1, childErr = -1;
    int toIn = -1, fromOut = -1, fromErr = -1;

    if (Io.InFile) {
        childIn = ::open(Io.InFile->c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        Pipe in;
        childIn = in.Read;
        toIn = in.Write;
    }
    // File opens with O_APPEND, as a shell's >> does. BrokenPipe closes the read end before the
    // fork, so the child's first write to standard output fails. Closed leaves childOut at -1, so
    // the child runs with descriptor 1 closed.
    switch (Io.Out) {
    case OutputTo::Capture: {
        Pipe out;
        childOut = out.Write;
        fromOut = out.Read;
        break;
    }
    case OutputTo::File:
        childOut = ::open(Io.OutFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        break;
    case OutputTo::BrokenPipe: {
        Pipe out;
        childOut = out.Write;
        ::close(out.Read);
        break;
    }
    case OutputTo::Closed:
        break;
    }
    // A pseudo-terminal makes the child see a terminal on standard error. Its output is read from
    // the master side, and EIO there counts as the end.
    if (Io.ErrOnTerminal) {
        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        childErr = slave;
        fromErr = master;
    } else {
        Pipe err;
        childErr = err.Write;
        fromErr = err.Read;
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        // As from a shell: the test ignores SIGPIPE, the program must not inherit that.
        ::signal(SIGPIPE, SIG_DFL);
        if (Io.FileSizeLimit) {
            // Soft and hard limits are both set to the same byte count.
            const rlimit limit{Io.FileSizeLimit, Io.FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // A negative Umask keeps the mask inherited from the test.
        if (Io.Umask >= 0)
            ::umask(static_cast<mode_t>(Io.Umask));
        if (Io.InClosed)
            ::close(0);
        else
            ::dup2(childIn, 0);
        if (childOut >= 0)
            ::dup2(childOut, 1);
        else
            ::close(1);
        if (Io.ErrClosed)
            ::close(2);
        else
            ::dup2(childErr, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent drops the child's ends, so its reads see end of file once the child closes them.
    // Otherwise the loop would wait for the deadline.
    CloseFd(childIn);
    CloseFd(childOut);
    CloseFd(childErr);

    CliRun run;
    std::size_t inDone = 0;
    // With no input, standard input closes at once, and the child sees end of file on its first
    // read.
    if (toIn >= 0 && Io.In.empty())
        CloseFd(toIn);
    // Non-blocking writes stop a large input from stalling the parent while the child's output
    // pipe is full and the child cannot go on.
    if (toIn >= 0)
        ::fcntl(toIn, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    while (toIn >= 0 || fromOut >= 0 || fromErr >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "zelmora-convert did not finish in time";
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (toIn >= 0)
            fds[count++] = {toIn, POLLOUT, 0};
        if (fromOut >= 0)
            fds[count++] = {fromOut, POLLIN, 0};
        if (fromErr >= 0)
            fds[count++] = {fromErr, POLLIN, 0};
        // The one-second timeout makes the deadline get checked at least once a second; EINTR just
        // goes round again.
        if (::poll(fds, count, 1000) < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == toIn) {
                // A short write or EAGAIN resumes at inDone on a later POLLOUT. Any other error,
                // such as EPIPE when the child closed its input, stops the feeding.
                const ssize_t n = ::write(toIn, Io.In.data() + inDone, Io.In.size() - inDone);
                if (n > 0)
                    inDone += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN)
                    CloseFd(toIn);   // the child stopped reading
                if (inDone == Io.In.size())
                    CloseFd(toIn);
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == fromOut ? run.Out : run.Err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of a pipe, or EIO from a terminal whose other side closed.
                if (fds[i].fd == fromOut)
                    CloseFd(fromOut);
                else
                    CloseFd(fromErr);
            }
        }
    }
    // Descriptors still open after a deadline break are closed here.
    CloseFd(toIn);
    CloseFd(fromOut);
    CloseFd(fromErr);

    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal is reported the way a shell reports it, so SIGKILL (9) gives 137.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace zelmora::clitest
