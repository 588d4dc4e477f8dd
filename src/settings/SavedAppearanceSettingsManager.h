#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace Corvane
{
/** Appearance and position settings of every device and display window, by name, with the
    "ALL" record whose two switches make its appearance or position apply to every name.

    Lives in memory for one run; message thread only. Changes are announced asynchronously
    through the change broadcaster.
*/
class SavedAppearanceSettingsManager final : public juce::ChangeBroadcaster
{
public:
    struct DisplaySettings
    {
        float fontSize = 12.0f;
        juce::Colour backgroundColor { 0xff000000 };
        juce::Colour noteOnColor { 0xff008000 };
        juce::Colour noteOffColor { 0xffff0000 };
        juce::Colour controllerColor { 0xffffff00 };
        juce::Colour pitchBendColor { 0xffffa500 };
        juce::Colour pressureColor { 0xff800080 };
        juce::Colour programChangeColor { 0xff0000ff };
        juce::Colour clockColor { 0xff808080 };
        juce::Colour sysExColor { 0xffffffff };
        juce::Colour mpeColor { 0xff00ffff };
        bool muteNoteOn = false;
        bool muteNoteOff = false;
        bool muteController = false;
        bool mutePitchBend = false;
        bool mutePressure = false;
        bool muteProgramChange = false;
        bool muteClock = false;
        bool muteSysEx = false;
        bool muteMpe = false;
        bool displayClockAsBpm = true;
        bool enableFading = true;
        float fadeRate = 0.2f;
        float anchorX = 0.02f;
        float anchorY = 0.98f;
        float flowX = 0.0f;
        float flowY = -1.0f;
        bool overrideAllAppearance = false;
        bool overrideAllPosition = false;
        juce::Colour logTextColor { 0xffffffff };
        juce::Colour logBackgroundColor { 0xff222222 };
        float logFontSize = 12.0f;

        /** Copies the appearance group (font size, colours, mutes, clock display, fading,
            log text colour and size) from another record. */
        void copyAppearanceFrom (const DisplaySettings& other) noexcept;
        /** Copies anchor and flow from another record. */
        void copyPositionFrom (const DisplaySettings& other) noexcept;

        bool appearanceDiffers (const DisplaySettings& other) const noexcept;
        bool positionDiffers (const DisplaySettings& other) const noexcept;
    };

    SavedAppearanceSettingsManager();

    /** The effective record: the name's own (or default) record with the "ALL" overrides merged
        in. The reference is valid until the next call on the same thread. No allocation. */
    const DisplaySettings& getSettings (const juce::String& name) const;

    void setSettings (const DisplaySettings& settings, const juce::String& name);
    void addSettings (const juce::String& name, const DisplaySettings& settings);

    DisplaySettings getRawSettings (const juce::String& name) const;
    DisplaySettings getAppearanceSettings (const juce::String& name) const;
    DisplaySettings getPositionSettings (const juce::String& name) const;

    void setBackgroundColors (const juce::String& name, const juce::Colour& cascadeBackground, const juce::Colour& logBackground);

    juce::StringArray getDevicesWithCustomSettings() const;

    /** The display windows' background override (the routing panel's "Apply Override"): while
        it is on, every display window shows the main window's backgrounds, and each window's
        own backgrounds (cascade, log) wait here to be given back when it goes off. Kept with
        the records, so that a restart keeps both. */
    struct BackgroundOverride
    {
        bool enabled = false;
        std::map<juce::String, std::pair<juce::Colour, juce::Colour>> ownBackgrounds;

        bool operator== (const BackgroundOverride& other) const { return enabled == other.enabled && ownBackgrounds == other.ownBackgrounds; }
    };

    const BackgroundOverride& getBackgroundOverride() const noexcept { return backgroundOverride; }
    /** Replaces the override's state, then broadcasts when it changed. */
    void setBackgroundOverride (BackgroundOverride state);

    /** Every stored record, and the device records saved when an "ALL" override went on. */
    const std::map<juce::String, DisplaySettings>& getStoredRecords() const noexcept { return deviceSettings; }
    const std::map<juce::String, DisplaySettings>& getRecordsBeforeOverride() const noexcept { return settingsBeforeOverride; }
    /** Replaces every record and the background override (a settings file was read), then
        broadcasts. */
    void loadRecords (std::map<juce::String, DisplaySettings> records, std::map<juce::String, DisplaySettings> beforeOverride,
    BackgroundOverride background);
    /** The same, with the background override off. */
    void loadRecords (std::map<juce::String, DisplaySettings> records, std::map<juce::String, DisplaySettings> beforeOverride)
    {
        loadRecords (std::move (records), std::move (beforeOverride), BackgroundOverride());
    }
    bool hasSettings (const juce::String& name) const { return deviceSettings.find (name) != deviceSettings.end(); }

    void storeDeviceSettingsBeforeOverride();
    void restoreAppearanceSettingsAfterOverride();
    void restorePositionSettingsAfterOverride();
    void restoreDeviceSettingsAfterOverride();

    /** "MAIN", or a single capital letter A to Z. */
    static bool isWindowName (const juce::String& name) noexcept;

    static const juce::String allName;

private:
    const DisplaySettings* findStored (const juce::String& name) const;
    /** Called by everything that can change a stored record: getSettings recomputes then. */
    void bumpRevision() noexcept;
    /** Copies one group from each saved record back into its stored record, then broadcasts. */
    void restoreGroupAfterOverride (void (DisplaySettings::*copyGroup) (const DisplaySettings&) noexcept);

    std::map<juce::String, DisplaySettings> deviceSettings;
    std::map<juce::String, DisplaySettings> settingsBeforeOverride;
    BackgroundOverride backgroundOverride;
    juce::uint64 revision = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedAppearanceSettingsManager)
};

using DisplaySettings = SavedAppearanceSettingsManager::DisplaySettings;
} // namespace Corvane
