#include "app/AppSettingsFile.h"

#include "services/AppDataFolder.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Corvane
{
AppSettingsFile::AppSettingsFile (juce::File f)
    : file (std::move (f))
{
}

juce::File AppSettingsFile::defaultFile()
{
    return AppDataFolder::get().getChildFile ("settings.xml");
}

AppSettingsFile::Settings AppSettingsFile::load() const
{
    Settings settings;

    if (! file.existsAsFile())
        return settings;

    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr)
        return settings;

    const auto tree = juce::ValueTree::fromXml (*xml);
    settings.enabledMidiDevices.addTokens (tree.getProperty ("enabledMidiDevices").toString(), ";", "");
    settings.customLogFilePath = tree.getProperty ("customLogFilePath").toString();
    settings.logFilters = tree.getProperty ("logFilters").toString();
    settings.logColumns = tree.getProperty ("logColumns").toString();
    settings.theme = tree.getProperty ("theme").toString();
    settings.virtualInput = static_cast<bool> (tree.getProperty ("virtualInput", false));
    settings.middleCOctave = juce::jlimit (3, 5, static_cast<int> (tree.getProperty ("middleC", 4)));
    settings.hexNumbers = static_cast<bool> (tree.getProperty ("hexNumbers", false));
    settings.flatNoteNames = static_cast<bool> (tree.getProperty ("flatNoteNames", false));
    return settings;
}

bool AppSettingsFile::save (const Settings& settings) const
{
    juce::ValueTree tree ("CorvaneSettings");
    tree.setProperty ("enabledMidiDevices", settings.enabledMidiDevices.joinIntoString (";"), nullptr);

    if (settings.customLogFilePath.isNotEmpty())
        tree.setProperty ("customLogFilePath", settings.customLogFilePath, nullptr);

    tree.setProperty ("theme", settings.theme, nullptr);
    if (settings.virtualInput)
        tree.setProperty ("virtualInput", true, nullptr);

    if (settings.logFilters.isNotEmpty())
        tree.setProperty ("logFilters", settings.logFilters, nullptr);

    if (settings.logColumns.isNotEmpty())
        tree.setProperty ("logColumns", settings.logColumns, nullptr);

    // Only what differs from the usual naming.
    if (settings.middleCOctave != 4)
        tree.setProperty ("middleC", settings.middleCOctave, nullptr);
    if (settings.hexNumbers)
        tree.setProperty ("hexNumbers", true, nullptr);
    if (settings.flatNoteNames)
        tree.setProperty ("flatNoteNames", true, nullptr);

    file.getParentDirectory().createDirectory();

    // writeTo goes through a temporary file.
    const auto xml = tree.createXml();
    return xml != nullptr && xml->writeTo (file);
}
} // namespace Corvane
