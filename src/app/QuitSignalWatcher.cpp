#include "app/QuitSignalWatcher.h"

#include <csignal>
#include <fcntl.h>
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
} // namespace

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

    struct sigaction action
    {};
    action.sa_handler = recordQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (const auto signalNumber : watchedSignals)
        sigaction (signalNumber, &action, nullptr);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();

    // From here on a signal ends the process as it would without a watcher.
    for (const auto signalNumber : watchedSignals)
        std::signal (signalNumber, SIG_DFL);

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
