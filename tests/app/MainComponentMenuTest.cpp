/*
 * Drives a MainComponent, built over a DeclaredMidiDeviceList, through its menu model, perform(),
 * keyPressed() and queued file-dialog answers, and checks its menus, shortcuts, tool windows, view
 * switching, log-file moves and device routing. The fixture gives each test a temporary home and a
 * fresh component, and it records every information message as "title|message" in shown instead of
 * displaying it. Many checks wait on TestSupport::runMessageLoopUntil or drainMessageLoop, because
 * MIDI delivery, window closing and the opener finish on the message loop.
 * MainComponentRoutingTest adds helpers that send one note and wait until nothing is pending.
 */
#include "TestHelpers.h"

#include <app/MainComponent.h>
#include <devices/DeclaredMidiDeviceList.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Corvane
{
namespace
{
// A snapshot of one non-separator menu item, so that a whole menu can be compared as a vector or
// indexed by position.
struct Item
{
    int id;
    juce::String text;
    bool ticked;
    bool enabled;
};

// Walks only the top level of the menu, because the iterator is built without the recursive flag
// that a later check passes. Separators are dropped, so positions such as view[4] count real items
// only.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled });
    }
    return items;
}

class MainComponentMenuTest : public TestSupport::TempHomeTest
{
protected:
    // The base SetUp runs first so that the temporary home exists before the component is built
    // inside it.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        component = std::make_unique<MainComponent> (std::make_unique<DeclaredMidiDeviceList>());
        // The callback is replaced so that messages are recorded, not shown. Tests compare the
        // exact "title|message" text, so a change to either part breaks them.
        component->showInformation = [this] (const juce::String& title, const juce::String& message)
        {
            shown.add (title + "|" + message);
        };
    }

    // The component is destroyed before the base teardown removes the temporary home. Its
    // destruction writes settings.xml, as the shutdown tests check.
    void TearDown() override
    {
        component.reset();
        TempHomeTest::TearDown();
    }

    // Recreated for every test, so no test sees view mode, pause state or windows left by another.
    std::unique_ptr<MainComponent> component;
    // Cleared by the tests that count entries, so each case sees only its own messages.
    juce::StringArray shown;
};

