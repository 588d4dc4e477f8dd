/*
 * Finds the folder for Corvane's files and takes an exclusive, non-blocking advisory lock on a
 * file in it. get() prefers an absolute XDG_CONFIG_HOME on Linux and BSD, and otherwise uses the
 * framework's application-data folder. Lock's constructor makes the folder, then opens, checks and
 * locks the file, stopping at the first failure with a message in problem and held left false. The
 * descriptor stays open for the Lock's whole life, so the lock lasts until the destructor closes
 * it.
 */
#include "services/AppDataFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
juce::File AppDataFolder::get()
{
#if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // A relative or empty value is ignored, as the XDG base-directory rules ask, and the default
    // folder is used instead.
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg).getChildFile ("Corvane");
#endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Corvane");
}

AppDataFolder::Lock::Lock (const juce::File& folder)
    : file (folder.getChildFile ("corvane.lock"))
{
    const auto path = file.getFullPathName();

    // createDirectory also succeeds when the folder already exists, so only a real failure stops
    // here.
    if (const auto made = folder.createDirectory(); made.failed())
    {
        problem = "cannot make the folder " + folder.getFullPathName() + " for the lock file " + path + ": " + made.getErrorMessage();
        return;
    }

    // Non-blocking and without a controlling terminal: whatever is found in the lock's place
    // is only looked at, never waited on.
    fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0)
    {
        // errno is saved at once, because building the message strings below may change it.
        const auto error = errno;
        problem = error == EISDIR ? "the lock file " + path + " is a directory"
                                  : "cannot open the lock file " + path + ": " + juce::String (std::strerror (error));
        return;
    }

    struct stat info
    {};
    // The check is made on the open descriptor, not the path, so the file inspected is the one
    // locked. On this path fd stays open, and the destructor closes it.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        problem = "the lock file " + path + " is not a regular file";
        return;
    }

    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for it.
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const auto error = errno;
        problem = error == EWOULDBLOCK ? "another Corvane program (the app or corvane-replay) holds the lock file " + path
                                       : "cannot lock " + path + ": " + juce::String (std::strerror (error));
        return;
    }

    held = true;
}

AppDataFolder::Lock::~Lock()
{
    if (fd >= 0)
        ::close (fd); // releases the lock
}
} // namespace Corvane
