/*
 * Builds the resizable dialog that holds a PerformanceTuningComponent and gives it its own
 * ModernLookAndFeel. The window is sized to the panel's preferred height and capped at the primary
 * display's user area. Its close button only hides the window and then runs onCloseCallback. The
 * destructor removes the content before the look-and-feel it was drawn with.
 */
#include "app/PerformanceTuningWindow.h"

namespace Corvane
{
PerformanceTuningWindow::PerformanceTuningWindow (const juce::String& title, CascadeModeVisualDisplay& display, SharedMidiBuffer& buffer,
ThemeManager& themeManager)
    : juce::DialogWindow (title, ModernLookAndFeel::Colors::background, true, true, 1.0f)
{
    // The look-and-feel is owned by the window, so it lives exactly as long as the window that
    // points at it.
    performanceLookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (performanceLookAndFeel.get());

    // The constructor installs this panel as the owned content, which is what getPanel later casts
    // back to.
    setContentOwned (new PerformanceTuningComponent (display, buffer), true);
    // Controls made before they joined the window (a slider's value box) take its colours now.
    sendLookAndFeelChange();

    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    setResizable (true, true);

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display, the maximum size falls back to 1920 x 1080.
    setResizeLimits (600, 450, primary != nullptr ? primary->userArea.getWidth() : 1920, primary != nullptr ? primary->userArea.getHeight() : 1080);

    centreWithSize (600, PerformanceTuningComponent::preferredHeight);
    setVisible (true);
    toFront (true);
}

PerformanceTuningWindow::~PerformanceTuningWindow()
{
    // The content goes first, while the look-and-feel its controls point at still exists; only
    // then is the window detached from it and the look-and-feel freed.
    clearContentComponent();
    setLookAndFeel (nullptr);
    performanceLookAndFeel.reset();
}

void PerformanceTuningWindow::closeButtonPressed()
{
    setVisible (false);

    if (onCloseCallback)
        onCloseCallback();
}

PerformanceTuningComponent& PerformanceTuningWindow::getPanel() const
{
    // The cast relies on the content set in the constructor still being in place.
    return *dynamic_cast<PerformanceTuningComponent*> (getContentComponent());
}
} // namespace Corvane