TEST_F (MainComponentMenuTest, MenusHaveTheirItemsAndTheViewTickFollowsTheMode)
{
    EXPECT_EQ (component->getMenuModel().getMenuBarNames(), (juce::StringArray { "File", "Edit", "View", "Help" }));
    // A menu name the model does not know yields an empty menu, whatever index is passed.
    EXPECT_EQ (component->getMenuModel().getMenuForIndex (0, "Tools").getNumItems(), 0);

    // The log list's rows: offered in the log view only.
    for (const auto mode : { MenuCommand::cascadeMode, MenuCommand::logMode })
    {
        // The enabled state of the Edit items follows the view, so the mode is set before the Edit
        // menu is read. Copy, Select All and Find are enabled in log mode and disabled in cascade
        // mode.
        component->perform (mode);
        std::vector<std::tuple<int, juce::String, bool>> editItems;
        for (const auto& i : itemsOf (component->getMenuModel().getMenuForIndex (1, "Edit")))
            editItems.push_back ({ i.id, i.text, i.enabled });
        const auto inLog = mode == MenuCommand::logMode;
        // The menu order is 301, 302, 300, so Find comes last even though its id is lowest.
        EXPECT_EQ (editItems, (std::vector<std::tuple<int, juce::String, bool>> { { 301, "Copy", inLog }, { 302, "Select All", inLog }, { 300, "Find...", inLog } }));
    }
    // Returns to cascade mode so the File and View checks below start from the default view.
    component->perform (MenuCommand::cascadeMode);

    const auto file = itemsOf (component->getMenuModel().getMenuForIndex (0, "File"));
    std::vector<std::pair<int, juce::String>> fileItems;
    for (const auto& i : file)
        fileItems.push_back ({ i.id, i.text });

    // On macOS the list has no Settings or Quit entry. The menu order does not follow the ids: 4,
    // 7, 8, 9, 10, 2, 5, 6, 3.
    const std::vector<std::pair<int, juce::String>> expectedFile
    {
#if ! JUCE_MAC
        { 1, "Settings..." },
#endif
        { 4, "Save File Location..." },
        { 7, "Export MIDI File..." },
        { 8, "Save Capture as Script..." },
        { 9, "Save SysEx..." },
        { 10, "Save Shown Rows..." },
        { 2, "Log Display Settings..." },
        { 5, "Position Control..." },
        { 6, "Performance Settings..." },
        { 3, "Midi Routing To Display Menu..." },
#if ! JUCE_MAC
        { 11, "Quit" },
#endif
    };
    EXPECT_EQ (fileItems, expectedFile);

    // The menu is chosen by name, not by index.
    auto view = itemsOf (component->getMenuModel().getMenuForIndex (0, "View"));
    // Six top-level items. The naming submenu counts as one item, the last one.
    ASSERT_EQ (view.size(), 6u);
    EXPECT_EQ (view[4].id, 104);
    EXPECT_EQ (view[4].text, "Keep Windows on Top");
    EXPECT_FALSE (view[4].ticked);
    EXPECT_EQ (view[5].text, "Notes and Numbers");

    // How the views name notes and numbers: a submenu, the usual naming ticked.
    std::vector<std::pair<int, bool>> naming;
    const auto viewMenu = component->getMenuModel().getMenuForIndex (0, "View");
    // The recursive iterator descends into the submenu. Filtering on ids of 110 and above keeps
    // only the naming entries, which lie outside the 100–105 range of the top level.
    for (juce::PopupMenu::MenuItemIterator it (viewMenu, true); it.next();)
        if (it.getItem().itemID >= 110)
            naming.push_back ({ it.getItem().itemID, it.getItem().isTicked });
    // Of the five naming choices, only 111 is ticked at start.
    EXPECT_EQ (naming, (std::vector<std::pair<int, bool>> { { 110, false }, { 111, true }, { 112, false }, { 120, false }, { 121, false } }));
    EXPECT_EQ (view[0].id, 100);
    EXPECT_EQ (view[0].text, "Cascade Mode");
    EXPECT_TRUE (view[0].ticked);
    EXPECT_EQ (view[1].id, 101);
    EXPECT_EQ (view[1].text, "Log Mode");
    EXPECT_FALSE (view[1].ticked);

    EXPECT_EQ (view[2].id, 102);
    EXPECT_EQ (view[2].text, "Pause Display");
    EXPECT_FALSE (view[2].ticked);
    EXPECT_EQ (view[3].id, 103);
    EXPECT_EQ (view[3].text, "Clear Display");

    // The capture's commands wait for something captured.
    for (const auto& i : file)
    {
        // Ids 7 to 9 are Export MIDI File, Save Capture as Script and Save SysEx. The capture is
        // empty, so all three are disabled.
        if (i.id >= 7 && i.id <= 9)
        {
            EXPECT_FALSE (i.enabled) << i.text;
        }
    }

    component->perform (MenuCommand::logMode);
    component->perform (MenuCommand::pauseDisplay);
    // Index 1 is passed with the name "View" to show that the name alone picks the menu.
    view = itemsOf (component->getMenuModel().getMenuForIndex (1, "View"));
    EXPECT_FALSE (view[0].ticked);
    EXPECT_TRUE (view[1].ticked);
    // After switching to log mode and pausing, the ticks move to Log Mode and Pause Display.
    EXPECT_TRUE (view[2].ticked) << "paused";
    // Unpauses, so the component ends the test in its default state.
    component->perform (MenuCommand::pauseDisplay);
}

TEST_F (MainComponentMenuTest, TheHelpMenuHasItsThreeItems)
{
    std::vector<std::pair<int, juce::String>> items;
    for (const auto& i : itemsOf (component->getMenuModel().getMenuForIndex (2, "Help")))
        items.push_back ({ i.id, i.text });

    const std::vector<std::pair<int, juce::String>> expected { { 200, "Keyboard Shortcuts..." }, { 201, "Open Data Folder" }, { 202, "About Corvane" } };
    EXPECT_EQ (items, expected);
}

