#include "app/AppSettingsFile.h"

#include "services/AppDataFolder.h"
#include "services/ExternalFileReader.h"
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
    // Attributes read as text: a property's conversion to bool reads a number, and the
    // framework's reading of numbers overflows on long ones.
    Settings settings;
    settings.enabledMidiDevices.addTokens (xml.getStringAttribute ("enabledMidiDevices"), ";", "");
    settings.customLogFilePath = xml.getStringAttribute ("customLogFilePath");
    settings.logFilters = xml.getStringAttribute ("logFilters");
    settings.logColumns = xml.getStringAttribute ("logColumns");
    settings.theme = xml.getStringAttribute ("theme");
    settings.virtualInput = xml.getBoolAttribute ("virtualInput", false);
    const auto middleC = xml.getStringAttribute ("middleC", "4").trim();
    settings.middleCOctave = middleC == "3" ? 3 : middleC == "5" ? 5
                                                                 : 4;
    settings.hexNumbers = xml.getBoolAttribute ("hexNumbers", false);
    settings.flatNoteNames = xml.getBoolAttribute ("flatNoteNames", false);
    settings.keepWindowsOnTop = xml.getBoolAttribute ("keepWindowsOnTop", false);
    settings.uiScale = xml.getStringAttribute ("uiScale", "auto");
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

    if (settings.logColumns.isNotEmpty())
        tree.setProperty ("logColumns", settings.logColumns, nullptr);

    // Only what differs from the usual naming.
    if (settings.middleCOctave != 4)
        tree.setProperty ("middleC", settings.middleCOctave, nullptr);
    if (settings.hexNumbers)
        tree.setProperty ("hexNumbers", true, nullptr);
    if (settings.flatNoteNames)
        tree.setProperty ("flatNoteNames", true, nullptr);
    if (settings.keepWindowsOnTop)
        tree.setProperty ("keepWindowsOnTop", true, nullptr);
    if (settings.uiScale.isNotEmpty() && settings.uiScale != "auto")
        tree.setProperty ("uiScale", settings.uiScale, nullptr);

    file.getParentDirectory().createDirectory();

    const auto xml = tree.createXml();
    return xml != nullptr && SafeFileWriter::replaceWithXml (file, *xml).wasOk();
}
} // namespace Corvane
