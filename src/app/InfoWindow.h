#pragma once

#include "app/InfoPanel.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
/** A tool window showing a page of information ("Keyboard Shortcuts", "About Corvane"), sized
    to its page within the display; smaller, it scrolls. */
class InfoWindow final : public juce::DialogWindow
{
public:
    InfoWindow (const juce::String& title, std::vector<InfoPanel::Line> lines, ThemeManager& themeManager);
    ~InfoWindow() override;

    /** Run by the close button and the escape key after the window has hidden itself. */
    std::function<void()> onCloseCallback;

    void closeButtonPressed() override;

    InfoPanel& getPanel() const;

private:
    std::unique_ptr<ModernLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoWindow)
};
} // namespace Corvane
