/*
 * Holds one DisplaySettings record per name in a map, with an "ALL" record present after
 * construction or loading. ALL's two switches make its appearance group or its position group
 * apply to every other name. Each method that writes the map bumps a revision number, which lets
 * getSettings keep merged results in a small per-thread cache and recompute them after any change.
 * Turning an ALL switch on through setSettings snapshots the device records, and turning it off
 * copies that group back from the snapshot. Changes are announced through the change broadcaster.
 */
#include "settings/SavedAppearanceSettingsManager.h"

#include <array>
#include <atomic>

namespace Corvane
{
const juce::String SavedAppearanceSettingsManager::allName ("ALL");

// Backgrounds and the two override switches are not copied, so every name keeps its own
// backgrounds and an ALL merge never turns the switches on elsewhere.
void DisplaySettings::copyAppearanceFrom (const DisplaySettings& o) noexcept
{
    fontSize = o.fontSize;
    noteOnColor = o.noteOnColor;
    noteOffColor = o.noteOffColor;
    controllerColor = o.controllerColor;
    pitchBendColor = o.pitchBendColor;
    pressureColor = o.pressureColor;
    programChangeColor = o.programChangeColor;
    clockColor = o.clockColor;
    sysExColor = o.sysExColor;
    mpeColor = o.mpeColor;
    muteNoteOn = o.muteNoteOn;
    muteNoteOff = o.muteNoteOff;
    muteController = o.muteController;
    mutePitchBend = o.mutePitchBend;
    mutePressure = o.mutePressure;
    muteProgramChange = o.muteProgramChange;
    muteClock = o.muteClock;
    muteSysEx = o.muteSysEx;
    muteMpe = o.muteMpe;
    displayClockAsBpm = o.displayClockAsBpm;
    enableFading = o.enableFading;
    fadeRate = o.fadeRate;
    logTextColor = o.logTextColor;
    logFontSize = o.logFontSize;
}

void DisplaySettings::copyPositionFrom (const DisplaySettings& o) noexcept
{
    anchorX = o.anchorX;
    anchorY = o.anchorY;
    flowX = o.flowX;
    flowY = o.flowY;
}

// Compares exactly the fields that copyAppearanceFrom copies; backgrounds and the switches are not
// compared.
bool DisplaySettings::appearanceDiffers (const DisplaySettings& o) const noexcept
{
    return fontSize != o.fontSize
           || noteOnColor != o.noteOnColor || noteOffColor != o.noteOffColor || controllerColor != o.controllerColor
           || pitchBendColor != o.pitchBendColor || pressureColor != o.pressureColor
           || programChangeColor != o.programChangeColor || clockColor != o.clockColor || sysExColor != o.sysExColor
           || mpeColor != o.mpeColor
           || muteNoteOn != o.muteNoteOn || muteNoteOff != o.muteNoteOff || muteController != o.muteController
           || mutePitchBend != o.mutePitchBend || mutePressure != o.mutePressure
           || muteProgramChange != o.muteProgramChange || muteClock != o.muteClock || muteSysEx != o.muteSysEx
           || muteMpe != o.muteMpe
           || enableFading != o.enableFading || fadeRate != o.fadeRate || displayClockAsBpm != o.displayClockAsBpm
           || logTextColor != o.logTextColor || logFontSize != o.logFontSize;
}

bool DisplaySettings::positionDiffers (const DisplaySettings& o) const noexcept
{
    return anchorX != o.anchorX || anchorY != o.anchorY || flowX != o.flowX || flowY != o.flowY;
}

//==============================================================================
SavedAppearanceSettingsManager::SavedAppearanceSettingsManager()
{
    // Bumping before anything is cached makes the revision nonzero, so the empty cache slots in
    // getSettings, which have revision 0, can never match.
    bumpRevision();
    DisplaySettings all;
    // The ALL record starts with fully transparent backgrounds (alpha 0), while other records
    // default to opaque ones.
    all.backgroundColor = juce::Colour (0x00000000);
    all.logBackgroundColor = juce::Colour (0x00000000);
    deviceSettings.emplace (allName, all);
}

bool SavedAppearanceSettingsManager::isWindowName (const juce::String& name) noexcept
{
    // For example, "B" is a window name, but "AB" and "b" are not.
    if (name.length() == 1)
    {
        const auto c = name[0];
        return c >= 'A' && c <= 'Z';
    }

    return name == "MAIN";
}

const DisplaySettings* SavedAppearanceSettingsManager::findStored (const juce::String& name) const
{
    const auto it = deviceSettings.find (name);
    return it != deviceSettings.end() ? &it->second : nullptr;
}

void SavedAppearanceSettingsManager::bumpRevision() noexcept
{
    // Unique across managers, so that a record kept for one is never taken for another's.
    static std::atomic<juce::uint64> lastRevision { 0 };
    revision = ++lastRevision;
}

const DisplaySettings& SavedAppearanceSettingsManager::getSettings (const juce::String& name) const
{
    // Result records per thread, kept until a record changes: the hot paths read the records
    // of the few devices that are playing again and again (every message of each).
    struct KeptResult
    {
        juce::uint64 revision = 0;
        juce::String name;
        DisplaySettings record;
    };
    // The 16 slots are reused in turn, not by last use; a returned reference stays valid until
    // this thread misses 16 more times, because each miss overwrites one slot.
    constexpr size_t keptCount = 16;
    thread_local std::array<KeptResult, keptCount> kept;
    thread_local size_t nextToReplace = 0;

    // Names handed on from one input share their text, so the address test is the common hit.
    for (auto& k : kept)
        if (k.revision == revision && k.name.getCharPointer() == name.getCharPointer())
            return k.record;

    // Falls back to comparing the text when the same name arrives in a separate string.
    for (auto& k : kept)
        if (k.revision == revision && k.name == name)
            return k.record;

    // The revision is recorded before the slot is filled, and the code below fills it without
    // returning early, so the slot always holds the result for this name and revision.
    auto& slot = kept[nextToReplace];
    nextToReplace = (nextToReplace + 1) % keptCount;
    slot.revision = revision;
    slot.name = name;
    auto& result = slot.record;

    const auto* all = findStored (allName);

    if (const auto* own = findStored (name))
    {
        result = *own;
    }
    else
    {
        result = DisplaySettings();

        // A window name with no record of its own gets opaque black cascade and log backgrounds
        // (the default log background is 0xff222222), unless the ALL appearance switch is on.
        if (isWindowName (name) && (all == nullptr || ! all->overrideAllAppearance))
        {
            result.backgroundColor = juce::Colour (0xff000000);
            result.logBackgroundColor = juce::Colour (0xff000000);
        }
    }

    // The ALL record is returned as stored and is never merged with itself.
    if (name == allName || all == nullptr)
        return result;

    // For example, with appearance on and position off, a device keeps its own anchor and flow but
    // takes ALL's colours, mutes and font sizes; its backgrounds stay its own.
    if (all->overrideAllAppearance)
        result.copyAppearanceFrom (*all);

    if (all->overrideAllPosition)
        result.copyPositionFrom (*all);

    return result;
}

void SavedAppearanceSettingsManager::setSettings (const DisplaySettings& settings, const juce::String& name)
{
    // The revision is bumped before any branch, so cached results are recomputed even when nothing
    // is broadcast.
    bumpRevision();
    const auto* stored = findStored (name);

    if (stored == nullptr)
    {
        // A new name is stored and broadcast without any comparison.
        deviceSettings[name] = settings;
        sendChangeMessage();
        return;
    }

    const auto old = *stored;
    const auto isAll = name == allName;

    if (isAll)
    {
        // Only a switch that goes from off to on takes a snapshot, and the new snapshot replaces
        // any earlier one.
        const auto appearanceOn = ! old.overrideAllAppearance && settings.overrideAllAppearance;
        const auto positionOn = ! old.overrideAllPosition && settings.overrideAllPosition;

        if (appearanceOn || positionOn)
            storeDeviceSettingsBeforeOverride();

        // The snapshot and the restores run before the ALL record is written; each restore call
        // bumps the revision and broadcasts on its own.
        if (old.overrideAllAppearance && ! settings.overrideAllAppearance)
            restoreAppearanceSettingsAfterOverride();

        if (old.overrideAllPosition && ! settings.overrideAllPosition)
            restorePositionSettingsAfterOverride();
    }

    deviceSettings[name] = settings;

    // The switch comparison is needed because appearanceDiffers and positionDiffers leave the
    // switches out.
    const auto changed = old.appearanceDiffers (settings) || old.positionDiffers (settings)
                         || (isAll && (old.overrideAllAppearance != settings.overrideAllAppearance || old.overrideAllPosition != settings.overrideAllPosition));
    if (changed)
        sendChangeMessage();
}

void SavedAppearanceSettingsManager::addSettings (const juce::String& name, const DisplaySettings& settings)
{
    // Unlike setSettings, this overwrites and broadcasts without comparing, and it never touches
    // the snapshot.
    bumpRevision();
    deviceSettings[name] = settings;
    sendChangeMessage();
}

DisplaySettings SavedAppearanceSettingsManager::getRawSettings (const juce::String& name) const
{
    const auto* stored = findStored (name);
    return stored != nullptr ? *stored : DisplaySettings();
}

DisplaySettings SavedAppearanceSettingsManager::getAppearanceSettings (const juce::String& name) const
{
    // An unknown name gives the default record; only the appearance group is merged in from ALL.
    auto result = getRawSettings (name);

    if (name != allName)
        if (const auto* all = findStored (allName); all != nullptr && all->overrideAllAppearance)
            result.copyAppearanceFrom (*all);

    return result;
}

DisplaySettings SavedAppearanceSettingsManager::getPositionSettings (const juce::String& name) const
{
    auto result = getRawSettings (name);

    if (name != allName)
        if (const auto* all = findStored (allName); all != nullptr && all->overrideAllPosition)
            result.copyPositionFrom (*all);

    return result;
}

void SavedAppearanceSettingsManager::setBackgroundColors (const juce::String& name,
const juce::Colour& cascadeBackground,
const juce::Colour& logBackground)
{
    bumpRevision();
    auto& record = deviceSettings[name]; // a new name starts from the default record
    record.backgroundColor = cascadeBackground;
    record.logBackgroundColor = logBackground;
    sendChangeMessage();
}

juce::StringArray SavedAppearanceSettingsManager::getDevicesWithCustomSettings() const
{
    juce::StringArray names;
    // Names come out in the map's sorted order.
    for (const auto& [name, settings] : deviceSettings)
        if (name != allName)
            names.add (name);
    return names;
}

void SavedAppearanceSettingsManager::storeDeviceSettingsBeforeOverride()
{
    // Clearing first means the snapshot holds exactly the current device records; the map itself
    // is not changed, so no revision bump is needed.
    settingsBeforeOverride.clear();

    for (const auto& name : getDevicesWithCustomSettings())
        settingsBeforeOverride[name] = getRawSettings (name);
}

void SavedAppearanceSettingsManager::restoreGroupAfterOverride (void (DisplaySettings::*copyGroup) (const DisplaySettings&) noexcept)
{
    bumpRevision();
    // Names no longer stored are skipped, and the snapshot is kept so the other group can still be
    // restored from it.
    for (const auto& [name, saved] : settingsBeforeOverride)
    {
        const auto it = deviceSettings.find (name);
        if (it != deviceSettings.end())
            (it->second.*copyGroup) (saved);
    }

    sendChangeMessage();
}

void SavedAppearanceSettingsManager::restoreAppearanceSettingsAfterOverride()
{
    restoreGroupAfterOverride (&DisplaySettings::copyAppearanceFrom);
}

void SavedAppearanceSettingsManager::restorePositionSettingsAfterOverride()
{
    restoreGroupAfterOverride (&DisplaySettings::copyPositionFrom);
}

void SavedAppearanceSettingsManager::restoreDeviceSettingsAfterOverride()
{
    bumpRevision();
    // Whole records are written back, which recreates names that were removed, and the snapshot is
    // then cleared.
    for (const auto& [name, saved] : settingsBeforeOverride)
        deviceSettings[name] = saved;

    settingsBeforeOverride.clear();
    sendChangeMessage();
}

void SavedAppearanceSettingsManager::setBackgroundOverride (BackgroundOverride state)
{
    // An equal state gives no broadcast; there is no revision bump, since getSettings never reads
    // the background override.
    if (state == backgroundOverride)
        return;

    backgroundOverride = std::move (state);
    sendChangeMessage();
}

void SavedAppearanceSettingsManager::loadRecords (std::map<juce::String, DisplaySettings> records,
std::map<juce::String, DisplaySettings> beforeOverride,
BackgroundOverride background)
{
    bumpRevision();
    deviceSettings = std::move (records);
    settingsBeforeOverride = std::move (beforeOverride);
    backgroundOverride = std::move (background);

    // A file without ALL gets one with DisplaySettings defaults, whose backgrounds are opaque,
    // unlike the transparent ones the constructor sets.
    if (deviceSettings.find (allName) == deviceSettings.end())
        deviceSettings[allName] = DisplaySettings();

    sendChangeMessage();
}

} // namespace Corvane
