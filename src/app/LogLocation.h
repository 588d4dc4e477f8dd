#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** Where the traffic log goes: the file "Save File Location..." suggests, and what becomes
    of the file a user chose. */
class LogLocation final
{
public:
    /** The chosen log when it exists, otherwise "logs/MidiTraffic.log" in the working folder. */
    static juce::File suggestedFile (const juce::String& customLogFilePath);

    struct Choice
    {
        enum class Outcome
        {
            ignored, // no file, or a folder that does not exist: nothing changes
            refused, // inside Corvane's own folder (the logger would empty its files), or not a
            // regular file (a pipe, a device, a directory...): `reason` says which
            unchanged, // the file in use already
            moved // log to `file` from now on
        };

        Outcome outcome = Outcome::ignored;
        juce::File file;
        juce::String reason;
    };

    /** ".log" is added unless the name ends in .log or .txt. The log is written only to a
        regular file or a new path (a link to a regular file is followed), as SafeFileWriter
        allows. */
    static Choice resolve (const juce::File& chosen, const juce::File& currentLogFile);
};
} // namespace Corvane
