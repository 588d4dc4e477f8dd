#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** settings.xml: the enabled inputs, the chosen log path, the log filters, the theme,
    whether the virtual input is wanted, the naming in the views, whether the windows stay on
    top and the interface scale. A missing file gives the defaults; a damaged one is
    moved aside (settings.damaged-<date>.xml) and gives the defaults. */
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
        bool keepWindowsOnTop = false; // the main and display windows above others
        juce::String uiScale { "auto" }; // as written: "auto" or a percentage (UiScale reads it)
        // How large the traffic log and the data file may grow, and how many older files of
        // each are kept beside them.
        juce::int64 logMaxBytes = defaultLogMaxBytes;
        int logKeep = defaultLogKeep;
        juce::int64 dataMaxBytes = defaultDataMaxBytes;
        int dataKeep = defaultDataKeep;
        // One sentence per attribute that was out of range and fell back to its default.
        juce::StringArray notes;
    };

    static constexpr juce::int64 defaultLogMaxBytes = 10 * 1024 * 1024;
    static constexpr int defaultLogKeep = 5;
    static constexpr juce::int64 defaultDataMaxBytes = 64 * 1024 * 1024;
    static constexpr int defaultDataKeep = 3;
    static constexpr juce::int64 minMaxBytes = 65536;
    static constexpr juce::int64 maxMaxBytes = juce::int64 (1) << 39;
    static constexpr int maxKeep = 99;

    explicit AppSettingsFile (juce::File file);

    /** "settings.xml" in Corvane's folder. */
    static juce::File defaultFile();

    /** The settings in the file; when it was damaged and moved aside, damageReport (if given)
        is set to one line saying so; attributes out of range add a sentence each. */
    Settings load (juce::String* damageReport = nullptr) const;
    /** The settings in a settings document (its root already checked). */
    static Settings fromXml (const juce::XmlElement& xml);
    /** The root element settings.xml has. */
    static constexpr const char* rootTag = "CorvaneSettings";

    /** Writes through a temporary file, so that a failed write leaves the old settings whole. */
    bool save (const Settings& settings) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
} // namespace Corvane