TEST_F (MainComponentMenuTest, EveryKeyTheMainWindowAnswersIsListedAndNoOtherIsTaken)
{
    // The static list that the Keyboard Shortcuts window shows. Each InfoPanel::Line carries the
    // key text in name.
    const auto listed = MainComponent::getKeyboardShortcuts();
    const auto isListed = [&] (const juce::String& description)
    {
        return std::any_of (listed.begin(), listed.end(), [&] (const InfoPanel::Line& line)
        {
            // A line whose name begins with the key followed by a comma also counts, so one line
            // can list several keys.
            return line.name == description || line.name.startsWith (description + ",");
        });
    };

    // Without an application Ctrl+Q has nothing to quit, but it is taken.
    const std::pair<juce::KeyPress, const char*> answered[] = { { juce::KeyPress (juce::KeyPress::spaceKey), "Space" },
        { MainMenuModel::clearDisplayKey, "Ctrl+K" }, { MainMenuModel::quitKey, "Ctrl+Q" } };
    for (const auto& [key, name] : answered)
    {
        SCOPED_TRACE (name);
        // A true result means the main component consumed the key.
        EXPECT_TRUE (component->keyPressed (key));
        EXPECT_TRUE (isListed (name));
    }
    // Space toggles pause, so it is switched back off for the rest of the test.
    EXPECT_TRUE (component->isPaused()) << "Space paused";
    component->setPaused (false);

    // The log list's own keys are listed too.
    for (const auto* name : { "Ctrl+F", "End" })
        EXPECT_TRUE (isListed (name)) << name;

    // Command+J and a bare q are not consumed, so only the listed keys are taken.
    EXPECT_FALSE (component->keyPressed (juce::KeyPress ('j', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (component->keyPressed (juce::KeyPress ('q')));
}

TEST_F (MainComponentMenuTest, HelpWindowsOpenOnceWithTheirTitlesAndTheFilesCorvaneWrites)
{
    // Performed twice, but the window manager holds a single shortcuts window, which the checks
    // below read.
    component->perform (MenuCommand::keyboardShortcuts);
    component->perform (MenuCommand::keyboardShortcuts);
    auto* keys = component->getToolWindows().getKeyboardShortcutsWindow();
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->getName(), "Keyboard Shortcuts");
    EXPECT_EQ (keys->getTitle(), "Keyboard Shortcuts");
    // The panel text uses a tab between the key and its action.
    EXPECT_TRUE (keys->getPanel().getText().contains ("Space\tPause"));

    component->perform (MenuCommand::about);
    auto* about = component->getToolWindows().getAboutWindow();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getName(), "About Corvane");
    const auto text = about->getPanel().getText();
    EXPECT_TRUE (text.contains (JUCE_APPLICATION_VERSION_STRING));
    EXPECT_TRUE (text.contains ("version 3 or later"));
    // The About text names the log in the work folder and four files in the app data folder, each
    // by its full path.
    for (const auto& file : { work.getChildFile ("MidiTraffic.log"), appDataFolder().getChildFile ("MidiData.json"),
         appDataFolder().getChildFile ("settings.xml"), appDataFolder().getChildFile ("DisplaySettings.xml"),
         appDataFolder().getChildFile ("DisplayWindows.xml") })
        EXPECT_TRUE (text.contains (file.getFullPathName())) << file.getFullPathName() << "\n"
                                                             << text;

    // Every line shows whole: the page is as wide as its longest line.
    const auto page = about->getPanel().getPageBounds();
    // Each line is measured at 14 points and must be narrower than the page.
    const auto font = juce::Font (14.0f);
    for (const auto& line : about->getPanel().getLines())
        EXPECT_LT (font.getStringWidthFloat (line.value), static_cast<float> (page.getWidth())) << line.value;

    // Closed with its button, the window goes; asked for again, it comes back.
    about->closeButtonPressed();
    // Closing completes on the message loop, so the loop is drained before the pointer is expected
    // to be null.
    TestSupport::drainMessageLoop();
    EXPECT_EQ (component->getToolWindows().getAboutWindow(), nullptr);
    component->perform (MenuCommand::about);
    EXPECT_NE (component->getToolWindows().getAboutWindow(), nullptr);
}

TEST_F (MainComponentMenuTest, OpenDataFolderHandsThePathToTheOpenerOrSaysWhereItIs)
{
    // The path is given back however the test ends.
    struct PathRestorer
    {
        // Restores PATH when the scope ends, including an early return from a failed ASSERT.
        ~PathRestorer() { setenv ("PATH", path.toRawUTF8(), 1); }
        // Initialised when the restorer is built, before any setenv below, so it holds the
        // original PATH.
        juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    } restorer;
    const auto bin = root.getChildFile ("bin");
    bin.createDirectory();
    const auto record = root.getChildFile ("opened.txt");

    struct OpenerCase
    {
        const char* script; // the xdg-open on the path; none when empty
        bool opened;
    };
    // The three cases are: a script that writes its first argument into the record file, a script
    // that exits with status 3, and no opener at all.
    const OpenerCase cases[] = {
        { "#!/bin/sh\nprintf '%s' \"$1\" > RECORD\n", true },
        { "#!/bin/sh\nexit 3\n", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        // Both the record and the previous case's script are removed, so nothing carries over from
        // one case to the next.
        record.deleteFile();
        bin.getChildFile ("xdg-open").deleteFile();
        // An empty script leaves bin without an xdg-open, so the command cannot be found.
        if (*c.script != 0)
        {
            // RECORD becomes the single-quoted record path, so the shell keeps a path with spaces
            // as one word. Lines are written with "\n" endings.
            ASSERT_TRUE (bin.getChildFile ("xdg-open").replaceWithText (juce::String (c.script).replace ("RECORD", record.getFullPathName().quoted ('\'')), false, false, "\n"));
            ASSERT_TRUE (bin.getChildFile ("xdg-open").setExecutePermission (true));
        }
        // PATH is bin alone, so no xdg-open installed on the system can be found.
        setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
        // Clears any earlier notice, so text from a previous case cannot satisfy this case's
        // check.
        component->getStatusLine().setNotice ({});

        component->perform (MenuCommand::openDataFolder);
        const auto folder = appDataFolder().getFullPathName();

        if (c.opened)
        {
            // The opener runs asynchronously, so the test waits until the record file holds data.
            // The record must then equal the data folder path exactly.
            ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
            {
                return record.existsAsFile() && record.getSize() > 0;
            }));
            EXPECT_EQ (record.loadFileAsString(), folder);
        }
        else
        {
            // Whether the opener fails or is missing, the fallback is a status-line notice naming
            // the folder.
            EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
            {
                return component->getStatusLine().getText().contains ("Corvane's files are in " + folder);
            }))
            << component->getStatusLine().getText();
        }
    }
}

