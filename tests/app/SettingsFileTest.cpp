/*
 * Tests how the main component reads and writes settings.xml, and two other settings files, in the
 * app data folder of a temporary home. startWith builds a MainComponent over a
 * DeclaredMidiDeviceList, optionally declaring devices first. It keeps a raw pointer to that list,
 * which the component then owns, and returns the requests the component made of it while starting.
 * stopAndRead destroys the component, which writes the file, and parses what was written. Each
 * test writes a file or uses none, starts, acts, then stops and reads back. Together they cover
 * device lists, damaged files, theme, note naming, keep-on-top, UI scale, a custom log path and
 * file rotation limits.
 */
#include "TestHelpers.h"

#include <app/CorvaneApplication.h>
#include <app/MainComponent.h>
#include <devices/DeclaredMidiDeviceList.h>
#include <midi/MidiEventText.h>

namespace Corvane
{
namespace
{
class SettingsFileTest : public TestSupport::TempHomeTest
{
protected:
    juce::File settingsFile() const { return appDataFolder().getChildFile ("settings.xml"); }

    void writeSettings (const juce::String& text)
    {
        // Under a fresh temporary home the app data folder need not exist yet.
        appDataFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    /** Builds a main component over declared devices and returns what it asked of them. */
    std::vector<DeclaredMidiDeviceList::Request> startWith (std::function<void (DeclaredMidiDeviceList&)> declare = {})
    {
        auto devices = std::make_unique<DeclaredMidiDeviceList>();
        if (declare)
            declare (*devices);
        // Kept as a raw pointer because ownership moves into the component on the next line; it is
        // only valid while that component lives.
        deviceList = devices.get();
        component = std::make_unique<MainComponent> (std::move (devices));
        // The requests were recorded while the component was being built, so they show what it
        // enabled from the settings at start.
        return deviceList->getRequests();
    }

    std::unique_ptr<juce::XmlElement> stopAndRead()
    {
        // Destroying the component is what writes settings.xml, so the reset must come before the
        // parse.
        component.reset();
        // Gives a null pointer when the file is missing or does not parse, which callers check
        // with ASSERT_NE.
        return juce::XmlDocument::parse (settingsFile());
    }

    DeclaredMidiDeviceList* deviceList = nullptr;
    std::unique_ptr<MainComponent> component;
};

// Besides collecting the identifiers, it checks that every request made at start was an enable and
// not a disable.
juce::StringArray identifiersOf (const std::vector<DeclaredMidiDeviceList::Request>& requests)
{
    juce::StringArray ids;
    for (const auto& r : requests)
    {
        EXPECT_TRUE (r.enable);
        ids.add (r.identifier);
    }
    return ids;
}

TEST_F (SettingsFileTest, EnablesEveryListedIdentifierInOrderIncludingAnEmptyOne)
{
    // The list is split on semicolons with the empty item kept, so "alpha;;beta" gives three
    // requests in order: "alpha", "" and "beta".
    writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><CorvaneSettings enabledMidiDevices="alpha;;beta"/>)");

    const auto requests = startWith ([] (DeclaredMidiDeviceList& d)
    {
        d.declareDevice ("Alpha", "alpha", false);
        d.declareDevice ("Beta", "beta", false);
    });

