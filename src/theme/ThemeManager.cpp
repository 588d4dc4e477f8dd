/*
 * Keeps the theme in force and the folder of theme files, and sends a change message whenever
 * applyTheme or a successful load replaces the current theme. Files live in the "Themes" child of
 * the application-data folder, one "<name>.theme" per theme, and theme names come from the file
 * names, not from the name inside the XML. Loading reads the bytes through ExternalFileReader and
 * parses them with parseThemeFile before it touches the current theme. Saving first makes sure the
 * folder exists, then writes through SafeFileWriter.
 */
#include "theme/ThemeManager.h"

#include "services/AppDataFolder.h"
#include "services/ExternalFileReader.h"
#include "services/SafeFileWriter.h"

namespace Corvane
{
ThemeManager::ThemeManager()
    : themesFolder (AppDataFolder::get().getChildFile ("Themes"))
{
    // The folder is created first so the built-in files can be written into it; System is then
    // assigned directly, which sends no change message.
    ensureThemesFolderExists();
    createDefaultThemeFiles();
    currentTheme = Theme::createSystem();
}

void ThemeManager::applyTheme (const Theme& theme)
{
    currentTheme = theme;
    sendChangeMessage();
}

juce::StringArray ThemeManager::getAvailableThemeNames() const
{
    juce::StringArray names;

    if (! themesFolder.isDirectory())
        return names;

    for (const auto& file : themesFolder.findChildFiles (juce::File::findFiles, false, "*.theme", juce::File::FollowSymlinks::yes))
        names.add (file.getFileNameWithoutExtension());

    // With ignoreCase false the sort is case-sensitive, so "Zed" comes before "alpha".
    names.sort (false);
    return names;
}

bool ThemeManager::loadThemeFromFile (const juce::String& themeName)
{
    const auto bytes = ExternalFileReader::readRegularFile (getThemeFile (themeName));
    if (bytes.status != ExternalFileReader::Status::read)
        return false;

    juce::String problem;
    const auto theme = parseThemeFile (bytes.data.getData(), bytes.data.getSize(), problem);
    if (! theme)
        return false;

    currentTheme = *theme;
    sendChangeMessage();
    return true;
}

std::optional<Theme> ThemeManager::parseThemeFile (const void* data, size_t size, juce::String& problem)
{
    const auto xml = ExternalFileReader::parseXml (data, size, "Theme", problem);
    if (xml == nullptr)
        return std::nullopt;
    return Theme::fromXml (*xml);
}

bool ThemeManager::saveThemeToFile (const Theme& theme, const juce::String& themeName)
{
    ensureThemesFolderExists();
    return SafeFileWriter::replaceWithXml (getThemeFile (themeName), *theme.toXml()).wasOk();
}

juce::File ThemeManager::getThemeFile (const juce::String& themeName) const
{
    return themesFolder.getChildFile (themeName + ".theme");
}

bool ThemeManager::themeFileExists (const juce::String& themeName) const
{
    return getThemeFile (themeName).exists();
}

bool ThemeManager::deleteThemeFile (const juce::String& themeName)
{
    const auto file = getThemeFile (themeName);
    // A missing file returns false without any attempt to delete it.
    return file.exists() && file.deleteFile();
}

void ThemeManager::createDefaultThemeFiles()
{
    ensureThemesFolderExists();

    const std::pair<const char*, Theme (*)()> builtIns[] = {
        { "Light", &Theme::createLight },
        { "Dark", &Theme::createDark },
        { "Forest", &Theme::createForest },
        { "System", &Theme::createSystem },
    };

    // Existing files are left as they are, so edits to a built-in theme's file survive later
    // start-ups.
    for (const auto& [themeName, create] : builtIns)
        if (! getThemeFile (themeName).exists())
            saveThemeToFile (create(), themeName);
}

void ThemeManager::ensureThemesFolderExists()
{
    if (! themesFolder.isDirectory())
        themesFolder.createDirectory();
}
} // namespace Corvane