TEST_F (MainComponentMenuTest, FindCopyAndSelectAllActOnTheLogListInTheLogViewOnly)
{
    // Given a size, the views have real bounds and the log list can lay out its rows.
    component->setSize (640, 480);
    auto* log = component->getLogModeDisplay();

    // In the cascade view there are no rows: the command says where to go.
    EXPECT_FALSE (component->keyPressed (MainMenuModel::findKey)) << "the key is the list's only in the log view";
    component->perform (MenuCommand::findInLog);
    EXPECT_FALSE (log->isFindBarShown());
    EXPECT_TRUE (component->getLastCommandProblem().contains ("Log Mode"));

    component->perform (MenuCommand::logMode);
    // In log mode the same key opens the find bar and clears the previous problem text.
    EXPECT_TRUE (component->keyPressed (MainMenuModel::findKey));
    EXPECT_TRUE (log->isFindBarShown());
    EXPECT_TRUE (component->getLastCommandProblem().isEmpty());

    // Waits up to 4000 ms for the log list to show its first row.
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([log]
    {
        return log->getNumRows() > 0;
    },
    4000))
    << "the log's banner";
    component->perform (MenuCommand::selectAllRows);
    // Select All selects every row, so the copy below carries the whole list.
    EXPECT_EQ (log->getListBox().getNumSelectedRows(), log->getNumRows());
    component->perform (MenuCommand::copyRows);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), log->getSelectedRowsText());
    // The first row is the log-start banner, so the copied text begins with it.
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("=== Corvane Log Started: "));
}

TEST_F (MainComponentMenuTest, SwitchingViewsShowsOneViewAndDrivesPolling)
{
    component->setSize (640, 480);
    auto* cascade = component->getCascadeDisplay();
    auto* log = component->getLogModeDisplay();

    EXPECT_TRUE (cascade->isVisible());
    // The view takes the window above the status line.
    const juce::Rectangle<int> viewArea (0, 0, 640, 480 - StatusLine::height);
    EXPECT_EQ (cascade->getBounds(), viewArea);
    EXPECT_EQ (component->getStatusLine().getBounds(), juce::Rectangle<int> (0, 480 - StatusLine::height, 640, StatusLine::height));
    EXPECT_FALSE (log->isVisible());
    // The hidden view is given empty bounds, not just made invisible.
    EXPECT_TRUE (log->getBounds().isEmpty());

    component->setViewMode (ViewMode::Log);
    EXPECT_FALSE (cascade->isVisible());
    EXPECT_FALSE (cascade->isActive());
    EXPECT_TRUE (log->isVisible());
    // The log view polls on a timer only while it is shown, and cascade mode stops that timer.
    EXPECT_TRUE (log->isTimerRunning());
    EXPECT_EQ (log->getBounds(), viewArea);

    // Choosing the current view again changes nothing: no reload.
    const auto refreshes = log->getRefreshCount();
    component->perform (MenuCommand::logMode);
    EXPECT_EQ (log->getRefreshCount(), refreshes);

    component->perform (MenuCommand::cascadeMode);
    EXPECT_TRUE (cascade->isVisible());
    EXPECT_TRUE (cascade->isActive());
    EXPECT_FALSE (log->isTimerRunning());
    EXPECT_TRUE (log->getBounds().isEmpty());

    // Unknown ids and commands whose windows do not exist yet do nothing.
    component->getMenuModel().menuItemSelected (999, 0);
    EXPECT_EQ (component->getViewMode(), ViewMode::Cascade);
}

