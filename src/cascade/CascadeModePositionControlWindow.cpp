/*
 * Puts the position panel in a fixed-size themed window and repaints the background whenever the
 * theme manager broadcasts a change. The window owns both the panel and its look-and-feel. The
 * destructor tears down in reverse: it stops listening, detaches the look-and-feel, hides the
 * window and removes the content, then frees what it owns.
 */
#include "cascade/CascadeModePositionControlWindow.h"

namespace Corvane
{
CascadeModePositionControlWindow::CascadeModePositionControlWindow (const juce::String& title, SavedAppearanceSettingsManager& settingsManager,
ThemeManager& themes, MidiDeviceList* devices)
    : juce::DocumentWindow (title, themes.getCurrentTheme().background, juce::DocumentWindow::allButtons, true)
    , themeManager (themes)
{
    lookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (lookAndFeel.get());
    themeManager.addChangeListener (this);
    setUsingNativeTitleBar (true);

    content = std::make_unique<CascadeModePositionControlComponent> (settingsManager, devices);
    // Non-owned because the content unique_ptr owns the panel; the window is only told where it
    // is.
    setContentNonOwned (content.get(), true);
    // Controls made before they joined the window (a slider's value box) take its colours now.
    sendLookAndFeelChange();

    setResizable (true, false);
    // Equal minimum and maximum limits hold the window at fixedWidth by fixedHeight.
    setResizeLimits (fixedWidth, fixedHeight, fixedWidth, fixedHeight);
    centreWithSize (fixedWidth, fixedHeight);
    setVisible (true);
}

CascadeModePositionControlWindow::~CascadeModePositionControlWindow()
{
    themeManager.removeChangeListener (this);
    // Detached before lookAndFeel is reset, so no component is left pointing at a freed
    // look-and-feel.
    setLookAndFeel (nullptr);
    setVisible (false);
    clearContentComponent();
    lookAndFeel.reset();
    content.reset();
}

void CascadeModePositionControlWindow::closeButtonPressed()
{
    setVisible (false);

    if (onCloseCallback)
        onCloseCallback();
}

void CascadeModePositionControlWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &themeManager)
        return;

    // Set on the look-and-feel as well as the window, since components drawn through it read the
    // background colour from there.
    lookAndFeel->setColour (juce::ResizableWindow::backgroundColourId, themeManager.getCurrentTheme().background);
    setBackgroundColour (themeManager.getCurrentTheme().background);
    repaint();
}
} // namespace Corvane
