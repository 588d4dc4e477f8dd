#include "TestHelpers.h"

#include <devices/DeclaredMidiDeviceList.h>
#include <windows/LogModeVisualDisplay.h>

#include <regex>

namespace Corvane
{
namespace
{
class LogModeTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("traffic.log");
        file = logger->logFile;
        display = std::make_unique<LogModeVisualDisplay> (store, *logger);
        display->setSize (400, 200);
        display->setWindowName ("MAIN");
        display->setCurrentDevice ("ALL");
    }

    void TearDown() override
    {
        display.reset();
        logger.reset();
        TempHomeTest::TearDown();
    }

    static juce::String numberedLines (int from, int count)
    {
        juce::String text;
        for (int i = from; i < from + count; ++i)
            text << "line " << i << "\n";
        return text;
    }

    void append (const juce::String& text) { ASSERT_TRUE (file.appendText (text, false, false, nullptr)); }

    bool lastRowIsOnScreen()
    {
        auto& list = display->getListBox();
        const auto last = list.getModel()->getNumRows() - 1;
        const auto* viewport = list.getViewport();
        const auto rowBottom = (last + 1) * list.getRowHeight();
        return rowBottom <= viewport->getViewPositionY() + viewport->getViewHeight();
    }

    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    juce::File file;
    std::unique_ptr<LogModeVisualDisplay> display;
};

TEST_F (LogModeTest, FollowsTheFileAsItGrows)
{
    ASSERT_TRUE (file.replaceWithText (numberedLines (0, 20)));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 20);
    EXPECT_EQ (display->getRows()[19], "line 19");

    // Nothing changed: no refresh at all.
    const auto refreshes = display->getRefreshCount();
    display->loadLogContent();
    EXPECT_EQ (display->getRefreshCount(), refreshes);

    append (numberedLines (20, 3));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 23);
    EXPECT_EQ (display->getRows()[20], "line 20");
    EXPECT_EQ (display->getRows()[22], "line 22");
    EXPECT_TRUE (lastRowIsOnScreen());
}

TEST_F (LogModeTest, KeepsTheLast10000Lines)
{
    ASSERT_TRUE (file.replaceWithText (numberedLines (0, 12000)));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 10000);
    EXPECT_EQ (display->getRows()[0], "line 2000");
    EXPECT_EQ (display->getRows()[9999], "line 11999");

    append (numberedLines (12000, 5));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 10000);
    EXPECT_EQ (display->getRows()[0], "line 2005");
    EXPECT_EQ (display->getRows()[9999], "line 12004");
}

TEST_F (LogModeTest, ALongLogIsReadFromItsTail)
{
    // Past the first block read from the end, with lines of different lengths.
    ASSERT_TRUE (file.replaceWithText (numberedLines (0, 40000) + juce::String::repeatedString ("x", 3 << 20) + "\n" + numberedLines (40000, 20000),
    false, false, "\n"));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 10000);
    EXPECT_EQ (display->getRows()[0], "line 50000");
    EXPECT_EQ (display->getRows()[9999], "line 59999");

    append ("line 60000\n");
    display->loadLogContent();
    EXPECT_EQ (display->getRows()[9999], "line 60000") << "polling goes on from the end";

    display->setMaxLines (25000);
    display->clearLogDisplay();
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 25000) << "a larger cap reaches back past the long line";
    EXPECT_EQ (display->getRows()[0], "line 35002");
    EXPECT_EQ (display->getRows()[4998].length(), 3 << 20);
}

TEST_F (LogModeTest, ClearingShrinkingAndDeletingStartOverFromTheTop)
{
    ASSERT_TRUE (file.replaceWithText (numberedLines (0, 10)));
    display->loadLogContent();

    display->clearLogDisplay();
    EXPECT_EQ (display->getRows().size(), 0);
    display->loadLogContent();
    EXPECT_EQ (display->getRows().size(), 10) << "the next poll reads the file again from its start";

    ASSERT_TRUE (file.replaceWithText (numberedLines (100, 2)));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 2);
    EXPECT_EQ (display->getRows()[0], "line 100");

    ASSERT_TRUE (file.deleteFile());
    display->loadLogContent();
    EXPECT_EQ (display->getRows().size(), 0);

    ASSERT_TRUE (file.replaceWithText (numberedLines (7, 1)));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 1);
    EXPECT_EQ (display->getRows()[0], "line 7");
}

TEST_F (LogModeTest, AHalfWrittenLineWaitsForItsNewline)
{
    ASSERT_TRUE (file.replaceWithText ("first\nsec"));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 1);

    append ("ond half\nthird");
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 2);
    EXPECT_EQ (display->getRows()[1], "second half");

    append ("\n");
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 3);
    EXPECT_EQ (display->getRows()[2], "third");
}

TEST_F (LogModeTest, FollowsWhatTheLoggerWrites)
{
    for (int i = 0; i < 5; ++i)
        logger->logMessage (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 0.0);

    display->startLoadingLog (20);
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return display->getRows().size() == 6;
    },
    4000));
    EXPECT_TRUE (display->getRows()[0].startsWith ("=== Corvane Log Started: "));
    EXPECT_TRUE (display->getRows()[5].endsWith ("Note On: 64 (E4) Vel=100 Ch=1 (Channel: 1)"));
    display->stopLoadingLog();
}

