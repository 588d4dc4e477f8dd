/*
 * Checks that AppDataFolder::Lock takes the corvane.lock file in a folder only when it is a free
 * regular file, and that otherwise it reports a problem naming the lock path. prepare puts a fresh
 * folder into one state, one of which is a shell in another process holding the lock, and returns
 * whatever must stay alive while the lock is tried. The table test then builds a Lock against each
 * state and also checks that a held lock keeps out a second one. An unreadable lock file is tested
 * alone, because a user who ignores permissions can open it anyway.
 */
#include "TestHelpers.h"

#include <services/AppDataFolder.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
class AppDataFolderLockTest : public TestSupport::TempHomeTest
{
};

// Each state is one thing that can be found at the lock file's path or the folder's path.
enum class LockState
{
    free,
    leftByAnEarlierRun,
    heldInThisProcess,
    heldByAnotherProcess,
    directory,
    namedPipe,
    linkIntoAMissingFolder,
    fileWhereTheFolderGoes
};

/** Puts the folder into the state; returns what must live while the lock is tried. */
std::shared_ptr<void> prepare (LockState state, const juce::File& folder)
{
    const auto lock = folder.getChildFile ("corvane.lock");
    // Every state but the last needs the folder to exist.
    if (state != LockState::fileWhereTheFolderGoes)
        folder.createDirectory();

    switch (state)
    {
        case LockState::free: break;
        case LockState::leftByAnEarlierRun: lock.replaceWithText (""); break;
        // A Lock held for the case, so the Lock under test is a second one in the same process.
        case LockState::heldInThisProcess: return std::make_shared<AppDataFolder::Lock> (folder);
        case LockState::heldByAnotherProcess:
        {
            // A shell that opens the lock file, locks it with flock(1) and sleeps holding it;
            // killed (and the lock released) when the case is done.
            auto child = std::shared_ptr<juce::ChildProcess> (new juce::ChildProcess(), [] (juce::ChildProcess* process)
            {
                process->kill();
                delete process;
            });
            // $0 is the lock path passed as the next argument. Descriptor 9 opens it for append,
            // which creates it without truncating, and flock -n fails at once instead of waiting.
            child->start (juce::StringArray { "sh", "-c", "exec 9>>\"$0\" && flock -n 9 && echo locked && exec sleep 60", lock.getFullPathName() });
            char text[8] = {};
            // Reading six characters blocks until the shell has printed locked, so the lock is
            // held before the Lock under test is built; text leaves room for a terminator.
            child->readProcessOutput (text, 6);
            return child;
        }
        case LockState::directory: lock.createDirectory(); break;
        case LockState::namedPipe: ::mkfifo (lock.getFullPathName().toRawUTF8(), 0644); break;
        // The relative link points into a subfolder that does not exist, so opening through it
        // fails.
        case LockState::linkIntoAMissingFolder: ::symlink ("missing/corvane.lock", lock.getFullPathName().toRawUTF8()); break;
        case LockState::fileWhereTheFolderGoes:
            folder.getParentDirectory().createDirectory();
            folder.replaceWithText ("not a folder");
            break;
    }

    return {};
}

struct LockCase
{
    const char* name;
    LockState state;
    // held is whether the Lock under test must get the lock; problemMentions is text its problem
    // must contain, empty for the free cases.
    bool held;
    const char* problemMentions;
};

TEST_F (AppDataFolderLockTest, TheLockIsTakenOnlyWhenItIsFreeAndARegularFile)
{
    const LockCase cases[] = {
        { "free", LockState::free, true, "" },
        { "free, left behind by an earlier run", LockState::leftByAnEarlierRun, true, "" },
        { "held by another program in this process", LockState::heldInThisProcess, false, "another Corvane program" },
        { "held by another process", LockState::heldByAnotherProcess, false, "another Corvane program" },
        { "a directory in its place", LockState::directory, false, "is a directory" },
        { "a named pipe in its place", LockState::namedPipe, false, "not a regular file" },
        { "a link into a folder that does not exist", LockState::linkIntoAMissingFolder, false, "cannot open" },
        { "a file where the folder should be", LockState::fileWhereTheFolderGoes, false, "cannot make the folder" },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own folder, so the states never mix.
        const auto folder = work.getChildFile ("case" + juce::String (index++)).getChildFile ("Corvane");
        // keep holds the other Lock or the shell alive until this iteration ends.
        const auto keep = prepare (c.state, folder);

        const AppDataFolder::Lock lock (folder);
        EXPECT_EQ (lock.isHeld(), c.held) << lock.getProblem();

        if (c.held)
        {
            EXPECT_TRUE (lock.getProblem().isEmpty());
            EXPECT_TRUE (folder.getChildFile ("corvane.lock").existsAsFile());
            const AppDataFolder::Lock second (folder);
            EXPECT_FALSE (second.isHeld()) << "a held lock keeps others out";
        }
        else
        {
            EXPECT_TRUE (lock.getProblem().contains (folder.getChildFile ("corvane.lock").getFullPathName())) << lock.getProblem();
            EXPECT_TRUE (lock.getProblem().contains (c.problemMentions)) << lock.getProblem();
        }
    }
}

TEST_F (AppDataFolderLockTest, AnUnreadableLockFileIsNotTaken)
{
    const auto folder = work.getChildFile ("Corvane");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("corvane.lock");
    ASSERT_TRUE (file.replaceWithText (""));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    // If the file opens despite mode 0, this user ignores permissions and the case cannot be set
    // up.
    if (::access (file.getFullPathName().toRawUTF8(), R_OK | W_OK) == 0)
        GTEST_SKIP() << "this user opens files whatever their permissions (root): an unreadable lock file cannot be made";

    const AppDataFolder::Lock lock (folder);
    EXPECT_FALSE (lock.isHeld());
    EXPECT_TRUE (lock.getProblem().contains (file.getFullPathName())) << lock.getProblem();
}
} // namespace
} // namespace Corvane
