#include "services/AppDataFolder.h"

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
    : lock ("Corvane-" + juce::String::toHexString (folder.getFullPathName().hashCode64()))
{
    held = lock.enter (0);
}
} // namespace Corvane
