/*
 * Hosts the device settings panel inside a scrolling viewport, in a resizable, always-on-top
 * dialog whose background follows the theme manager. The constructor creates one look-and-feel and
 * applies it to the window, the viewport and the panel. It then hands the panel to the viewport
 * and the viewport to the window as owned content. The window listens to the viewport and the
 * panel for resizes, so that the panel's width tracks the viewport's visible width. It also
 * listens to the theme manager for background changes. The destructor removes these registrations
 * and detaches the look-and-feel from each component before deleting it.
 */
#include "devices/AudioMidiDeviceWindow.h"

namespace Corvane
{
namespace
{
/** The panel's viewport, filled with the panel's background where the panel ends. */
struct PanelViewport final : juce::Viewport
{
    void paint (juce::Graphics& g) override { g.fillAll (ModernLookAndFeel::roleOf (*this, &Theme::background)); }
};
} // namespace

AudioMidiDeviceWindow::AudioMidiDeviceWindow (const juce::String& title, juce::AudioDeviceManager& adm, ThemeManager& tm,
MidiDeviceList* devices)
    : juce::DialogWindow (title, tm.getCurrentTheme().background, true, true, 1.0f)
    , themeManager (tm)
{
    lookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (lookAndFeel.get());
    themeManager.addChangeListener (this);

    // The raw pointer is taken before ownership passes to the window at setContentOwned, so later
    // calls can still reach the viewport.
    auto ownedViewport = std::make_unique<PanelViewport>();
    viewport = ownedViewport.get();

    // Built once the window's look-and-feel is set, so the panel and its rows inherit it.
    viewport->setLookAndFeel (lookAndFeel.get());
    auto ownedPanel = std::make_unique<AudioMidiDeviceSettingsComponent> (adm, themeManager, devices);
    panel = ownedPanel.get();
    panel->setLookAndFeel (lookAndFeel.get());
    // true hands ownership of the panel to the viewport, which deletes it with itself.
    viewport->setViewedComponent (ownedPanel.release(), true);
    // Only a vertical scrollbar is shown; fitPanelToViewport keeps the panel's width from ever
    // needing a horizontal one.
    viewport->setScrollBarsShown (true, false);
    viewport->setOpaque (true);
    viewport->setSize (550, 400);
    setContentOwned (ownedViewport.release(), true);

    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display, the resize maximum falls back to 1920 by 1080.
    const auto maxW = display != nullptr ? display->userArea.getWidth() : 1920;
    const auto maxH = display != nullptr ? display->userArea.getHeight() : 1080;
    setResizeLimits (500, 300, maxW, maxH);

    centreWithSize (550, 400);
    // Both are watched: a viewport resize changes the width available, and a change in the panel's
    // height can add or remove the vertical scrollbar, which changes that width too.
    viewport->addComponentListener (this);
    panel->addComponentListener (this);
    // Called once here, because the listeners react only to later resizes.
    fitPanelToViewport();
    setResizable (true, true);
    setVisible (true);
    setAlwaysOnTop (true);
}

AudioMidiDeviceWindow::~AudioMidiDeviceWindow()
{
    themeManager.removeChangeListener (this);
    if (viewport != nullptr)
        viewport->removeComponentListener (this);
    if (panel != nullptr)
        panel->removeComponentListener (this);

    // The content goes first: its components use the look-and-feel deleted below.
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);
    if (viewport != nullptr)
        viewport->setLookAndFeel (nullptr);
    // Deletes the viewport, and the panel with it, before the look-and-feel they used is released
    // below.
    clearContentComponent();
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void AudioMidiDeviceWindow::fitPanelToViewport()
{
    // Example: a panel 600 high in a viewport 550 by 400 with a scrollbar 8 thick gets a width of
    // 542.
    const auto needsVerticalBar = panel->getHeight() > viewport->getHeight();
    const auto width = viewport->getWidth() - (needsVerticalBar ? viewport->getScrollBarThickness() : 0);

    // Only a positive, different width is applied, so a collapsed viewport never squeezes the
    // panel to zero; the panel's height is left as the panel sets it.
    if (width > 0 && width != panel->getWidth())
        panel->setSize (width, panel->getHeight());
}

void AudioMidiDeviceWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        fitPanelToViewport();
}

void AudioMidiDeviceWindow::closeButtonPressed()
{
    // Hides the window rather than deleting it; what happens next is up to onCloseCallback.
    setVisible (false);

    if (onCloseCallback)
        onCloseCallback();
}

void AudioMidiDeviceWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &themeManager)
        return;

    // Only the window's own background is set here; the viewport paints from the theme through
    // roleOf when it repaints.
    setBackgroundColour (themeManager.getCurrentTheme().background);
    repaint();
}
} // namespace Corvane
