#include "support/PrivateXServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvelle::test
{
namespace
{
class PrivateXServer
{
public:
    explicit PrivateXServer (const char* screenSize)
    {
        if (std::getenv ("ORVELLE_TEST_SHARED_DISPLAY") != nullptr)
            return;

        int fds[2] { -1, -1 };

        if (::pipe (fds) != 0)
            return;

        std::string displayFd = std::to_string (fds[1]);
        std::string program = "Xvfb";
        std::vector<std::string> args { program, "-displayfd", displayFd, "-screen", "0", screenSize,
                                        "-nolisten", "tcp", "-noreset" };
        std::vector<char*> argv;

        for (auto& arg : args)
            argv.push_back (arg.data());

        argv.push_back (nullptr);

        // fork and exec rather than posix_spawn, so that the server is told to end when this
        // process dies, even by a crash. The signal follows the thread that forked, so this is
        // called from the main thread (the test main calls it before JUCE starts any thread).
        const auto child = ::fork();

        if (child == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            ::close (fds[0]);
            const auto devNull = ::open ("/dev/null", O_WRONLY);
            ::dup2 (devNull, 1);
            ::dup2 (devNull, 2);
            ::execvp (program.c_str(), argv.data());
            ::_exit (127);
        }

        const auto spawned = child > 0;
        ::close (fds[1]);

        if (spawned)
        {
            pid = child;

            // The server writes its display number once it accepts connections.
            std::string number;
            pollfd poller { fds[0], POLLIN, 0 };

            while (::poll (&poller, 1, 10000) > 0)
            {
                char c = 0;

                if (::read (fds[0], &c, 1) != 1 || c == '\n')
                    break;

                number += c;
            }

            if (! number.empty())
            {
                ::setenv ("DISPLAY", (":" + number).c_str(), 1);
                ownDisplay = true;
            }
        }

        ::close (fds[0]);
    }

    ~PrivateXServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** True when the process got its own server (and DISPLAY points at it). */
    bool isOwnDisplay() const noexcept { return ownDisplay; }

private:
    pid_t pid = -1;
    bool ownDisplay = false;
};
} // namespace

bool usePrivateXServer (const char* screenSize)
{
    static PrivateXServer server (screenSize);
    return server.isOwnDisplay();
}
} // namespace orvelle::test
