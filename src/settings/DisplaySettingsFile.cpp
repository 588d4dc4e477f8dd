/*
 * Saves the settings store's records to an XML file and loads them back. Three tables pair each
 * DisplaySettings field with its attribute name through a member pointer, so writeRecords and
 * readRecords handle every field with one loop per type. toXml builds a root element that holds
 * the stored records, a "SavedBeforeOverride" child with the pre-override records and, when
 * needed, a "BackgroundOverride" child. fromXml reads the same three parts and hands them to the
 * store in one loadRecords call. The object listens to the store: each change restarts a short
 * timer whose expiry calls save, and the destructor makes one last save.
 */
#include "settings/DisplaySettingsFile.h"

#include "services/AppDataFolder.h"
#include "services/ExternalFileReader.h"
#include "services/SafeFileWriter.h"

namespace Corvane
{
namespace
{
// Every field of a record with its attribute name. New fields go at the end; files written
// before they existed simply leave them at their defaults.
struct ColourField
{
    const char* name;
    juce::Colour DisplaySettings::*member;
};
struct FloatField
{
    const char* name;
    float DisplaySettings::*member;
};
struct BoolField
{
    const char* name;
    bool DisplaySettings::*member;
};

// The array order is the attribute order in each written Record element; an attribute name is
// matched exactly as spelt here, so renaming one makes older files fall back to the default for
// that field.
const ColourField colourFields[] = {
    { "backgroundColor", &DisplaySettings::backgroundColor },
    { "noteOnColor", &DisplaySettings::noteOnColor },
    { "noteOffColor", &DisplaySettings::noteOffColor },
    { "controllerColor", &DisplaySettings::controllerColor },
    { "pitchBendColor", &DisplaySettings::pitchBendColor },
    { "pressureColor", &DisplaySettings::pressureColor },
    { "programChangeColor", &DisplaySettings::programChangeColor },
    { "clockColor", &DisplaySettings::clockColor },
    { "sysExColor", &DisplaySettings::sysExColor },
    { "mpeColor", &DisplaySettings::mpeColor },
    { "logTextColor", &DisplaySettings::logTextColor },
    { "logBackgroundColor", &DisplaySettings::logBackgroundColor },
};

const FloatField floatFields[] = {
    { "fontSize", &DisplaySettings::fontSize },
    { "fadeRate", &DisplaySettings::fadeRate },
    { "anchorX", &DisplaySettings::anchorX },
    { "anchorY", &DisplaySettings::anchorY },
    { "flowX", &DisplaySettings::flowX },
    { "flowY", &DisplaySettings::flowY },
    { "logFontSize", &DisplaySettings::logFontSize },
};

const BoolField boolFields[] = {
    { "muteNoteOn", &DisplaySettings::muteNoteOn },
    { "muteNoteOff", &DisplaySettings::muteNoteOff },
    { "muteController", &DisplaySettings::muteController },
    { "mutePitchBend", &DisplaySettings::mutePitchBend },
    { "mutePressure", &DisplaySettings::mutePressure },
    { "muteProgramChange", &DisplaySettings::muteProgramChange },
    { "muteClock", &DisplaySettings::muteClock },
    { "muteSysEx", &DisplaySettings::muteSysEx },
    { "muteMpe", &DisplaySettings::muteMpe },
    { "displayClockAsBpm", &DisplaySettings::displayClockAsBpm },
    { "enableFading", &DisplaySettings::enableFading },
    { "overrideAllAppearance", &DisplaySettings::overrideAllAppearance },
    { "overrideAllPosition", &DisplaySettings::overrideAllPosition },
};

// Changing any of these strings makes the matching part of files written earlier unreadable; a
// different rootTag makes fromXml reject the whole file.
const char* const rootTag = "CorvaneDisplaySettings";
const char* const recordTag = "Record";
const char* const savedTag = "SavedBeforeOverride";
// The display windows' background override; a file without it has the override off.
const char* const backgroundOverrideTag = "BackgroundOverride";
const char* const ownBackgroundTag = "Window";

void writeRecords (juce::XmlElement& parent, const std::map<juce::String, DisplaySettings>& records)
{
    // Iterates in map order, so records come out sorted by name and an unchanged store always
    // yields the same XML.
    for (const auto& [name, record] : records)
    {
        auto* element = parent.createNewChildElement (recordTag);
        element->setAttribute ("name", name);

        // toString gives the colour as ARGB hex, e.g. opaque green as "ff008000", which
        // isHexColour accepts on reading.
        for (const auto& f : colourFields)
            element->setAttribute (f.name, (record.*f.member).toString());
        for (const auto& f : floatFields)
            element->setAttribute (f.name, static_cast<double> (record.*f.member));
        // Booleans are written as 1 or 0; getBoolAttribute reads "1" back as true.
        for (const auto& f : boolFields)
            element->setAttribute (f.name, record.*f.member ? 1 : 0);
    }
}

// Accepts 1 to 8 hex digits with no "#" or "0x", so the parsed value always fits the 32-bit ARGB
// cast; a short value such as "ff00" becomes 0x0000ff00, with alpha 0, a fully transparent colour.
bool isHexColour (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 8 && text.containsOnly ("0123456789abcdefABCDEF");
}

std::map<juce::String, DisplaySettings> readRecords (const juce::XmlElement* parent)
{
    std::map<juce::String, DisplaySettings> records;
    // A missing element, such as a file with no SavedBeforeOverride child, gives an empty map.
    if (parent == nullptr)
        return records;

    // Only direct Record children of the given element are read, so the root's records and those
    // inside the SavedBeforeOverride child stay apart.
    for (auto* element : parent->getChildWithTagNameIterator (recordTag))
    {
        const auto name = element->getStringAttribute ("name");
        // A record without a name cannot be keyed and is dropped.
        if (name.isEmpty())
            continue;

        // Each record starts from the defaults, so an attribute that is absent or unreadable keeps
        // the default value, not the previous record's value.
        DisplaySettings record;

        // A value that does not read as its type keeps the default.
        for (const auto& f : colourFields)
            if (const auto text = element->getStringAttribute (f.name); isHexColour (text))
                record.*f.member = juce::Colour (static_cast<juce::uint32> (text.getHexValue64()));

        // A float is set only when readNumber yields a value for the attribute's text.
        for (const auto& f : floatFields)
            if (const auto value = ExternalFileReader::readNumber (element->getStringAttribute (f.name)))
                record.*f.member = static_cast<float> (*value);

        // hasAttribute is checked first so that a missing attribute keeps the field's default,
        // which is true for displayClockAsBpm and enableFading, not the false that
        // getBoolAttribute would give.
        for (const auto& f : boolFields)
            if (element->hasAttribute (f.name))
                record.*f.member = element->getBoolAttribute (f.name);

        // When two records share a name, the later one in the file wins.
        records[name] = record;
    }

    return records;
}
void writeBackgroundOverride (juce::XmlElement& root, const SavedAppearanceSettingsManager::BackgroundOverride& state)
{
    // Written only when there is something to keep: files stay as they were without it.
    if (! state.enabled && state.ownBackgrounds.empty())
        return;

    auto* element = root.createNewChildElement (backgroundOverrideTag);
    element->setAttribute ("enabled", state.enabled ? 1 : 0);

    // The first colour of each pair is written as backgroundColor and the second as
    // logBackgroundColor; readBackgroundOverride reads them back in the same roles.
    for (const auto& [name, colours] : state.ownBackgrounds)
    {
        auto* window = element->createNewChildElement (ownBackgroundTag);
        window->setAttribute ("name", name);
        window->setAttribute ("backgroundColor", colours.first.toString());
        window->setAttribute ("logBackgroundColor", colours.second.toString());
    }
}

SavedAppearanceSettingsManager::BackgroundOverride readBackgroundOverride (const juce::XmlElement* element)
{
    SavedAppearanceSettingsManager::BackgroundOverride state;
    if (element == nullptr)
        return state;

    // A missing "enabled" attribute reads as false.
    state.enabled = element->getBoolAttribute ("enabled");

    // Window entries that share a name overwrite one another, so the last one read is kept.
    for (auto* window : element->getChildWithTagNameIterator (ownBackgroundTag))
    {
        const auto name = window->getStringAttribute ("name");
        const auto cascade = window->getStringAttribute ("backgroundColor");
        const auto log = window->getStringAttribute ("logBackgroundColor");

        // An entry that does not read whole is left out: the window keeps what it shows.
        if (name.isNotEmpty() && isHexColour (cascade) && isHexColour (log))
            state.ownBackgrounds[name] = { juce::Colour (static_cast<juce::uint32> (cascade.getHexValue64())),
                juce::Colour (static_cast<juce::uint32> (log.getHexValue64())) };
    }

    return state;
}
} // namespace

DisplaySettingsFile::DisplaySettingsFile (SavedAppearanceSettingsManager& s, juce::File f)
    : store (s)
    , file (std::move (f))
{
    // The listener stays registered for the object's whole life, and every broadcast from the
    // store schedules a save.
    store.addChangeListener (this);
}

DisplaySettingsFile::~DisplaySettingsFile()
{
    // Removing the listener and stopping the timer first means no new save is scheduled during
    // teardown; the final save then writes what a pending timer would have written.
    store.removeChangeListener (this);
    stopTimer();
    save();
}

juce::File DisplaySettingsFile::defaultFile()
{
    return AppDataFolder::get().getChildFile ("DisplaySettings.xml");
}

std::unique_ptr<juce::XmlElement> DisplaySettingsFile::toXml (const SavedAppearanceSettingsManager& store)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    // Version 1 is written, but fromXml does not read it back; only the root tag is checked.
    root->setAttribute ("version", 1);
    writeRecords (*root, store.getStoredRecords());
    // The SavedBeforeOverride child is always created, even when the snapshot is empty, and it
    // reads back as an empty map.
    writeRecords (*root->createNewChildElement (savedTag), store.getRecordsBeforeOverride());
    writeBackgroundOverride (*root, store.getBackgroundOverride());
    return root;
}

