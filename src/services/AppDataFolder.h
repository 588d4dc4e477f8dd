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
        would interleave and corrupt them. An advisory lock on the regular file "corvane.lock"
        in the folder, released by the system when the program ends, however it ends. A lock
        that cannot be taken for any reason (held elsewhere, a directory or another kind of
        file in its place, a file or folder that cannot be opened) is not held: the program
        must not go on, since it cannot know that it is alone. */
    class Lock final
    {
    public:
        explicit Lock (const juce::File& folder);
        ~Lock();
        bool isHeld() const noexcept { return held; }
        /** Why the lock is not held, naming the lock file; empty when it is held. */
        const juce::String& getProblem() const noexcept { return problem; }
        const juce::File& getFile() const noexcept { return file; }

    private:
        juce::File file;
        int fd = -1;
        bool held = false;
        juce::String problem;

        JUCE_DECLARE_NON_COPYABLE (Lock)
    };
};
} // namespace Corvane
