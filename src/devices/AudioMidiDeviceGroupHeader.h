#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A titled strip that heads a group of controls in the settings panels. */
class AudioMidiDeviceGroupHeader final : public juce::Component
{
public:
    explicit AudioMidiDeviceGroupHeader (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }

private:
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiDeviceGroupHeader)
};
} // namespace Corvane