    EXPECT_EQ (identifiersOf (requests), (juce::StringArray { "alpha", "", "beta" }));
    EXPECT_TRUE (deviceList->isInputEnabled ("alpha"));
    EXPECT_TRUE (deviceList->isInputEnabled ("beta"));
    // The file has no customLogFilePath attribute, so no custom path is set.
    EXPECT_TRUE (component->getCustomLogFilePath().isEmpty());
}

TEST_F (SettingsFileTest, AnotherRootElementIsADamagedFileMovedAside)
{
    // Well-formed XML, but the root tag is not CorvaneSettings, so none of its attributes are
    // used.
    const juce::String other = R"(<OtherSettings enabledMidiDevices="x1" customLogFilePath="/tmp/elsewhere.log"/>)";
    writeSettings (other);
    const auto requests = startWith();

    EXPECT_TRUE (requests.empty());
    EXPECT_TRUE (component->getCustomLogFilePath().isEmpty());
    const auto aside = appDataFolder().findChildFiles (juce::File::findFiles, false, "settings.damaged-*.xml");
    ASSERT_EQ (aside.size(), 1);
    // The file is moved aside unchanged: its text must match byte for byte.
    EXPECT_EQ (aside[0].loadFileAsString(), other);
}

TEST_F (SettingsFileTest, DamagedFilesAreNamedInTheStatusLineAtStart)
{
    appDataFolder().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText ("<CorvaneSettings enabledMidiDevices=\"a"));
    // Each of the three files is broken in a different way: an unclosed attribute, text that is
    // not XML, and an unclosed element.
    ASSERT_TRUE (appDataFolder().getChildFile ("DisplaySettings.xml").replaceWithText ("garbage"));
    ASSERT_TRUE (appDataFolder().getChildFile ("DisplayWindows.xml").replaceWithText ("<DisplayWindows>"));

