#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** settings.xml: the enabled inputs, the chosen log path, the log filters, the theme and
    whether the virtual input is wanted. A missing or unreadable file gives the defaults. */
class AppSettingsFile final
{
public:
    struct Settings
    {
        juce::StringArray enabledMidiDevices; // device identifiers
        juce::String customLogFilePath;
        juce::String logFilters; // empty: the list's default
        juce::String logColumns; // empty: the list's default
        juce::String theme;
        bool virtualInput = false;
        int middleCOctave = 4; // how the views name notes and numbers
        bool hexNumbers = false;
        bool flatNoteNames = false;
    };

    explicit AppSettingsFile (juce::File file);

    /** "settings.xml" in Corvane's folder. */
    static juce::File defaultFile();

    Settings load() const;
    /** Writes through a temporary file, so that a failed write leaves the old settings whole. */
    bool save (const Settings& settings) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
} // namespace Corvane