TEST_F (MainComponentMenuTest, InTheLogViewMessagesReachTheLogButNotTheCascade)
{
    component->setViewMode (ViewMode::Log);
    // A note-on from "Keys" is received while the log view is shown.
    component->getMidiInputCallback().receive (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        // Waits up to 4000 ms for the log list to reach two rows.
        return component->getLogModeDisplay()->getRows().size() == 2;
    },
    4000));
    // The cascade view received nothing while hidden.
    EXPECT_TRUE (component->getCascadeDisplay()->getMessages().empty());

    component->setViewMode (ViewMode::Cascade);
    // Returning to cascade mode does not replay messages that were logged while it was hidden.
    EXPECT_TRUE (component->getCascadeDisplay()->getMessages().empty()) << "nothing is replayed";
}

// A name the user picks and the file name the component is expected to store for it.
struct PathCase
{
    const char* chosen;
    const char* stored;
};

TEST_F (MainComponentMenuTest, AChosenLogFileGetsTheLogExtensionUnlessItHasOne)
{
    // A name without an extension gains ".log". A ".txt" or ".log" name is kept as it is. Any
    // other extension, such as ".md", is replaced by ".log".
    const PathCase cases[] = {
        { "traffic", "traffic.log" },
        { "capture.txt", "capture.txt" },
        { "session.log", "session.log" },
        { "notes.md", "notes.log" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        shown.clear();
        // Applies the choice as if it had come back from the file dialog.
        component->applyChosenLogFile (work.getChildFile (c.chosen));

        const auto expected = work.getChildFile (c.stored);
        // The stored path, the logger, the log view and the created file all move to the same new
        // file.
        EXPECT_EQ (component->getCustomLogFilePath(), expected.getFullPathName());
        EXPECT_EQ (component->getMidiLogger()->logFile, expected);
        EXPECT_EQ (component->getLogModeDisplay()->getLogFile(), expected);
        EXPECT_TRUE (expected.existsAsFile());
        ASSERT_EQ (shown.size(), 1);
        EXPECT_EQ (shown[0], "Log File Location Updated|MIDI log messages will now be saved to:\n" + expected.getFullPathName());

        // The choice is saved at once in the settings file, under the customLogFilePath attribute.
        const auto xml = juce::XmlDocument::parse (MainComponent::getSettingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("customLogFilePath"), expected.getFullPathName());
    }
}

TEST_F (MainComponentMenuTest, ACancelledOrImpossibleChoiceChangesNothing)
{
    const auto* before = component->getMidiLogger();
    // An empty File stands for a cancelled dialog. The next call names a file in a folder that
    // does not exist, so it cannot be created.
    component->applyChosenLogFile (juce::File());
    component->applyChosenLogFile (work.getChildFile ("missing").getChildFile ("x.log"));
    // The logger pointer is unchanged, no path is stored and no message is shown.
    EXPECT_EQ (component->getMidiLogger(), before);
    EXPECT_TRUE (component->getCustomLogFilePath().isEmpty());
    EXPECT_TRUE (shown.isEmpty());
}

TEST_F (MainComponentMenuTest, AfterTheMoveEveryViewUsesTheNewLogger)
{
    component->setViewMode (ViewMode::Log);
    // The move happens while the log view is visible, and that view keeps showing and polling
    // afterwards.
    component->applyChosenLogFile (work.getChildFile ("moved.log"));
    EXPECT_TRUE (component->getLogModeDisplay()->isVisible());
    EXPECT_TRUE (component->getLogModeDisplay()->isTimerRunning());

    component->setViewMode (ViewMode::Cascade);

    // Clock makes the cascade view ask the logger for the tempo: it must be the live one.
    for (int i = 0; i < 3; ++i)
        component->getMidiInputCallback().receive (juce::MidiMessage (0xF8, 1.0 + i / 48.0), "Clock");
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        // Waits until every pending delivery has reached the views.
        return ! component->hasPendingMidi();
    }));
    ASSERT_EQ (component->getCascadeDisplay()->getMessages().size(), 3u);
    EXPECT_EQ (component->getCascadeDisplay()->getMessages().front().text, "Clock (Ch 0): MIDI Clock - BPM: 120.0");

    // The component is destroyed before the moved file is read. The file then holds four lines,
    // which shows the clocks were written to the new logger.
    component.reset();
    juce::StringArray lines;
    lines.addLines (work.getChildFile ("moved.log").loadFileAsString().trimEnd());
    EXPECT_EQ (lines.size(), 4);
}

