#include "windows/MidiRoutingToDisplayWindow.h"

namespace Corvane
{
MidiRoutingToDisplayWindow::MidiRoutingToDisplayWindow (const juce::String& title, DisplayWindowManager& windowManager, ThemeManager& themeManager)
    : juce::DocumentWindow (title, ModernLookAndFeel::Colors::background, juce::DocumentWindow::allButtons, true)
{
    lookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (lookAndFeel.get());

    setContentOwned (new MidiRoutingToDisplayComponent (windowManager), true);
    // Controls made before they joined the window (a slider's value box) take its colours now.
    sendLookAndFeelChange();

    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    setResizable (true, true);

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    setResizeLimits (600, 300, primary != nullptr ? primary->userArea.getWidth() : 1920, primary != nullptr ? primary->userArea.getHeight() : 1080);
    centreWithSize (600, 400);
    setVisible (true);
    setAlwaysOnTop (false);
}

MidiRoutingToDisplayWindow::~MidiRoutingToDisplayWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void MidiRoutingToDisplayWindow::closeButtonPressed()
{
    setVisible (false);

    // The opener's callback may destroy this window: nothing of it is used afterwards.
    if (onCloseCallback)
        onCloseCallback();
}

MidiRoutingToDisplayComponent& MidiRoutingToDisplayWindow::getPanel() const
{
    return *dynamic_cast<MidiRoutingToDisplayComponent*> (getContentComponent());
}
} // namespace Corvane
