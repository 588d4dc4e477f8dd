#include "app/QuitSignalWatcher.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
volatile std::sig_atomic_t receivedSignal = 0;
int wakePipe[2] = { -1, -1 };

constexpr int watchedSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Signal context: records the signal and wakes the message loop, nothing else.
extern "C" void recordQuitSignal (int signalNumber)
{
    receivedSignal = signalNumber;

    if (wakePipe[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
    }
}

// Signal context, once the watcher is gone and every file is complete: says so and ends the
// process with the status of an interrupted run, at once.
extern "C" void endAfterQuitSignal (int signalNumber)
{
    char text[96] = "interrupted by signal ";
    auto length = std::strlen (text);
    if (signalNumber >= 10)
        text[length++] = static_cast<char> ('0' + signalNumber / 10 % 10);
    text[length++] = static_cast<char> ('0' + signalNumber % 10);
    const char rest[] = " while quitting; every file was already complete\n";
    std::memcpy (text + length, rest, sizeof (rest) - 1);
    length += sizeof (rest) - 1;

    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, text, length);
    ::_exit (128 + signalNumber);
}

void installQuitHandlers (void (*handler) (int)) noexcept
{
    struct sigaction action
    {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (const auto signalNumber : watchedSignals)
        sigaction (signalNumber, &action, nullptr);
}

void setSigIntBlocked (bool blocked) noexcept
{
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, SIGINT);
    pthread_sigmask (blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
} // namespace

bool QuitSignalWatcher::catchSignalsFromStart() noexcept
{
    std::signal (SIGXFSZ, SIG_IGN);
    installQuitHandlers (recordQuitSignal);
    setSigIntBlocked (true);
    return true;
}

QuitSignalWatcher::QuitSignalWatcher (std::function<void (int)> callback)
    : onSignal (std::move (callback))
{
    // The message loop sleeps until the pipe has a byte: no polling while nothing happens.
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [this] (int fd)
        {
            char bytes[16];
            while (::read (fd, bytes, sizeof (bytes)) > 0)
            {
            }

            timerCallback();
        });
    }
    else
    {
        // Without a pipe the flag is looked at a few times a second instead.
        startTimer (100);
    }

    // Taken back from the framework, which handles SIGINT itself; then what waited blocked
    // arrives, and a signal recorded before the pipe existed is handed on like a new one.
    installQuitHandlers (recordQuitSignal);
    setSigIntBlocked (false);

    if (receivedSignal != 0)
        recordQuitSignal (receivedSignal);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();

    // A signal that came while the program was shutting down is handed on now, so that the
    // run still ends with its status; from here on one ends the process at once.
    installQuitHandlers (endAfterQuitSignal);
    timerCallback();

    if (wakePipe[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
        ::close (wakePipe[0]);
        ::close (wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
    }
}

int QuitSignalWatcher::pendingSignal() noexcept
{
    return receivedSignal;
}

void QuitSignalWatcher::timerCallback()
{
    const int signalNumber = receivedSignal;
    if (signalNumber == 0)
        return;

    receivedSignal = 0;

    if (onSignal)
        onSignal (signalNumber);
}
} // namespace Corvane
