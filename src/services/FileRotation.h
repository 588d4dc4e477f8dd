#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Corvane
{
/** Size-bounded files kept as a short numbered history beside the current one:
    "MidiTraffic.log" is followed by "MidiTraffic.1.log" (the newest older file) up to
    "MidiTraffic.<keep>.log". A file without an extension gets "name.1", "name.2", ...

    Only files that `isOwn` recognises are renamed or deleted. A file at a numbered name that
    is not one of Corvane's own is moved aside to a dated name and standard error says so;
    nothing else is ever deleted. */
class FileRotation final
{
public:
    /** Tells whether a file is one Corvane wrote (by its first bytes). */
    using Recogniser = std::function<bool (const juce::File&)>;

    /** Keep and size ranges shared by the settings and the writers. */
    static constexpr int maxKeep = 99;

    /** The numbered name of `file`: index 0 is the file itself. */
    static juce::File numbered (const juce::File& file, int index);

    /** Moves `file` to index 1, the older ones one further, and deletes Corvane's own file that
        would pass `keep` (with keep 0 the file itself is deleted). Own files numbered beyond
        `keep` (left by a larger keep) are deleted too. False when `file` is still there
        afterwards (a rename failed); the history is then left as far as it got. */
    static bool rotate (const juce::File& file, int keep, const Recogniser& isOwn);

    /** Renames a file Corvane did not write out of the way ("name.1.foreign-<date>.ext"), says
        so on standard error, and returns the new file (none when the rename failed). */
    static juce::File moveForeignAside (const juce::File& file);

    /** True when the file starts with exactly these bytes. */
    static bool startsWith (const juce::File& file, const char* prefix);
};
} // namespace Corvane
