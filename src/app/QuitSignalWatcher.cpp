#include "app/QuitSignalWatcher.h"

#include <csignal>

namespace Corvane
{
namespace
{
volatile std::sig_atomic_t receivedSignal = 0;

constexpr int watchedSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Signal context: only records which signal came.
extern "C" void recordQuitSignal (int signalNumber)
{
    receivedSignal = signalNumber;
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher (std::function<void (int)> callback)
    : onSignal (std::move (callback))
{
    struct sigaction action
    {};
    action.sa_handler = recordQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (const auto signalNumber : watchedSignals)
        sigaction (signalNumber, &action, nullptr);

    startTimer (50);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();

    // From here on a signal ends the process as it would without a watcher.
    for (const auto signalNumber : watchedSignals)
        std::signal (signalNumber, SIG_DFL);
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
