#include "windows/LogAppearanceSettingsMenuWindow.h"

namespace Corvane
{
namespace
{
constexpr int minimumSize = 600;
constexpr int maximumSize = 1200;
} // namespace

LogAppearanceSettingsMenuWindow::LogAppearanceSettingsMenuWindow (const juce::String& title, CascadeModeVisualDisplay& cascade,
LogModeVisualDisplay& log, ThemeManager& themeManager, ViewMode mode)
    : juce::DialogWindow (title, ModernLookAndFeel::Colors::background, true, true, 1.0f)
    , cascadeDisplay (cascade)
    , logDisplay (&log)
    , viewMode (mode)
{
    lookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (lookAndFeel.get());
    setUsingNativeTitleBar (true);
    setResizable (true, true);

    createContentComponentForCurrentMode();

    setResizeLimits (minimumSize, minimumSize, maximumSize, maximumSize);
    // The log panel is asked for at 450 wide, under the window's own minimum width.
    centreWithSize (minimumSize, mode == ViewMode::Log ? 800 : minimumSize);
    setVisible (true);
}

LogAppearanceSettingsMenuWindow::~LogAppearanceSettingsMenuWindow()
{
    setLookAndFeel (nullptr);
    clearContentComponent();
    scroller.setViewedComponent (nullptr, false);
    lookAndFeel.reset();
    cascadePanel.reset();
    logPanel.reset();
}

void LogAppearanceSettingsMenuWindow::createContentComponentForCurrentMode()
{
    // The window keeps its panel itself; the framework window only shows it.
    clearContentComponent();
    scroller.setViewedComponent (nullptr, false);
    cascadePanel.reset();
    logPanel.reset();

    juce::Component* panel = nullptr;

    if (viewMode == ViewMode::Log)
    {
        logPanel = std::make_unique<LogModeAppearanceSettingsComponent> (*logDisplay);
        panel = logPanel.get();
    }
    else
    {
        cascadePanel = std::make_unique<CascadeModeAppearanceSettingsComponent> (
        cascadeDisplay, [log = logDisplay]
        {
            log->clearLogDisplay();
        },
        logDisplay->getDeviceList());
        panel = cascadePanel.get();
    }

    scroller.setViewedComponent (panel, false);
    scroller.setScrollBarsShown (true, false);
    setContentNonOwned (&scroller, false);
    resized();
    // Controls made before they joined the window (a slider's value box) take its colours now.
    sendLookAndFeelChange();
}

void LogAppearanceSettingsMenuWindow::switchToViewMode (ViewMode mode)
{
    if (mode == viewMode)
        return;

    viewMode = mode;
    setName (titleFor (mode));
    setResizeLimits (minimumSize, minimumSize, maximumSize, maximumSize);
    setSize (minimumSize, minimumSize);
    createContentComponentForCurrentMode();
    setSize (minimumSize, minimumSize);
    toFront (true);
}

void LogAppearanceSettingsMenuWindow::setLogDisplay (LogModeVisualDisplay& log)
{
    logDisplay = &log;
    createContentComponentForCurrentMode();
}

void LogAppearanceSettingsMenuWindow::resized()
{
    juce::DialogWindow::resized();

    auto* panel = scroller.getViewedComponent();
    if (panel == nullptr)
        return;

    // As large as the window, and never below the height its rows need: then it scrolls.
    const auto needed = viewMode == ViewMode::Log ? LogModeAppearanceSettingsComponent::preferredHeight : minimumSize;
    const auto height = juce::jmax (scroller.getHeight(), needed);
    const auto width = scroller.getWidth() - (height > scroller.getHeight() ? scroller.getScrollBarThickness() : 0);
    panel->setSize (juce::jmax (0, width), height);
}

void LogAppearanceSettingsMenuWindow::closeButtonPressed()
{
    // Hidden first, like every tool window, so that its opener may destroy it later.
    setVisible (false);

    if (onCloseCallback)
        onCloseCallback();
}
} // namespace Corvane
