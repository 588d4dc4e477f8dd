#include "app/AppSettingsFile.h"

#include "services/AppDataFolder.h"
#include "services/ExternalFileReader.h"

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

AppSettingsFile::Settings AppSettingsFile::load (juce::String* damageReport) const
{
    juce::String report;
    const auto xml = ExternalFileReader::readXmlFile (file, rootTag, report);
    if (damageReport != nullptr)
        *damageReport = report;
    return xml != nullptr ? fromXml (*xml) : Settings {};
}

AppSettingsFile::Settings AppSettingsFile::fromXml (const juce::XmlElement& xml)
{
    Settings settings;
    const auto tree = juce::ValueTree::fromXml (xml);
    settings.enabledMidiDevices.addTokens (tree.getProperty ("enabledMidiDevices").toString(), ";", "");
    settings.customLogFilePath = tree.getProperty ("customLogFilePath").toString();
    settings.logFilters = tree.getProperty ("logFilters").toString();
    settings.theme = tree.getProperty ("theme").toString();
    settings.virtualInput = static_cast<bool> (tree.getProperty ("virtualInput", false));
    return settings;
}

bool AppSettingsFile::save (const Settings& settings) const
{
    juce::ValueTree tree (rootTag);
    tree.setProperty ("enabledMidiDevices", settings.enabledMidiDevices.joinIntoString (";"), nullptr);

    if (settings.customLogFilePath.isNotEmpty())
        tree.setProperty ("customLogFilePath", settings.customLogFilePath, nullptr);

    tree.setProperty ("theme", settings.theme, nullptr);
    if (settings.virtualInput)
        tree.setProperty ("virtualInput", true, nullptr);

    if (settings.logFilters.isNotEmpty())
        tree.setProperty ("logFilters", settings.logFilters, nullptr);

    file.getParentDirectory().createDirectory();

    // writeTo goes through a temporary file.
    const auto xml = tree.createXml();
    return xml != nullptr && xml->writeTo (file);
}
} // namespace Corvane
