#include "TestHelpers.h"

#include <app/QuitSignalWatcher.h>

#include <csignal>
#include <pthread.h>

namespace Corvane
{
namespace
{
/** The program's start as the framework makes it: handlers installed before main, then the
    framework's own SIGINT handler put in place, then the watcher. Each test puts every
    signal's handling and this thread's mask back as they were. */
class QuitSignalWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGXFSZ })
            sigaction (signalNumber, nullptr, &oldActions[signalNumber]);
        pthread_sigmask (SIG_SETMASK, nullptr, &oldMask);
    }

    void TearDown() override
    {
        for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGXFSZ })
            sigaction (signalNumber, &oldActions[signalNumber], nullptr);
        pthread_sigmask (SIG_SETMASK, &oldMask, nullptr);
    }

    /** What the framework does while it starts: a SIGINT handler of its own. */
    static void installFrameworkHandler()
    {
        struct sigaction action
        {};
        action.sa_handler = [] (int)
        {
            frameworkSawSignal = 1;
        };
        sigemptyset (&action.sa_mask);
        sigaction (SIGINT, &action, nullptr);
    }

    static inline volatile std::sig_atomic_t frameworkSawSignal = 0;
    struct sigaction oldActions[NSIG]
    {};
    sigset_t oldMask {};
};

TEST_F (QuitSignalWatcherTest, ASignalDuringTheStartIsHandedOnOnceTheWatcherExists)
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        frameworkSawSignal = 0;

        ASSERT_TRUE (QuitSignalWatcher::catchSignalsFromStart());
        installFrameworkHandler();

        // Sent to this thread, as early as can be: before the watcher exists.
        ASSERT_EQ (::raise (signalNumber), 0);

        std::vector<int> received;
        {
            QuitSignalWatcher watcher ([&] (int n)
            {
                received.push_back (n);
            });
            EXPECT_EQ (QuitSignalWatcher::pendingSignal(), signalNumber) << "known at once, before the loop runs";

            TestSupport::runMessageLoopUntil ([&]
            {
                return ! received.empty();
            },
            3000);
            TestSupport::drainMessageLoop();
        }

        EXPECT_EQ (received, std::vector<int> { signalNumber }) << "told once, with its number";
        EXPECT_EQ (frameworkSawSignal, 0) << "the framework's handler would have quit without a word";
        EXPECT_EQ (QuitSignalWatcher::pendingSignal(), 0);
    }
}

TEST_F (QuitSignalWatcherTest, AFileSizeLimitIsAWriteErrorNotTheEnd)
{
    ASSERT_TRUE (QuitSignalWatcher::catchSignalsFromStart());

    struct sigaction action
    {};
    sigaction (SIGXFSZ, nullptr, &action);
    EXPECT_EQ (action.sa_handler, SIG_IGN);
}
} // namespace
} // namespace Corvane
