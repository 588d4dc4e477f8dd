#pragma once

#include "theme/ModernLookAndFeel.h"
#include "windows/MidiRoutingToDisplayComponent.h"

namespace Corvane
{
/** The "Midi Routing To Display Menu" window around the routing grid. Its close button hides
    it and then runs the opener's callback, which destroys it. */
class MidiRoutingToDisplayWindow final : public juce::DocumentWindow
{
public:
    MidiRoutingToDisplayWindow (const juce::String& title, DisplayWindowManager& windowManager, ThemeManager& themeManager);
    ~MidiRoutingToDisplayWindow() override;

    void closeButtonPressed() override;

    MidiRoutingToDisplayComponent& getPanel() const;

    std::function<void()> onCloseCallback;

private:
    std::unique_ptr<ModernLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRoutingToDisplayWindow)
};
} // namespace Corvane
