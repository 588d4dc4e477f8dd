#pragma once

#include "cascade/CascadeModeAppearanceSettingsComponent.h"
#include "settings/ViewMode.h"
#include "theme/ModernLookAndFeel.h"
#include "windows/LogModeAppearanceSettingsComponent.h"

namespace Corvane
{
/** The appearance settings window: hosts the cascade or the log appearance panel, chosen by
    the main view's mode, and swaps them (and its title) when that mode changes. The panel
    scrolls when the window is smaller than the panel needs. */
class LogAppearanceSettingsMenuWindow final : public juce::DialogWindow
{
public:
    LogAppearanceSettingsMenuWindow (const juce::String& title, CascadeModeVisualDisplay& cascadeDisplay, LogModeVisualDisplay& logDisplay,
    ThemeManager& themeManager, ViewMode mode);
    ~LogAppearanceSettingsMenuWindow() override;

    void createContentComponentForCurrentMode();
    void switchToViewMode (ViewMode mode);
    /** The list its log panel works on, and that "Refresh Display" empties, was made anew:
        the panels are made again for it. */
    void setLogDisplay (LogModeVisualDisplay& log);
    void closeButtonPressed() override;
    void resized() override;

    ViewMode getViewMode() const noexcept { return viewMode; }
    CascadeModeAppearanceSettingsComponent* getCascadePanel() const noexcept { return cascadePanel.get(); }
    LogModeAppearanceSettingsComponent* getLogPanel() const noexcept { return logPanel.get(); }

    static juce::String titleFor (ViewMode mode) { return mode == ViewMode::Log ? "Log Mode Settings" : "Cascade Mode Settings"; }

    std::function<void()> onCloseCallback;

private:
    CascadeModeVisualDisplay& cascadeDisplay;
    LogModeVisualDisplay* logDisplay; // never null
    ViewMode viewMode;
    std::unique_ptr<CascadeModeAppearanceSettingsComponent> cascadePanel;
    std::unique_ptr<LogModeAppearanceSettingsComponent> logPanel;
    // The panel scrolls in a window smaller than it needs (a large interface scale).
    juce::Viewport scroller;
    std::unique_ptr<ModernLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogAppearanceSettingsMenuWindow)
};
} // namespace Corvane
