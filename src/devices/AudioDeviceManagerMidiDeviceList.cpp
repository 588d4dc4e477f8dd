#include "devices/AudioDeviceManagerMidiDeviceList.h"

namespace Corvane
{
AudioDeviceManagerMidiDeviceList::AudioDeviceManagerMidiDeviceList (juce::AudioDeviceManager& dm)
    : deviceManager (dm)
{
}

juce::Array<juce::MidiDeviceInfo> AudioDeviceManagerMidiDeviceList::getAvailableDevices() const
{
    return juce::MidiInput::getAvailableDevices();
}

bool AudioDeviceManagerMidiDeviceList::isInputEnabled (const juce::String& identifier) const
{
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

void AudioDeviceManagerMidiDeviceList::setInputEnabled (const juce::String& identifier, bool shouldBeEnabled)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
}
} // namespace Corvane