bool DisplaySettingsFile::fromXml (SavedAppearanceSettingsManager& store, const juce::XmlElement& xml)
{
    if (! xml.hasTagName (rootTag))
        return false;

    // All three parts are loaded at once. A file without SavedBeforeOverride or BackgroundOverride
    // gives an empty snapshot or the override off, and the store adds an ALL record if none was
    // read.
    store.loadRecords (readRecords (&xml), readRecords (xml.getChildByName (savedTag)), readBackgroundOverride (xml.getChildByName (backgroundOverrideTag)));
    return true;
}

bool DisplaySettingsFile::load (juce::String* damageReport)
{
    juce::String report;
    const auto xml = ExternalFileReader::readXmlFile (file, rootTag, report);
    // The report is copied even when readXmlFile leaves it empty, so the caller's string is
    // overwritten on every load.
    if (damageReport != nullptr)
        *damageReport = report;
    // Returns false both when nothing could be read and when the root tag is wrong; in either case
    // the store is left as it was.
    return xml != nullptr && fromXml (store, *xml);
}

bool DisplaySettingsFile::save()
{
    const auto xml = toXml (store);

    // Written beside the file and moved over it: a failed write leaves the old file whole.
    auto result = file.getParentDirectory().createDirectory();
    // If the directory cannot be created, the write is skipped and that error becomes the reported
    // reason.
    if (result.wasOk())
        result = SafeFileWriter::replaceWithXml (file, *xml);

    const auto ok = result.wasOk();
    // failureReported is never cleared, so onWriteFailed fires only for the first failure, even if
    // later writes succeed and then fail again.
    if (! ok && ! failureReported)
    {
        failureReported = true;
        if (onWriteFailed)
            onWriteFailed ("Corvane cannot write its display settings to " + file.getFullPathName() + ": " + result.getErrorMessage());
    }

    return ok;
}

// Each call restarts the 400 ms countdown, so a burst of changes gives one save 400 ms after the
// last of them.
void DisplaySettingsFile::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A slider applied in real time changes the store many times a second: write once it rests.
    startTimer (400);
}

void DisplaySettingsFile::timerCallback()
{
    // The timer is stopped first so that it fires once per burst instead of every 400 ms.
    stopTimer();
    save();
}
} // namespace Corvane
