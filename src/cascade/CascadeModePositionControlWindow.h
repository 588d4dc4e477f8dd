#pragma once

#include "cascade/CascadeModePositionControlComponent.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
/** The "Position Control" window around the position panel, in the current theme. Its close
    button hides it and then runs the opener's callback, which destroys it. */
class CascadeModePositionControlWindow final : public juce::DocumentWindow
    , public juce::ChangeListener
{
public:
    CascadeModePositionControlWindow (const juce::String& title, SavedAppearanceSettingsManager& settingsManager, ThemeManager& themeManager,
    MidiDeviceList* devices = nullptr);
    ~CascadeModePositionControlWindow() override;

    void closeButtonPressed() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    CascadeModePositionControlComponent& getPanel() const noexcept { return *content; }

    std::function<void()> onCloseCallback;

    static constexpr int fixedWidth = 600;
    static constexpr int fixedHeight = 320;

private:
    std::unique_ptr<CascadeModePositionControlComponent> content;
    std::unique_ptr<ModernLookAndFeel> lookAndFeel;
    ThemeManager& themeManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CascadeModePositionControlWindow)
};
} // namespace Corvane
