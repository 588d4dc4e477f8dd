/*
 * Builds the application's menu bar from the command ids and hands each chosen id back to the
 * owner through perform(). It holds no state of its own: every time a menu is built, it asks the
 * owner for the capture state, view mode, pause and keep-on-top flags, and asks MidiEventText for
 * the note naming, to set enablement and ticks. On a Mac the constructor installs the model as the
 * global main menu, with Settings placed in the application menu, and the destructor removes it
 * again.
 */
#include "app/MainMenuModel.h"

#include "midi/MidiEventText.h"

namespace Corvane
{
namespace
{
// Each MenuCommand's value is its menu item id, so a cast gives the id; menuItemSelected reverses
// the cast only after isMenuCommand accepts the number.
int idOf (MenuCommand command) noexcept
{
    return static_cast<int> (command);
}
} // namespace

// In this file the key presses only supply the shortcut text shown beside items; commandModifier
// is Ctrl, or Cmd on a Mac.
const juce::KeyPress MainMenuModel::clearDisplayKey ('k', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress MainMenuModel::quitKey ('q', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress MainMenuModel::findKey ('f', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress MainMenuModel::copyKey ('c', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress MainMenuModel::selectAllKey ('a', juce::ModifierKeys::commandModifier, 0);

MainMenuModel::MainMenuModel (Owner& o)
    : owner (o)
{
    // On a Mac these become the extra items of the application menu; elsewhere getMenuForIndex
    // puts the same Settings item at the top of File.
    appleMenuExtras.addItem (idOf (MenuCommand::settings), "Settings...");
#if JUCE_MAC
    juce::MenuBarModel::setMacMainMenu (this, &appleMenuExtras, {});
#endif
}

MainMenuModel::~MainMenuModel()
{
#if JUCE_MAC
    // Clears the global menu so the Mac menu bar no longer refers to this model once it is
    // destroyed.
    juce::MenuBarModel::setMacMainMenu (nullptr, nullptr, {});
#endif
}

juce::StringArray MainMenuModel::getMenuBarNames()
{
    // These strings must match the comparisons in getMenuForIndex exactly; a name with no match
    // gets an empty menu.
    return { "File", "Edit", "View", "Help" };
}

// Enablement and ticks are read from the owner at build time, so each menu shows the state at the
// moment it is built.
juce::PopupMenu MainMenuModel::getMenuForIndex (int, const juce::String& menuName)
{
    juce::PopupMenu menu;

    if (menuName == "File")
    {
#if ! JUCE_MAC
        // Without a global application menu, its one extra item leads the File menu.
        menu.addItem (idOf (MenuCommand::settings), "Settings...");
        menu.addSeparator();
#endif
        menu.addItem (idOf (MenuCommand::saveFileLocation), "Save File Location...");
        // Read once, it gates all three capture saves together.
        const auto captured = owner.hasCapture();
        menu.addItem (idOf (MenuCommand::exportMidiFile), "Export MIDI File...", captured);
        menu.addItem (idOf (MenuCommand::saveCaptureScript), "Save Capture as Script...", captured);
        menu.addItem (idOf (MenuCommand::saveSysEx), "Save SysEx...", captured);
        // Only the log view has rows to save, so the item is disabled in Cascade mode.
        menu.addItem (idOf (MenuCommand::saveShownRows), "Save Shown Rows...", owner.getViewMode() == ViewMode::Log);
        menu.addSeparator();
        menu.addItem (idOf (MenuCommand::logDisplaySettings), "Log Display Settings...");
        menu.addItem (idOf (MenuCommand::positionControl), "Position Control...");
        menu.addItem (idOf (MenuCommand::performanceSettings), "Performance Settings...");
        menu.addItem (idOf (MenuCommand::routing), "Midi Routing To Display Menu...");
#if ! JUCE_MAC
        // A Mac quits from the application menu.
        menu.addSeparator();
        // An Item is built instead of calling addItem so that shortcut text can be attached; the
        // text is for display only.
        juce::PopupMenu::Item quit ("Quit");
        quit.setID (idOf (MenuCommand::quit));
        quit.shortcutKeyDescription = quitKey.getTextDescriptionWithIcons();
        menu.addItem (quit);
#endif
    }
    else if (menuName == "Edit")
    {
        // The log list's rows: the cascade view has nothing to select or find.
        const auto inLog = owner.getViewMode() == ViewMode::Log;
        // The lambda captures the menu by reference and inLog by value, so every Edit item is
        // enabled or disabled together.
        const auto addWithKey = [&menu, inLog] (MenuCommand command, const char* text, const juce::KeyPress& key)
        {
            juce::PopupMenu::Item item (text);
            item.setID (idOf (command)).setEnabled (inLog);
            item.shortcutKeyDescription = key.getTextDescriptionWithIcons();
            menu.addItem (item);
        };
        addWithKey (MenuCommand::copyRows, "Copy", copyKey);
        addWithKey (MenuCommand::selectAllRows, "Select All", selectAllKey);
        menu.addSeparator();
        addWithKey (MenuCommand::findInLog, "Find...", findKey);
    }
    else if (menuName == "View")
    {
        const auto mode = owner.getViewMode();
        // Both modes stay enabled, so picking the already ticked mode still reaches perform().
        menu.addItem (idOf (MenuCommand::cascadeMode), "Cascade Mode", true, mode == ViewMode::Cascade);
        menu.addItem (idOf (MenuCommand::logMode), "Log Mode", true, mode == ViewMode::Log);
        menu.addSeparator();

        juce::PopupMenu::Item pause ("Pause Display");
        pause.setID (idOf (MenuCommand::pauseDisplay)).setTicked (owner.isPaused());
        // Space has no KeyPress constant here, so its text is written out.
        pause.shortcutKeyDescription = "Space";
        menu.addItem (pause);

        juce::PopupMenu::Item clear ("Clear Display");
        clear.setID (idOf (MenuCommand::clearDisplay));
        clear.shortcutKeyDescription = clearDisplayKey.getTextDescriptionWithIcons();
        menu.addItem (clear);
        menu.addSeparator();

        menu.addItem (idOf (MenuCommand::keepWindowsOnTop), "Keep Windows on Top", true, owner.isKeepingWindowsOnTop());

        // How the views name notes and numbers (the traffic log keeps its own words).
        const auto& naming = MidiEventText::viewNaming();
        juce::PopupMenu names;
        // Exactly one item is ticked when middleCOctave is 3, 4 or 5; any other value leaves all
        // three unticked.
        names.addItem (idOf (MenuCommand::middleCIsC3), "Middle C is C3", true, naming.middleCOctave == 3);
        names.addItem (idOf (MenuCommand::middleCIsC4), "Middle C is C4", true, naming.middleCOctave == 4);
        names.addItem (idOf (MenuCommand::middleCIsC5), "Middle C is C5", true, naming.middleCOctave == 5);
        names.addSeparator();
        names.addItem (idOf (MenuCommand::hexNumbers), "Hexadecimal Numbers", true, naming.hexNumbers);
        names.addItem (idOf (MenuCommand::flatNoteNames), "Flat Note Names", true, naming.flats);
        menu.addSubMenu ("Notes and Numbers", names);
    }
    else if (menuName == "Help")
    {
        menu.addItem (idOf (MenuCommand::keyboardShortcuts), "Keyboard Shortcuts...");
        menu.addItem (idOf (MenuCommand::openDataFolder), "Open Data Folder");
        menu.addSeparator();
        menu.addItem (idOf (MenuCommand::about), "About Corvane");
    }

    // A name that matched no branch returns the empty menu.
    return menu;
}

// The top-level index is ignored because the ids are unique across all four menus.
void MainMenuModel::menuItemSelected (int menuItemID, int)
{
    // An id that is not one of ours (a stale or made-up one) does nothing.
    if (isMenuCommand (menuItemID))
        owner.perform (static_cast<MenuCommand> (menuItemID));
}
} // namespace Corvane
