/*
 * Decides where the traffic log is written. It suggests a starting file and sorts a file the user
 * chose into ignored, refused, unchanged or moved.
 */
#include "app/LogLocation.h"

#include "services/AppDataFolder.h"
#include "services/SafeFileWriter.h"

namespace Corvane
{
juce::File LogLocation::suggestedFile (const juce::String& customLogFilePath)
{
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    // A custom path is taken relative to the working folder, and is suggested only when that file
    // exists.
    if (customLogFilePath.isNotEmpty())
        if (const auto chosen = workingFolder.getChildFile (customLogFilePath); chosen.existsAsFile())
            return chosen;

    return workingFolder.getChildFile ("logs").getChildFile ("MidiTraffic.log");
}

LogLocation::Choice LogLocation::resolve (const juce::File& chosen, const juce::File& currentLogFile)
{
    Choice choice;

    // Nothing is chosen when the dialog gave no file, or when a new file would land in a folder
    // that does not exist.
    if (chosen == juce::File() || (! chosen.existsAsFile() && ! chosen.getParentDirectory().isDirectory()))
        return choice;

    // Only the extension is replaced: "traffic.dat" becomes "traffic.log", while "session.txt" is
    // kept.
    choice.file = chosen.hasFileExtension ("log;txt") ? chosen : chosen.getSiblingFile (chosen.getFileNameWithoutExtension() + ".log");

    if (choice.file.isAChildOf (AppDataFolder::get()))
    {
        choice.outcome = Choice::Outcome::refused;
        choice.reason = choice.file.getFullPathName() + "\nis in Corvane's own settings folder, which holds its settings and data files. "
                                                        "Choose a file in another folder.";
    }
    else if (const auto target = SafeFileWriter::resolve (choice.file); target.problem.isNotEmpty())
    {
        // Opening a pipe or a device as the log would hang on it or feed it the log.
        choice.outcome = Choice::Outcome::refused;
        // The problem text comes from SafeFileWriter; this adds only what to do instead.
        choice.reason = target.problem + ". Choose a regular file or a new name.";
    }
    else if (choice.file == currentLogFile)
        choice.outcome = Choice::Outcome::unchanged;
    else
        choice.outcome = Choice::Outcome::moved;

    return choice;
}
} // namespace Corvane
