#include "services/AppDataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Corvane
{
juce::File AppDataFolder::get()
{
#if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg).getChildFile ("Corvane");
#endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Corvane");
}

AppDataFolder::Lock::Lock (const juce::File& folder)
{
    folder.createDirectory();
    fd = ::open (folder.getChildFile ("corvane.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

    // A folder that cannot hold the lock cannot hold the other files either; that is reported
    // where they are written, so the program is not stopped here.
    held = fd < 0 || ::flock (fd, LOCK_EX | LOCK_NB) == 0;
}

AppDataFolder::Lock::~Lock()
{
    if (fd >= 0)
        ::close (fd); // releases the lock
}
} // namespace Corvane
