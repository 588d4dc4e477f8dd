#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Corvane
{
/** Turns SIGINT, SIGTERM and SIGHUP (Ctrl+C, `kill`, a desktop logout, a service manager) into
    a call on the message thread, so that a quit asked for by a signal shuts down the normal
    way and completes every file. The signal handler only records the signal; a timer on the
    message thread acts on it. One watcher per process, destroyed last: a signal that came
    during the shutdown is handed on by its destructor, and one that comes after it ends the
    process at once with 128 + the signal's number, saying so. */
class QuitSignalWatcher final : private juce::Timer
{
public:
    /** onSignal runs on the message thread with the signal's number, once per signal. */
    explicit QuitSignalWatcher (std::function<void (int)> onSignal);
    ~QuitSignalWatcher() override;

    /** The last signal that arrived and was not yet handed to onSignal, or 0. */
    static int pendingSignal() noexcept;

    /** Called before main (from a static initialiser of the program), so that no moment of
        the start is left to the default actions: a quit signal that arrives before the
        watcher exists is recorded and handed on by it. SIGINT waits blocked until then,
        since the framework puts its own handler in place while starting (its handler would
        quit silently). SIGXFSZ is ignored for the whole run: a file-size limit then makes a
        write fail with EFBIG, which Corvane tells like a full disk, instead of killing it. */
    static bool catchSignalsFromStart() noexcept;

private:
    void timerCallback() override;

    std::function<void (int)> onSignal;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};
} // namespace Corvane