TEST_F (LogModeTest, TheAuxiliaryRoleBuildsRowsForRoutedDevicesOnly)
{
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    EXPECT_EQ (display->getRows().size(), 0) << "main role";

    display->setIsAuxiliaryWindow (true);
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    EXPECT_EQ (display->getRows().size(), 0) << "not routed";

    display->addRoutedDevice ("Keys");
    EXPECT_TRUE (display->isDeviceRouted ("Keys"));
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    ASSERT_EQ (display->getRows().size(), 1);

    const std::regex row (R"(\d\d:\d\d:\d\d\.\d{3} - Keys: \(Ch 1\) Note On: 60 Vel: 100)");
    EXPECT_TRUE (std::regex_match (display->getRows()[0].toStdString(), row)) << display->getRows()[0];

    for (int i = 0; i < 1000; ++i)
        display->addMessage (juce::MidiMessage::controllerEvent (2, 7, i % 128), "Keys");
    ASSERT_EQ (display->getRows().size(), 1000);
    EXPECT_TRUE (display->getRows()[0].endsWith ("(Ch 2) CC: 7 Val: 0"));

    display->removeRoutedDevice ("Keys");
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    EXPECT_EQ (display->getRows().size(), 1000);
    display->setIsAuxiliaryWindow (false);
    display->stopLoadingLog();
}

struct RowCase
{
    juce::MidiMessage message;
    const char* text;
};

TEST (LogModeRows, FormatsEachKindOfMessage)
{
    const juce::uint8 sysex[] = { 0xF0, 1, 2, 3, 4, 5, 0xF7 };
    const RowCase cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "(Ch 1) Note On: 60 Vel: 100" },
        { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), "(Ch 3) Note Off: 60 Vel: 0" },
        { juce::MidiMessage::controllerEvent (1, 74, 5), "(Ch 1) CC: 74 Val: 5" },
        { juce::MidiMessage::programChange (16, 9), "(Ch 16) Program Change: 9" },
        { juce::MidiMessage::pitchWheel (1, 8192), "(Ch 1) Pitch Bend: 8192" },
        { juce::MidiMessage::channelPressureChange (1, 3), "(Ch 1) Channel Pressure: 3" },
        { juce::MidiMessage::aftertouchChange (1, 61, 9), "(Ch 1) Aftertouch: 61 Pressure: 9" },
        { juce::MidiMessage::midiClock(), "MIDI Clock" },
        { juce::MidiMessage::midiStart(), "MIDI Start" },
        { juce::MidiMessage::midiStop(), "MIDI Stop" },
        { juce::MidiMessage::midiContinue(), "MIDI Continue" },
        { juce::MidiMessage (sysex, 7), "SysEx (5 bytes)" },
        { juce::MidiMessage (0xFE), "Unknown MIDI Message" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LogModeVisualDisplay::formatMidiMessage (c.message), c.text);
}

TEST_F (LogModeTest, AllDevicesTakeTheFirstDeviceThatIsNotPlainWhite)
{
    DeclaredMidiDeviceList devices;
    devices.declareDevice ("First", "1", true);
    devices.declareDevice ("Second", "2", true);
    store.setDeviceList (&devices);

    DisplaySettings second;
    second.logTextColor = juce::Colours::orange;
    store.setSettings (second, "Second");

    display->updateAppearanceFromSettings();
    EXPECT_EQ (display->getTextColor(), juce::Colours::orange);

    // The "ALL" appearance override wins over every device.
    auto all = store.getRawSettings ("ALL");
    all.overrideAllAppearance = true;
    all.logTextColor = juce::Colours::lime;
    all.logFontSize = 20.0f;
    store.setSettings (all, "ALL");
    display->updateAppearanceFromSettings();
    EXPECT_EQ (display->getTextColor(), juce::Colours::lime);
    EXPECT_FLOAT_EQ (display->getFont().getHeight(), 20.0f);
    EXPECT_EQ (display->getListBox().getRowHeight(), 24);
    store.setDeviceList (nullptr);
}

TEST_F (LogModeTest, SettingTheSameDeviceAgainDoesNotReadTheSettings)
{
    DisplaySettings keys;
    keys.logTextColor = juce::Colours::red;
    store.setSettings (keys, "Keys");
    display->setCurrentDevice ("Keys");
    ASSERT_EQ (display->getTextColor(), juce::Colours::red);

    keys.logTextColor = juce::Colours::blue;
    store.setSettings (keys, "Keys"); // the broadcast is not delivered: no loop runs here
    display->setCurrentDevice ("Keys");
    EXPECT_EQ (display->getTextColor(), juce::Colours::red);

    TestSupport::drainMessageLoop();
    EXPECT_EQ (display->getTextColor(), juce::Colours::blue) << "the store's broadcast re-reads";
}

TEST_F (LogModeTest, PaintsTheWindowsLogBackground)
{
    store.setBackgroundColors ("MAIN", juce::Colours::black, juce::Colour (0xff112233));
    TestSupport::drainMessageLoop();
    const auto image = display->createComponentSnapshot (display->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (200, 150).getARGB(), 0xff112233u);
}
} // namespace
} // namespace Corvane
