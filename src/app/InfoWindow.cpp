/*
 * A dialog window that owns its look and feel and an InfoPanel. It sizes itself to the panel's
 * page within the primary display's working area, then shows itself. Closing only hides the window
 * before the callback runs.
 */
#include "app/InfoWindow.h"

namespace Corvane
{
InfoWindow::InfoWindow (const juce::String& title, std::vector<InfoPanel::Line> lines, ThemeManager& themeManager)
    : juce::DialogWindow (title, ModernLookAndFeel::Colors::background, true, true, 1.0f)
{
    lookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (lookAndFeel.get());
    setTitle (title);

    auto panel = std::make_unique<InfoPanel> (title, std::move (lines));
    const auto wanted = panel->getPageBounds();
    setContentOwned (panel.release(), false);

    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setResizable (true, false);

    // As large as the page within the display's working area; a smaller display scrolls it.
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display, an 1280 by 800 area is assumed.
    const auto area = primary != nullptr ? primary->userArea : juce::Rectangle<int> (0, 0, 1280, 800);
    // For example, a page 600 wide gets a window 624 wide; on an area 500 wide it gets 460 and
    // scrolls.
    const auto width = juce::jmin (wanted.getWidth() + 24, area.getWidth() - 40);
    const auto height = juce::jmin (wanted.getHeight() + 24, area.getHeight() - 60);
    setResizeLimits (juce::jmin (240, width), juce::jmin (160, height), area.getWidth(), area.getHeight());
    centreWithSize (width, height);
    setVisible (true);
    toFront (true);
}

InfoWindow::~InfoWindow()
{
    // The content goes before the look and feel, so the panel never draws with a look and feel
    // that has been destroyed.
    clearContentComponent();
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void InfoWindow::closeButtonPressed()
{
    setVisible (false);

    if (onCloseCallback)
        onCloseCallback();
}

InfoPanel& InfoWindow::getPanel() const
{
    return *dynamic_cast<InfoPanel*> (getContentComponent());
}
} // namespace Corvane
