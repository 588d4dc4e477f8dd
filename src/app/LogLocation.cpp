#include "app/LogLocation.h"

#include "services/AppDataFolder.h"

namespace Corvane
{
juce::File LogLocation::suggestedFile (const juce::String& customLogFilePath)
{
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    if (customLogFilePath.isNotEmpty())
        if (const auto chosen = workingFolder.getChildFile (customLogFilePath); chosen.existsAsFile())
            return chosen;

    return workingFolder.getChildFile ("logs").getChildFile ("MidiTraffic.log");
}

LogLocation::Choice LogLocation::resolve (const juce::File& chosen, const juce::File& currentLogFile)
{
    Choice choice;

    if (chosen == juce::File() || (! chosen.existsAsFile() && ! chosen.getParentDirectory().isDirectory()))
        return choice;

    choice.file = chosen.hasFileExtension ("log;txt") ? chosen : chosen.getSiblingFile (chosen.getFileNameWithoutExtension() + ".log");

    if (choice.file.isAChildOf (AppDataFolder::get()))
        choice.outcome = Choice::Outcome::refused;
    else if (choice.file == currentLogFile)
        choice.outcome = Choice::Outcome::unchanged;
    else
        choice.outcome = Choice::Outcome::moved;

    return choice;
}
} // namespace Corvane
