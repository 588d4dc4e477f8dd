#pragma once

#include "devices/AudioMidiDeviceSettingsComponent.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
/** The "Corvane Settings" window: the device settings panel in a scrolling viewport, in the
    current theme, always on top. */
class AudioMidiDeviceWindow final : public juce::DialogWindow
    , public juce::ChangeListener
    , private juce::ComponentListener
{
public:
    AudioMidiDeviceWindow (const juce::String& title, juce::AudioDeviceManager& audioDeviceManager, ThemeManager& themeManager,
    MidiDeviceList* devices = nullptr);
    ~AudioMidiDeviceWindow() override;

    /** Run by the close button and the escape key after the window has hidden itself. */
    std::function<void()> onCloseCallback;

    void closeButtonPressed() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    AudioMidiDeviceSettingsComponent& getPanel() const noexcept { return *panel; }
    juce::Viewport& getViewport() const noexcept { return *viewport; }

private:
    /** The panel takes the viewport's visible width (less the vertical scrollbar when its height
        needs one), so it never scrolls sideways. */
    void fitPanelToViewport();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    std::unique_ptr<ModernLookAndFeel> lookAndFeel;
    ThemeManager& themeManager;
    juce::Viewport* viewport = nullptr; // owned by the window as its content
    AudioMidiDeviceSettingsComponent* panel = nullptr; // owned by the viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiDeviceWindow)
};
} // namespace Corvane
