#pragma once

#include "app/PerformanceTuningComponent.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
/** The "Performance Settings" window around the tuning panel. */
class PerformanceTuningWindow final : public juce::DialogWindow
{
public:
    PerformanceTuningWindow (const juce::String& title, CascadeModeVisualDisplay& display, SharedMidiBuffer& buffer, ThemeManager& themeManager);
    ~PerformanceTuningWindow() override;

    /** Run by the close button and the escape key after the window has hidden itself. */
    std::function<void()> onCloseCallback;

    void closeButtonPressed() override;

    PerformanceTuningComponent& getPanel() const;

private:
    std::unique_ptr<ModernLookAndFeel> performanceLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceTuningWindow)
};
} // namespace Corvane
