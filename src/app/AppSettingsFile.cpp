/*
 * Maps settings.xml to and from the Settings struct. load reads the document through
 * ExternalFileReader with the expected root tag, then fromXml turns attributes into fields.
 * readBounded guards the four size and count limits and adds one sentence per rejected value. save
 * does the reverse: it writes the device list and theme always and the other fields only when they
 * differ from their defaults, then hands the document to SafeFileWriter.
 */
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
    // No document gives a default-constructed Settings, so a missing or rejected file still loads.
    auto settings = xml != nullptr ? fromXml (*xml) : Settings {};
    if (damageReport != nullptr)
    {
        auto all = settings.notes;
        // The reader's report comes first, then the range notes, joined with spaces into one line;
        // with neither, the result is empty.
        if (report.isNotEmpty())
            all.insert (0, report);
        *damageReport = all.joinIntoString (" ");
    }
    return settings;
}

namespace
{
/** A whole number attribute within [low, high]; absent gives the fallback silently, anything
    else gives it with a sentence in notes. */
juce::int64 readBounded (const juce::XmlElement& xml, const char* name, juce::int64 low, juce::int64 high, juce::int64 fallback, juce::StringArray& notes)
{
    if (! xml.hasAttribute (name))
        return fallback;

    const auto text = xml.getStringAttribute (name);
    const auto trimmed = text.trim();
    // One leading plus is accepted and leading zeros are dropped: "+0012" gives digits "0012" and
    // significant "12", read as 12. A minus sign fails the digit test, so "-5" falls back with a
    // note, as does a present but empty attribute.
    const auto digits = trimmed.startsWithChar ('+') ? trimmed.substring (1) : trimmed;
    // At most 18 significant digits stays below 2^63, so the conversion cannot wrap. Every high
    // bound here, up to 2^39, has far fewer digits. All zeros leaves significant empty, which
    // reads as 0.
    const auto significant = digits.trimCharactersAtStart ("0");

    // Checked as text first: the framework's conversion wraps long numbers round.
    if (digits.isNotEmpty() && digits.containsOnly ("0123456789") && significant.length() <= 18)
        if (const auto value = significant.getLargeIntValue(); value >= low && value <= high)
            return value;

    notes.add ("settings.xml: " + juce::String (name) + " \"" + text + "\" is not a whole number from " + juce::String (low) + " to " + juce::String (high)
               + "; " + juce::String (fallback) + " is used.");
    return fallback;
}
} // namespace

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
    // Only "3" and "5" change the octave; any other text, or none, gives 4.
    const auto middleC = xml.getStringAttribute ("middleC", "4").trim();
    settings.middleCOctave = middleC == "3" ? 3 : middleC == "5" ? 5
                                                                 : 4;
    settings.hexNumbers = xml.getBoolAttribute ("hexNumbers", false);
    settings.flatNoteNames = xml.getBoolAttribute ("flatNoteNames", false);
    settings.keepWindowsOnTop = xml.getBoolAttribute ("keepWindowsOnTop", false);
    settings.uiScale = xml.getStringAttribute ("uiScale", "auto");
    settings.logMaxBytes = readBounded (xml, "logMaxBytes", minMaxBytes, maxMaxBytes, defaultLogMaxBytes, settings.notes);
    // The range 0 to maxKeep makes the narrowing to int lossless.
    settings.logKeep = static_cast<int> (readBounded (xml, "logKeep", 0, maxKeep, defaultLogKeep, settings.notes));
    settings.dataMaxBytes = readBounded (xml, "dataMaxBytes", minMaxBytes, maxMaxBytes, defaultDataMaxBytes, settings.notes);
    settings.dataKeep = static_cast<int> (readBounded (xml, "dataKeep", 0, maxKeep, defaultDataKeep, settings.notes));
    return settings;
}

bool AppSettingsFile::save (const Settings& settings) const
{
    juce::ValueTree tree (rootTag);
    // Fields left out at their defaults come back as the same defaults, because fromXml's
    // fallbacks are those defaults.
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

    if (settings.logMaxBytes != defaultLogMaxBytes)
        tree.setProperty ("logMaxBytes", juce::String (settings.logMaxBytes), nullptr);
    if (settings.logKeep != defaultLogKeep)
        tree.setProperty ("logKeep", settings.logKeep, nullptr);
    if (settings.dataMaxBytes != defaultDataMaxBytes)
        tree.setProperty ("dataMaxBytes", juce::String (settings.dataMaxBytes), nullptr);
    if (settings.dataKeep != defaultDataKeep)
        tree.setProperty ("dataKeep", settings.dataKeep, nullptr);

    // Creates the folder if it is missing; whether save succeeds depends on the write alone.
    file.getParentDirectory().createDirectory();

    const auto xml = tree.createXml();
    // createXml can give null, which counts as a failed save and leaves the file untouched.
    return xml != nullptr && SafeFileWriter::replaceWithXml (file, *xml).wasOk();
}
} // namespace Corvane
