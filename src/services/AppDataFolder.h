#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** The folder that holds Corvane's own files (settings, display settings, themes, the data
    file): "Corvane" in $XDG_CONFIG_HOME when that is set to an absolute path, otherwise in the
    user's application-data folder (~/.config on Linux). */
class AppDataFolder final
{
public:
    static juce::File get();

    /** Held for as long as a program uses the folder: two programs writing the same files
        would interleave and corrupt them. An advisory lock on a file in the folder, released
        by the system when the program ends, however it ends. */
    class Lock final
    {
    public:
        explicit Lock (const juce::File& folder);
        ~Lock();
        bool isHeld() const noexcept { return held; }

    private:
        int fd = -1;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (Lock)
    };
};
} // namespace Corvane