TEST_F (MainComponentMenuTest, ALogPlaceThatIsNotARegularFileIsRefusedWithAMessage)
{
    const auto makePipe = [] (const juce::File& f)
    {
        // Makes a named pipe with mode 0644 and reports whether it succeeded.
        return ::mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0;
    };
    const auto makeFolder = [] (const juce::File& f)
    {
        return f.createDirectory().wasOk();
    };
    // The same device as /dev/null, made in the test's folder.
    const auto makeDevice = [] (const juce::File& f)
    {
        return ::mknod (f.getFullPathName().toRawUTF8(), S_IFCHR | 0644, makedev (1, 3)) == 0;
    };

    // Each case gives a file name, a function that creates something other than a regular file
    // there, and a word the refusal message must contain.
    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        const char* mentions;
    } cases[] = {
        { "pipe.log", makePipe, "named pipe" },
        { "folder.log", makeFolder, "directory" },
        { "device.log", makeDevice, "character device" },
    };

    auto* logger = component->getMidiLogger();
    juce::StringArray notMade;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto place = work.getChildFile (c.name);
        // A place that cannot be made is noted and skipped, and the other cases still run.
        if (! c.make (place))
        {
            // Only a device node may be impossible to make (mknod needs privileges).
            notMade.add (c.name);
            continue;
        }

        shown.clear();
        // Queues the answer for the next file dialog, so the command below uses this place without
        // showing a dialog.
        component->answerNextFileDialog (place);
        component->perform (MenuCommand::saveFileLocation);

        // A refusal keeps the old logger and stores no path. It shows one message naming the place
        // and its kind, and the same place is recorded as the last command problem.
        EXPECT_EQ (component->getMidiLogger(), logger) << "the log stays where it was";
        EXPECT_TRUE (component->getCustomLogFilePath().isEmpty());
        ASSERT_EQ (shown.size(), 1);
        EXPECT_TRUE (shown[0].startsWith ("Log File Location Not Changed|"));
        EXPECT_TRUE (shown[0].contains (place.getFullPathName())) << shown[0];
        EXPECT_TRUE (shown[0].contains (c.mentions)) << shown[0];
        EXPECT_TRUE (component->getLastCommandProblem().contains (place.getFullPathName()));
    }

    // The skip is reported only after the cases that could be made have been checked.
    if (! notMade.isEmpty())
        GTEST_SKIP() << "not made here, so not tried: " << notMade.joinIntoString (", ");
}

TEST_F (MainComponentMenuTest, AFailedSaveIsToldOnceInTheStatusLineAndLeftForTheCaller)
{
    // Captures one note so that the export command is enabled and has something to write.
    component->getCapture().add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    const auto nowhere = work.getChildFile ("missing").getChildFile ("capture.mid");

    // Exports twice into a folder that does not exist. Each failure sets the problem text with the
    // full path.
    for (int i = 0; i < 2; ++i)
    {
        component->answerNextFileDialog (nowhere);
        component->perform (MenuCommand::exportMidiFile);
        EXPECT_TRUE (component->getLastCommandProblem().contains ("could not save " + nowhere.getFullPathName()));
    }

    // A tick advances the status line, which then shows the save failure.
    component->getStatusLine().tick();
    EXPECT_TRUE (component->getStatusLine().getText().contains ("could not save")) << component->getStatusLine().getText();

    component->answerNextFileDialog (work.getChildFile ("capture.mid"));
    // A successful export clears the problem text and writes the file.
    component->perform (MenuCommand::exportMidiFile);
    EXPECT_TRUE (component->getLastCommandProblem().isEmpty());
    EXPECT_TRUE (work.getChildFile ("capture.mid").existsAsFile());
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
class MainComponentRoutingTest : public MainComponentMenuTest
{
protected:
    // Sends a note-on on channel 1 at velocity 100 and waits until nothing is pending. A failed
    // wait ends only this helper, not the calling test.
    void receive (int note, const juce::String& device)
    {
        component->getMidiInputCallback().receive (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), device);
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
        {
            return ! component->hasPendingMidi();
        }));
    }

    // Counts the cascade messages of the named window. The window must already exist, because the
    // pointer is used without a check.
    size_t cascadeCount (const juce::String& window)
    {
        return component->getWindowManager().getWindow (window)->getCascadeDisplay()->getMessages().size();
    }
};

