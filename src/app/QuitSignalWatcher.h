#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Corvane
{
/** Turns SIGINT, SIGTERM and SIGHUP (Ctrl+C, `kill`, a desktop logout, a service manager) into
    a call on the message thread, so that a quit asked for by a signal shuts down the normal
    way and completes every file. The signal handler only records the signal; a timer on the
    message thread acts on it. One watcher per process. */
class QuitSignalWatcher final : private juce::Timer
{
public:
    /** onSignal runs on the message thread with the signal's number, once per signal. */
    explicit QuitSignalWatcher (std::function<void (int)> onSignal);
    ~QuitSignalWatcher() override;

    /** The last signal that arrived, or 0. */
    static int pendingSignal() noexcept;

private:
    void timerCallback() override;

    std::function<void (int)> onSignal;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};
} // namespace Corvane
