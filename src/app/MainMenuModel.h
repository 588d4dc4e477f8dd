#pragma once

#include "app/MenuCommand.h"
#include "settings/ViewMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** The menu bar: "File", "Edit", "View" and "Help", their items, ticks and keys. What a command does is the
    owner's business: the model asks it for the state it shows and hands it each choice. */
class MainMenuModel final : public juce::MenuBarModel
{
public:
    struct Owner
    {
        virtual ~Owner() = default;
        virtual void perform (MenuCommand command) = 0;
        virtual ViewMode getViewMode() const = 0;
        virtual bool isPaused() const = 0;
        virtual bool isKeepingWindowsOnTop() const = 0;
        /** The capture's saves are offered once something was captured. */
        virtual bool hasCapture() const = 0;
    };

    explicit MainMenuModel (Owner& owner);
    ~MainMenuModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** "Clear Display" is Ctrl+K (Cmd+K on a Mac). */
    static const juce::KeyPress clearDisplayKey;
    /** "Quit" is Ctrl+Q (Cmd+Q on a Mac). */
    static const juce::KeyPress quitKey;
    /** The log list's "Find..." (Ctrl+F), "Copy" (Ctrl+C) and "Select All" (Ctrl+A). */
    static const juce::KeyPress findKey, copyKey, selectAllKey;

private:
    Owner& owner;
    juce::PopupMenu appleMenuExtras;

    JUCE_DECLARE_NON_COPYABLE (MainMenuModel)
};
} // namespace Corvane