    startWith();
    // The status line is ticked once before its text is read, and that text must name each moved
    // file by its new name.
    component->getStatusLine().tick();
    const auto text = component->getStatusLine().getText();
    for (const auto* name : { "settings", "DisplaySettings", "DisplayWindows" })
    {
        SCOPED_TRACE (name);
        const auto aside = appDataFolder().findChildFiles (juce::File::findFiles, false, juce::String (name) + ".damaged-*.xml");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_TRUE (text.contains ("moved to " + aside[0].getFileName())) << text;
    }
}

TEST_F (SettingsFileTest, MissingMalformedOrEmptyFilesEnableNothing)
{
    // A null entry stands for no file at all; the others are a mismatched closing tag, a cut-off
    // attribute, plain text and an empty file.
    const char* const contents[] = { nullptr,
        "<CorvaneSettings enabledMidiDevices=\"a\"><Broken></CorvaneSettings>",
        "<CorvaneSettings enabledMidiDevices=\"a",
        "not xml at all",
        "" };

    for (const auto* text : contents)
    {
        SCOPED_TRACE (text != nullptr ? text : "(no file)");
        // The previous round's component wrote settings.xml when it was reset, so the file is
        // deleted before each case to keep cases apart.
        settingsFile().deleteFile();
        if (text != nullptr)
            writeSettings (text);

        EXPECT_TRUE (startWith().empty());
        EXPECT_TRUE (component->getCustomLogFilePath().isEmpty());
        component.reset();
    }
}

TEST_F (SettingsFileTest, SavingWithNothingEnabledWritesAnEmptyListAndNoPath)
{
    // Starts with no folder at all, so the save at shutdown must create both the folder and the
    // file.
    ASSERT_FALSE (appDataFolder().exists());
    startWith ([] (DeclaredMidiDeviceList& d)
    {
        d.declareDevice ("Alpha", "alpha", false);
    });

    const auto xml = stopAndRead();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CorvaneSettings");
    EXPECT_TRUE (xml->hasAttribute ("enabledMidiDevices"));
    // The attribute is written even when empty, while customLogFilePath and child elements are
    // left out.
    EXPECT_EQ (xml->getStringAttribute ("enabledMidiDevices"), "");
    EXPECT_FALSE (xml->hasAttribute ("customLogFilePath"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (SettingsFileTest, TheChosenThemeComesBackAtTheNextStart)
{
    startWith ({});
    EXPECT_EQ (component->getThemeManager().getCurrentTheme().name, "System") << "a first start follows the desktop";

    component->getThemeManager().applyTheme (Theme::createForest());
    // The message loop is drained so any work queued by applyTheme runs before the file is read.
    TestSupport::drainMessageLoop();
    auto xml = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("theme"), "Forest") << "written when chosen, before any shutdown";

    // The parsed document is kept so its theme attribute can be edited and written back further
    // down.
    xml = stopAndRead();
    startWith ({});
    EXPECT_EQ (component->getThemeManager().getCurrentTheme().name, "Forest");
    EXPECT_EQ (component->getThemeManager().getCurrentTheme().accent, Theme::createForest().accent);

    // A name that is neither built in nor a theme file leaves the desktop's theme.
    component.reset();
    // Only the theme is changed; the rest of the saved document is written back as it was.
    xml->setAttribute ("theme", "No Such Theme");
    ASSERT_TRUE (xml->writeTo (settingsFile()));
    startWith ({});
    EXPECT_EQ (component->getThemeManager().getCurrentTheme().name, "System");
}

TEST_F (SettingsFileTest, SavesEnabledInputsInListOrderAndKeepsAbsentOnes)
{
    writeSettings (R"(<CorvaneSettings enabledMidiDevices="gone;gamma;alpha" customLogFilePath="/x/traffic.log"/>)");

    startWith ([] (DeclaredMidiDeviceList& d)
    {
        d.declareDevice ("Alpha", "alpha", false);
        d.declareDevice ("Beta", "beta", false);
        d.declareDevice ("Gamma", "gamma", false);
    });

    // Read as "gone;gamma;alpha" and saved as "alpha;gamma;gone": present devices come in their
    // declared order, then absent ones.
    const auto xml = stopAndRead();
    ASSERT_NE (xml, nullptr);
    // "gone" is not plugged in this time: it stays enabled for when it is.
    EXPECT_EQ (xml->getStringAttribute ("enabledMidiDevices"), "alpha;gamma;gone");
    // The path is kept as written, although no such folder exists.
    EXPECT_EQ (xml->getStringAttribute ("customLogFilePath"), "/x/traffic.log");
}

TEST_F (SettingsFileTest, ASavedLogPathReplacesTheDefaultLogBeforeAnythingIsLogged)
{
    // The folder named "custom" is not created here, so the logger must be able to use a path
    // whose folder does not exist yet.
    const auto custom = work.getChildFile ("custom").getChildFile ("traffic.log");
    writeSettings ("<CorvaneSettings enabledMidiDevices=\"\" customLogFilePath=\"" + custom.getFullPathName() + "\"/>");
    const auto oldDefault = work.getChildFile ("MidiTraffic.log");
    // replaceWithText writes line feeds as CR LF by default, which is why the check further down
    // expects "\r\n" in the untouched file.
    ASSERT_TRUE (oldDefault.replaceWithText ("a log the user keeps\n"));

    startWith();
    EXPECT_EQ (oldDefault.loadFileAsString(), "a log the user keeps\r\n") << "the default log is not opened at all";
    ASSERT_NE (component->getMidiLogger(), nullptr);
    EXPECT_EQ (component->getMidiLogger()->logFile, custom);

    // A note-on arrives as if from a device called "Keys", and the loop is pumped until the
    // component has no MIDI left pending.
    component->getMidiInputCallback().receive (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([this]
    {
        return ! component->hasPendingMidi();
    }));
    // The component is destroyed before the log is read.
    component.reset();

    juce::StringArray lines;
    // trimEnd drops the final line break, so addLines gives exactly the lines written: the second
    // holds the note, with 60 named C4.
    lines.addLines (custom.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[1].contains ("Note On: 60 (C4)"));
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
TEST_F (SettingsFileTest, HowTheViewsNameNotesAndNumbersComesBackAndTheLogKeepsItsWords)
{
    // The naming is the whole program's: whatever happens here, later tests start with the usual.
    struct Restore
    {
        // The naming is global, so the destructor puts back the defaults even when an ASSERT ends
        // the test early.
        ~Restore() { MidiEventText::viewNaming() = {}; }
    } restore;

    startWith();
    // middleCIsC3 sets the octave of middle C, while hexNumbers and flatNoteNames flip their
    // setting each time they are performed.
    component->perform (MenuCommand::middleCIsC3);
    component->perform (MenuCommand::hexNumbers);
    component->perform (MenuCommand::flatNoteNames);
    const auto xml = stopAndRead();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("middleC"), 3);
    EXPECT_TRUE (xml->getBoolAttribute ("hexNumbers"));
    EXPECT_TRUE (xml->getBoolAttribute ("flatNoteNames"));

    // The global is cleared so the second start can only get the naming back from the saved file.
    MidiEventText::viewNaming() = {};
    startWith();
    const auto naming = MidiEventText::viewNaming();
    EXPECT_EQ (naming.middleCOctave, 3);
    EXPECT_TRUE (naming.hexNumbers && naming.flats);

    // The views name it so; the traffic log's line is as it always was.
    const auto note = MidiEvent::make (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), "Keys");
    // With these settings, note 61 is 0x3D and velocity 100 is 0x64; with flats and middle C as C3
    // it is named Db3.
    EXPECT_EQ (MidiEventText::formatForView (note, naming), "Note On: 3D (Db3) Vel=64");
    // The logger ignores the view naming: decimal numbers, sharps and C#4 for note 61, plus
    // channel fields.
    EXPECT_EQ (component->getMidiLogger()->formatLine (note), "Note On: 61 (C#4) Vel=100 Ch=1 (Channel: 1)");

    // Back to the usual naming: nothing is written for it.
    component->perform (MenuCommand::middleCIsC4);
    // Performed a second time, so these two toggles turn off again.
    component->perform (MenuCommand::hexNumbers);
    component->perform (MenuCommand::flatNoteNames);
    const auto plain = stopAndRead();
    ASSERT_NE (plain, nullptr);
    // Default naming values are not written at all.
    EXPECT_FALSE (plain->hasAttribute ("middleC") || plain->hasAttribute ("hexNumbers") || plain->hasAttribute ("flatNoteNames"));
    EXPECT_TRUE (MidiEventText::viewNaming().isDefault());
}
TEST_F (SettingsFileTest, KeepWindowsOnTopHoldsForTheMainAndDisplayWindowsAndAfterARestart)
{
    const auto open = []
    {
        // Each call builds a whole main window with its own empty device list, as a real start
        // would.
        return std::make_unique<CorvaneApplication::MainWindow> ("Corvane", std::make_unique<DeclaredMidiDeviceList>());
    };
    const auto ticked = [] (MainComponent& main)
    {
        // The iterator refers to the menu: it must outlive the loop.
        const auto viewMenu = main.getMenuModel().getMenuForIndex (2, "View");
        for (juce::PopupMenu::MenuItemIterator it (viewMenu); it.next();)
            if (it.getItem().itemID == static_cast<int> (MenuCommand::keepWindowsOnTop))
                return it.getItem().isTicked;
        ADD_FAILURE() << "no Keep Windows on Top item";
        return false;
    };

    auto window = open();
    auto* main = &window->getMainComponent();
    // Window A exists before the option is turned on, and B is made after, so both paths are
    // checked.
    main->getWindowManager().createWindow ("A");
    EXPECT_FALSE (window->isAlwaysOnTop());
    EXPECT_FALSE (ticked (*main));

    main->perform (MenuCommand::keepWindowsOnTop);
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (main->getWindowManager().getWindow ("A")->isAlwaysOnTop());
    main->getWindowManager().createWindow ("B");
    EXPECT_TRUE (main->getWindowManager().getWindow ("B")->isAlwaysOnTop()) << "a window made later";
    EXPECT_TRUE (ticked (*main));

    // A restart: the window and its display windows come back on top.
    window.reset();
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("keepWindowsOnTop=\"1\""));
    window = open();
    main = &window->getMainComponent();
    EXPECT_TRUE (window->isAlwaysOnTop());
    // The display windows are restored at start, so A exists again and must come back on top as
    // well.
    ASSERT_NE (main->getWindowManager().getWindow ("A"), nullptr);
    EXPECT_TRUE (main->getWindowManager().getWindow ("A")->isAlwaysOnTop());
    EXPECT_TRUE (ticked (*main));

    // Off again, and off after the next restart.
    main->perform (MenuCommand::keepWindowsOnTop);
    EXPECT_FALSE (window->isAlwaysOnTop());
    EXPECT_FALSE (main->getWindowManager().getWindow ("A")->isAlwaysOnTop());
    window.reset();
    window = open();
    EXPECT_FALSE (window->isAlwaysOnTop());
    // When off, nothing is written for the setting.
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("keepWindowsOnTop"));
    window.reset();
}

