#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Corvane
{
/** The one rule for every file Corvane writes by replacing it: only a regular file or a new
    path is written. A symbolic link to a regular file is followed: its target is replaced
    (through a temporary file beside the target and a rename) and the link stays. Anything
    else (a named pipe, a device, a directory, a socket, a link to nothing or a link that
    loops) is refused with a message that names the file. */
class SafeFileWriter final
{
public:
    /** Where a write to `target` would go. */
    struct Target
    {
        juce::File file; // the file to replace: the target, or the regular file a link points to
        juce::String problem; // why it cannot be written; empty when it can
    };

    /** Checks the target without touching it. A new path needs an existing folder. */
    static Target resolve (const juce::File& target);

    /** Writes the content into a temporary file beside the resolved target, then renames it
        over the target in one step: a failed write leaves the old file whole. `write` returns
        false when there is nothing to write. A replaced file keeps its permissions. */
    static juce::Result replace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

    static juce::Result replaceWithXml (const juce::File& target, const juce::XmlElement& xml);

    /** What kind of file a path names ("a named pipe (FIFO)", "a directory", ...), for messages;
        empty for a regular file or a path that does not exist. */
    static juce::String describeSpecialFile (const juce::File& file);
};
} // namespace Corvane