TEST_F (MainComponentRoutingTest, TheRoutingWindowOpensOnceAndGoesWhenClosed)
{
    component->perform (MenuCommand::routing);
    auto* window = component->getRoutingWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Midi Routing To Display Menu");
    EXPECT_TRUE (window->isVisible());

    component->perform (MenuCommand::routing);
    // Asking again returns the same window object.
    EXPECT_EQ (component->getRoutingWindow(), window) << "the open window is brought to the front, not remade";

    window->closeButtonPressed();
    // Closing hides the window at once. The component drops it later, on the message loop.
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return component->getRoutingWindow() == nullptr;
    }));
}

TEST_F (MainComponentRoutingTest, RoutedWindowsGetTheirDevicesInBothViews)
{
    auto& manager = component->getWindowManager();
    manager.createWindow ("A");
    manager.createWindow ("B");
    // A receives Keys and Pads, and B receives Pads only.
    manager.routeDeviceToWindow ("Keys", "A");
    manager.routeDeviceToWindow ("Pads", "A");
    manager.routeDeviceToWindow ("Pads", "B");

    receive (60, "Keys");
    receive (61, "Pads");
    // Note 60 from Keys reaches A. Note 61 from Pads reaches both A and B. So A has 2 messages, B
    // has 1, and the main cascade has both.
    EXPECT_EQ (cascadeCount ("A"), 2u);
    EXPECT_EQ (cascadeCount ("B"), 1u);
    EXPECT_EQ (component->getCascadeDisplay()->getMessages().size(), 2u);

    component->perform (MenuCommand::logMode);
    EXPECT_FALSE (manager.getWindow ("A")->isVisible()) << "the log view hides the display windows";
    EXPECT_FALSE (manager.getWindow ("B")->isVisible());

    // In the log view the windows still get their traffic, in their list.
    receive (62, "Pads");
    // Each window's log list gains one row for note 62. The earlier cascade traffic is not copied
    // into it.
    EXPECT_EQ (manager.getWindow ("B")->getLogModeDisplay()->getRows().size(), 1);
    EXPECT_EQ (manager.getWindow ("A")->getLogModeDisplay()->getRows().size(), 1);

    component->perform (MenuCommand::cascadeMode);
    EXPECT_TRUE (manager.getWindow ("A")->isVisible());
    EXPECT_TRUE (manager.getWindow ("B")->isVisible());
    EXPECT_EQ (manager.getWindow ("A")->getViewMode(), ViewMode::Cascade);
}

TEST_F (MainComponentRoutingTest, TheRoutingPanelFollowsTheViewMode)
{
    auto& store = component->getSettingsManager();
    component->getWindowManager().createWindow ("A");
    // Sets window A's cascade background to 0x110000 and its log background to 0x002200.
    store.setBackgroundColors ("A", juce::Colour (0xff110000), juce::Colour (0xff002200));
    component->perform (MenuCommand::routing);
    auto& panel = component->getRoutingWindow()->getPanel();

    // In cascade mode the red slider shows 0x11, from the cascade colour. In log mode the sliders
    // show the log colour: red 0 and green 0x22.
    EXPECT_EQ (panel.findSliders ("A")->redSlider.getValue(), 0x11);
    component->perform (MenuCommand::logMode);
    EXPECT_EQ (panel.findSliders ("A")->redSlider.getValue(), 0);
    EXPECT_EQ (panel.findSliders ("A")->greenSlider.getValue(), 0x22) << "the log background in the log view";
}

