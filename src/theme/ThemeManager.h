#pragma once

#include "theme/Theme.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace Corvane
{
/** Holds the theme in force, announces changes, and keeps the folder of ".theme" files in the
    "Corvane" application-data folder. Message thread only. */
class ThemeManager final : public juce::ChangeBroadcaster
{
public:
    /** Makes sure the folder and the four built-in theme files exist; "System" is in force
        afterwards, without a change message. */
    ThemeManager();

    void applyTheme (const Theme& theme);
    const Theme& getCurrentTheme() const noexcept { return currentTheme; }

    juce::StringArray getAvailableThemeNames() const;
    /** Puts the theme of that file in force; false, with the theme unchanged, when the file is
        missing or is not a theme file (not a regular file, too large, not XML, nested too
        deep, another root than <Theme>). */
    bool loadThemeFromFile (const juce::String& themeName);
    /** The theme in a theme file's bytes; nothing, with problem set, when they are not one. */
    static std::optional<Theme> parseThemeFile (const void* data, size_t size, juce::String& problem);
    bool saveThemeToFile (const Theme& theme, const juce::String& themeName);
    juce::File getThemeFile (const juce::String& themeName) const;
    juce::File getThemesFolder() const { return themesFolder; }
    bool themeFileExists (const juce::String& themeName) const;
    bool deleteThemeFile (const juce::String& themeName);

    void createDefaultThemeFiles();
    void ensureThemesFolderExists();
    void ensureDefaultThemesExist() { createDefaultThemeFiles(); }

private:
    Theme currentTheme;
    juce::File themesFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeManager)
};
} // namespace Corvane