TEST_F (SettingsFileTest, AChosenUiScaleIsAppliedKeptAndComesBackAndABadOneFallsBackToAuto)
{
    auto& desktop = juce::Desktop::getInstance();
    // The global scale factor is desktop-wide, so it is put back later on so that later starts and
    // tests see the value they began with.
    const auto before = desktop.getGlobalScaleFactor();
    const auto shownScale = []
    {
        // The primary display's scale includes the global scale factor, so it shows what the
        // application applied.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    };

    writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><CorvaneSettings enabledMidiDevices="" uiScale="150"/>)");
    startWith();
    EXPECT_EQ (component->getUiScale(), 150);
    EXPECT_NEAR (shownScale(), 1.5, 0.01);

    // Chosen in the settings window: applied at once and written.
    component->openDeviceSettingsWindow();
    auto& selector = component->getDeviceSettingsWindow()->getPanel().getUiScaleSelector();
    EXPECT_EQ (selector.getTitle(), "UI Scale");
    EXPECT_EQ (selector.getText(), "150%");
    // Finds the 200% item by its text; the synchronous notification applies and saves it before
    // the checks that follow.
    for (int i = 0; i < selector.getNumItems(); ++i)
        if (selector.getItemText (i) == "200%")
            selector.setSelectedItemIndex (i, juce::sendNotificationSync);
    EXPECT_EQ (component->getUiScale(), 200);
    EXPECT_NEAR (shownScale(), 2.0, 0.01);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("uiScale=\"200\""));

    // The settings window fits the display at 200%.
    const auto area = desktop.getDisplays().getPrimaryDisplay()->userArea;
    // At 200% the settings window must still lie wholly within the display's usable area.
    EXPECT_TRUE (area.contains (component->getDeviceSettingsWindow()->getBounds()));

    auto xml = stopAndRead();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("uiScale"), "200");
    // Reset before the restart so the 200 seen after it must come from the file and not from the
    // scale left by the last run.
    desktop.setGlobalScaleFactor (before);
    startWith();
    EXPECT_EQ (component->getUiScale(), 200);
    EXPECT_NEAR (shownScale(), 2.0, 0.01);
    component.reset();

    // A value that is none of the choices: Auto, and the status line says so.
    writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><CorvaneSettings enabledMidiDevices="" uiScale="huge"/>)");
    startWith();
    // 0 is Auto; the bad value is reported in the status line quoted as it was written.
    EXPECT_EQ (component->getUiScale(), 0);
    EXPECT_TRUE (component->getStatusLine().getText().contains ("uiScale \"huge\"")) << component->getStatusLine().getText();
    xml = stopAndRead();
    EXPECT_FALSE (xml->hasAttribute ("uiScale")) << "Auto needs no entry";
    desktop.setGlobalScaleFactor (before);
}

