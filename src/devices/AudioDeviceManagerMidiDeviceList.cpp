/*
 * Lists the system's MIDI inputs and switches them on and off through a shared
 * juce::AudioDeviceManager, and owns at most one virtual input that other programs can send to.
 * openVirtualInput, closeVirtualInput and the destructor keep virtualInput non-null exactly while
 * a started virtual port exists.
 */
#include "devices/AudioDeviceManagerMidiDeviceList.h"

namespace Corvane
{
AudioDeviceManagerMidiDeviceList::AudioDeviceManagerMidiDeviceList (juce::AudioDeviceManager& dm)
    : deviceManager (dm)
{
}

juce::Array<juce::MidiDeviceInfo> AudioDeviceManagerMidiDeviceList::getAvailableDevices() const
{
    // Every input the system offers, enabled or not; whether each is enabled is asked separately
    // of the device manager.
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

AudioDeviceManagerMidiDeviceList::~AudioDeviceManagerMidiDeviceList()
{
    closeVirtualInput();
}

juce::String AudioDeviceManagerMidiDeviceList::getVirtualInputProblem() const
{
#if JUCE_LINUX
    // Virtual ports live in the ALSA sequencer; without its device there is nowhere to make one.
    if (! juce::File ("/dev/snd/seq").exists())
        return "No MIDI sequencer (/dev/snd/seq) on this system.";
    return {};
#elif JUCE_MAC || JUCE_IOS
    return {};
#else
    return "This system offers no virtual MIDI inputs.";
#endif
}

juce::String AudioDeviceManagerMidiDeviceList::openVirtualInput (const juce::String& name, juce::MidiInputCallback& callback)
{
    // Opening while already open reports success and keeps the existing port, even if the name or
    // callback differ.
    if (virtualInput != nullptr)
        return {};

    if (const auto problem = getVirtualInputProblem(); problem.isNotEmpty())
        return problem;

    virtualInput = juce::MidiInput::createNewDevice (name, &callback);
    if (virtualInput == nullptr)
        return "The MIDI system refused to make the virtual input \"" + name + "\".";

    virtualInput->start();
    return {};
}

void AudioDeviceManagerMidiDeviceList::closeVirtualInput()
{
    if (virtualInput == nullptr)
        return;

    // Stops delivery before the port is destroyed.
    virtualInput->stop();
    virtualInput.reset();
}
} // namespace Corvane
