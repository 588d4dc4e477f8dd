/*
 * Answers device questions with or without a MidiDeviceList: a null list falls back to the
 * system's MIDI inputs. deviceChoices puts the saved settings' "all" name first, then each
 * available input's name in order.
 */
#include "devices/MidiDeviceList.h"

#include "settings/SavedAppearanceSettingsManager.h"

namespace Corvane
{
juce::Array<juce::MidiDeviceInfo> MidiDeviceList::availableDevices (const MidiDeviceList* list)
{
    return list != nullptr ? list->getAvailableDevices() : juce::MidiInput::getAvailableDevices();
}

juce::StringArray MidiDeviceList::deviceChoices (const MidiDeviceList* list)
{
    juce::StringArray choices (SavedAppearanceSettingsManager::allName);
    for (const auto& device : availableDevices (list))
        choices.add (device.name);
    return choices;
}
} // namespace Corvane
