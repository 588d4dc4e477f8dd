#include "app/AppSettingsFile.h"

#include "services/AppDataFolder.h"
#include "services/SafeFileWriter.h"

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
    settings.theme = tree.getProperty ("theme").toString();
    settings.virtualInput = static_cast<bool> (tree.getProperty ("virtualInput", false));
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

    file.getParentDirectory().createDirectory();

    const auto xml = tree.createXml();
    return xml != nullptr && SafeFileWriter::replaceWithXml (file, *xml).wasOk();
}
} // namespace Corvane