TEST_F (MainComponentRoutingTest, ClosingWithDisplayWindowsOpenShutsDownCleanly)
{
    auto& manager = component->getWindowManager();
    manager.createWindow ("A");
    manager.routeDeviceToWindow ("Keys", "A");
    component->perform (MenuCommand::routing);

    // A delivery still waits when the main component goes.
    component->getMidiInputCallback().receive (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    component.reset();
    TestSupport::drainMessageLoop();

    // Shutting down with display and routing windows open still writes the settings file.
    EXPECT_TRUE (appDataFolder().getChildFile ("settings.xml").existsAsFile());
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
TEST_F (MainComponentMenuTest, TheAppearanceWindowOpensAtStartAndFollowsTheView)
{
    // The settings window is opened by the component's construction at (100, 100). Its title and
    // panel follow the view mode.
    auto* window = component->getLogSettingsWindow();
    ASSERT_NE (window, nullptr) << "opened with the main window";
    EXPECT_EQ (window->getName(), "Cascade Mode Settings");
    EXPECT_EQ (window->getPosition(), juce::Point<int> (100, 100));
    EXPECT_NE (window->getCascadePanel(), nullptr);

    component->setViewMode (ViewMode::Log);
    EXPECT_EQ (window->getName(), "Log Mode Settings");
    EXPECT_NE (window->getLogPanel(), nullptr);

    window->closeButtonPressed();
    // The close completes on the message loop, after which the component no longer holds the
    // window.
    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return component->getLogSettingsWindow() == nullptr;
    }));

    component->perform (MenuCommand::logDisplaySettings);
    ASSERT_NE (component->getLogSettingsWindow(), nullptr) << "the menu makes a fresh one";
    EXPECT_EQ (component->getLogSettingsWindow()->getName(), "Log Mode Settings");
}

TEST_F (MainComponentMenuTest, ToolWindowsStackBelowThePositionWindow)
{
    component->perform (MenuCommand::positionControl);
    auto* position = component->getPositionControlWindow();
    ASSERT_NE (position, nullptr);
    EXPECT_EQ (position->getName(), "Position Control");
    const auto* appearance = component->getLogSettingsWindow();
    // The position window opens aligned with the appearance window's left edge, 10 pixels below
    // its bottom edge.
    EXPECT_EQ (position->getPosition(), juce::Point<int> (appearance->getX(), appearance->getBottom() + 10));

    component->perform (MenuCommand::routing);
    EXPECT_EQ (component->getRoutingWindow()->getPosition(), juce::Point<int> (position->getX(), position->getBottom() + 10));

    component->perform (MenuCommand::performanceSettings);
    // The routing window sits 10 pixels below the position window, and the performance window sits
    // 30 pixels below it.
    EXPECT_EQ (component->getPerformanceWindow()->getPosition(), juce::Point<int> (position->getX(), position->getBottom() + 30));
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
TEST_F (MainComponentMenuTest, QuittingWithTheLogDialogOpenIsClean)
{
    // No answer is queued, so the command leaves its file dialog open while the component is
    // destroyed.
    component->perform (MenuCommand::saveFileLocation);
    TestSupport::drainMessageLoop();
    component.reset();
    TestSupport::drainMessageLoop();
    EXPECT_TRUE (appDataFolder().getChildFile ("settings.xml").existsAsFile());
}

TEST_F (MainComponentMenuTest, CorvanesOwnFilesAndTheCurrentLogAreNoNewTarget)
{
    auto* logger = component->getMidiLogger();
    // Writes a line into the current log so that any rewrite of the file would show up in the
    // comparison.
    ASSERT_TRUE (logger->logFile.appendText ("earlier line\n", false, false, nullptr));
    const auto before = logger->logFile.loadFileAsString();

    // Choosing the current log file again keeps the same logger and leaves its contents untouched.
    component->applyChosenLogFile (logger->logFile);
    EXPECT_EQ (component->getMidiLogger(), logger) << "the same file again keeps its logger";
    EXPECT_EQ (logger->logFile.loadFileAsString(), before);

    const auto data = appDataFolder().getChildFile ("MidiData.json");
    const auto dataBefore = data.loadFileAsString();
    // Choosing one of the component's own data files is refused. The data file is left intact and
    // a "Not Changed" message is shown last.
    component->applyChosenLogFile (data);
    EXPECT_EQ (component->getMidiLogger(), logger);
    EXPECT_EQ (data.loadFileAsString(), dataBefore);
    EXPECT_TRUE (shown[shown.size() - 1].startsWith ("Log File Location Not Changed|"));
    EXPECT_TRUE (component->getCustomLogFilePath().isEmpty());
}
} // namespace
} // namespace Corvane
