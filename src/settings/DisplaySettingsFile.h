#pragma once

#include "settings/SavedAppearanceSettingsManager.h"

namespace Corvane
{
/** Keeps the display settings across runs: reads "DisplaySettings.xml" once, then writes it
    shortly after the store changes and when it goes. A missing file leaves the defaults; a
    damaged one is moved aside (DisplaySettings.damaged-<date>.xml) and leaves the defaults;
    unknown attributes are ignored. The file is replaced whole, never half written.
    Message thread only. */
class DisplaySettingsFile final : private juce::ChangeListener
    , private juce::Timer
{
public:
    DisplaySettingsFile (SavedAppearanceSettingsManager& store, juce::File file);
    ~DisplaySettingsFile() override;

    /** Reads the file into the store; false when there was nothing usable to read. When the
        file was damaged and moved aside, damageReport (if given) is set to one line saying so. */
    bool load (juce::String* damageReport = nullptr);
    /** Writes the store now; false when the file could not be written. */
    bool save();

    static juce::File defaultFile();
    static std::unique_ptr<juce::XmlElement> toXml (const SavedAppearanceSettingsManager& store);
    /** False, with the store untouched, when the element is not a settings document. */
    static bool fromXml (SavedAppearanceSettingsManager& store, const juce::XmlElement& xml);

    /** Called once when a write fails, with the reason; the store keeps working. */
    std::function<void (const juce::String&)> onWriteFailed;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    SavedAppearanceSettingsManager& store;
    juce::File file;
    bool failureReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplaySettingsFile)
};
} // namespace Corvane