TEST_F (SettingsFileTest, FileLimitsAreReadStrictlyUsedAtStartAndEditedInTheSettingsWindow)
{
    struct Case
    {
        // Raw attribute text spliced into the root element; an empty string means no limits in the
        // file.
        const char* attributes;
        juce::int64 logMaxBytes;
        int logKeep;
        juce::int64 dataMaxBytes;
        int dataKeep;
        const char* word; // in the start notice, for a value that fell back; empty when none did
    };

    // The first row holds the defaults: a 10 MiB log keeping 5 files and 64 MiB data files keeping
    // 3. The second row is accepted as given, keep counts of 0 and 99 included. 65535, logKeep
    // 100, dataKeep -1 and text fall back. The last value is 2^64 + 1, beyond 64 bits, and only
    // its attribute name is looked for in the notice.
    const Case cases[] = {
        { "", 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3, "" },
        { "logMaxBytes=\"65536\" logKeep=\"0\" dataMaxBytes=\"1048576\" dataKeep=\"99\"", 65536, 0, 1048576, 99, "" },
        { "logMaxBytes=\"65535\"", 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3, "logMaxBytes \"65535\"" },
        { "logKeep=\"100\"", 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3, "logKeep \"100\"" },
        { "dataKeep=\"-1\"", 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3, "dataKeep \"-1\"" },
        { "dataMaxBytes=\"lots\"", 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3, "dataMaxBytes \"lots\"" },
        { "dataMaxBytes=\"18446744073709551617\"", 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3, "dataMaxBytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        writeSettings ("<CorvaneSettings enabledMidiDevices=\"\" " + juce::String (c.attributes) + "/>");
        startWith();

        EXPECT_EQ (component->getMidiLogger()->getRotation().maxBytes, c.logMaxBytes);
        EXPECT_EQ (component->getMidiLogger()->getRotation().keep, c.logKeep);
        EXPECT_EQ (component->getAIMidiManager()->getRotation().maxBytes, c.dataMaxBytes);
        EXPECT_EQ (component->getAIMidiManager()->getRotation().keep, c.dataKeep);

        component->getStatusLine().tick();
        const auto notice = component->getStatusLine().getText();
        // A non-empty word means some value fell back and the notice must say which, with "is
        // used"; otherwise the notice must not say "is used".
        if (*c.word != 0)
            EXPECT_TRUE (notice.contains (c.word) && notice.contains ("is used")) << notice;
        else
            EXPECT_FALSE (notice.contains ("is used")) << notice;

        // The window shows what is in force.
        component->openDeviceSettingsWindow();
        auto& limits = component->getDeviceSettingsWindow()->getPanel().getFileLimits();
        // The size field shows the limit in force, turned into mebibytes by the editor's own
        // helper.
        EXPECT_EQ (limits.getField (FileLimitsEditor::logSize).getText(), FileLimitsEditor::mebibytes (c.logMaxBytes));
        EXPECT_EQ (limits.getField (FileLimitsEditor::dataKeep).getText(), juce::String (c.dataKeep));
        component.reset();
    }

    // An edit in the window is kept in the file, out-of-range entries brought into range.
    writeSettings ("<CorvaneSettings enabledMidiDevices=\"\"/>");
    startWith();
    component->openDeviceSettingsWindow();
    auto& limits = component->getDeviceSettingsWindow()->getPanel().getFileLimits();
    for (const auto& [field, text] : std::vector<std::pair<FileLimitsEditor::Field, const char*>> {
         { FileLimitsEditor::logSize, "0.5" }, { FileLimitsEditor::logKeep, "7" }, { FileLimitsEditor::dataSize, "0.01" }, { FileLimitsEditor::dataKeep, "0" } })
    {
        limits.getField (field).setText (text, false);
        // Calls the field's Return handler directly, committing each entry as pressing Return
        // would.
        limits.getField (field).onReturnKey();
    }
    // 0.01 MiB is below the smallest size allowed, so it is raised to 0.0625 MiB, which is 65536
    // bytes.
    EXPECT_EQ (limits.getField (FileLimitsEditor::dataSize).getText(), "0.0625");

    const auto xml = stopAndRead();
    ASSERT_NE (xml, nullptr);
    // 0.5 MiB is 0.5 × 1048576 = 524288 bytes.
    EXPECT_EQ (xml->getStringAttribute ("logMaxBytes"), "524288");
    EXPECT_EQ (xml->getStringAttribute ("logKeep"), "7");
    EXPECT_EQ (xml->getStringAttribute ("dataMaxBytes"), "65536");
    EXPECT_EQ (xml->getStringAttribute ("dataKeep"), "0");
}
} // namespace
} // namespace Corvane
