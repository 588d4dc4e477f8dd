/*
 * Tests the log view in its two roles, the fixture's own MidiLogger and several free-standing
 * pieces it relies on. In the main role the display tails the logger's file: tests write the file
 * directly or through the logger, then call loadLogContent themselves, or start the timed poll and
 * spin the message loop until the rows arrive. In the auxiliary role it builds its own rows from
 * addMessage calls for routed devices. The file also covers row formatting, line kinds, filtering
 * and folding, the filter bar's saved state, the SysEx byte store, appearance lookup and following
 * the log across a file rotation.
 */
#include "TestHelpers.h"

#include <devices/DeclaredMidiDeviceList.h>
#include <services/ViewLatency.h>
#include <windows/LogModeVisualDisplay.h>

#include <regex>

namespace Corvane
{
namespace
{
// Each test gets a temporary home, a logger writing traffic.log there and a display reading that
// logger's file.
class LogModeTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first so the temporary folder exists before the logger opens its
        // file in it.
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("traffic.log");
        // Tests write to this same file, so what they write is what the display reads.
        file = logger->logFile;
        // The display holds the logger by reference, so the logger must be made first.
        display = std::make_unique<LogModeVisualDisplay> (store, *logger);
        // The 400 by 200 size is relied on below: the paused-marker scan runs from x 20 to 379 and
        // the background test samples (200, 150).
        display->setSize (400, 200);
        display->setWindowName ("MAIN");
        display->setCurrentDevice ("ALL");
    }

    void TearDown() override
    {
        // The display goes before the logger it refers to.
        display.reset();
        logger.reset();
        TempHomeTest::TearDown();
    }

    static juce::String numberedLines (int from, int count)
    {
        // Through a stream: appending to a String copies it each time, which is slow for many lines.
        juce::MemoryOutputStream text;
        for (int i = from; i < from + count; ++i)
            text << "line " << i << "\n";
        return text.toString();
    }

    void append (const juce::String& text) { ASSERT_TRUE (file.appendText (text, false, false, nullptr)); }

    // True when the bottom edge of the last row lies within the viewport's visible span.
    bool lastRowIsOnScreen()
    {
        auto& list = display->getListBox();
        const auto last = list.getModel()->getNumRows() - 1;
        const auto* viewport = list.getViewport();
        // With 23 rows of height h the last row ends at 23h, which must not pass the view's top
        // plus its height; with no rows this is 0 and the check passes.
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
    // New rows at the bottom while following keep the view scrolled to the end.
    EXPECT_TRUE (lastRowIsOnScreen());
}

TEST_F (LogModeTest, ScrollingUpPausesFollowingAndTheBottomResumesIt)
{
    ASSERT_TRUE (file.replaceWithText (numberedLines (0, 100)));
    display->loadLogContent();
    ASSERT_TRUE (lastRowIsOnScreen());
    EXPECT_TRUE (display->isFollowing());

    // The user scrolls up (wheel or scrollbar): the view stays where it was put.
    auto& bar = display->getListBox().getVerticalScrollBar();
    // Moving the scrollbar stands in for the user scrolling up.
    bar.setCurrentRangeStart (0.0);
    // The scrollbar tells its listeners of the move asynchronously, so the loop must run before
    // following is checked.
    TestSupport::drainMessageLoop();
    EXPECT_FALSE (display->isFollowing());

    // The picture is taken while paused, before more rows arrive, so the marker scan below sees
    // the paused state.
    const auto pausedImage = display->createComponentSnapshot (display->getLocalBounds());
    append (numberedLines (100, 50));
    display->loadLogContent();
    EXPECT_EQ (display->getRows().size(), 150) << "rows still arrive";
    EXPECT_EQ (bar.getCurrentRangeStart(), 0.0) << "the view does not move";
    EXPECT_FALSE (lastRowIsOnScreen());

    // The marker is drawn over the list's bottom: there the paused picture differs from the list alone.
    TestSupport::writeSnapshot (pausedImage, "log-following-paused");
    bool markerDrawn = false;
    const auto background = store.getSettings ("MAIN").logBackgroundColor;
    // One row of pixels near the bottom is scanned; any pixel that differs from the window's log
    // background counts as the marker.
    for (int x = 20; x < 380 && ! markerDrawn; ++x)
        markerDrawn = pausedImage.getPixelAt (x, display->getHeight() - 14).getARGB() != background.getARGB();
    EXPECT_TRUE (markerDrawn);

    // Back at the bottom, following resumes with the next rows.
    bar.setCurrentRangeStart (bar.getMaximumRangeLimit());
    TestSupport::drainMessageLoop();
    EXPECT_TRUE (display->isFollowing());
    append (numberedLines (150, 5));
    display->loadLogContent();
    EXPECT_TRUE (lastRowIsOnScreen());

    // End does the same: it selects the last row and scrolls to it.
    bar.setCurrentRangeStart (0.0);
    TestSupport::drainMessageLoop();
    ASSERT_FALSE (display->isFollowing());
    // The End key goes to the list itself; the loop is drained again before following is checked.
    display->getListBox().keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    TestSupport::drainMessageLoop();
    EXPECT_TRUE (display->isFollowing());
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
    // The file holds 40,000 lines, one line of 3 << 20 (3,145,728) x characters, then 20,000
    // lines, so the tail read must reach back across the long line.
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 10000);
    EXPECT_EQ (display->getRows()[0], "line 50000");
    EXPECT_EQ (display->getRows()[9999], "line 59999");

    // After a tail read, the next poll takes only what follows the old end.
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

    // Clearing empties the rows and makes the next load start again at the file's beginning.
    display->clearLogDisplay();
    EXPECT_EQ (display->getRows().size(), 0);
    display->loadLogContent();
    EXPECT_EQ (display->getRows().size(), 10) << "the next poll reads the file again from its start";

    // A file shorter than what was read before is read again from its start.
    ASSERT_TRUE (file.replaceWithText (numberedLines (100, 2)));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 2);
    EXPECT_EQ (display->getRows()[0], "line 100");

    // A deleted file leaves no rows, and a file made anew afterwards is read from its start.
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
    // The text after the last newline is not yet a row: only "first" is shown.
    ASSERT_TRUE (file.replaceWithText ("first\nsec"));
    display->loadLogContent();
    ASSERT_EQ (display->getRows().size(), 1);

    // The held-back "sec" joins the appended "ond half" to make one row, and "third" waits in
    // turn.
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
    // The logger writes its banner first, so five messages make six rows.
    for (int i = 0; i < 5; ++i)
        logger->logMessage (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 0.0);

    // Starts the display's own timed poll; the message loop below lets it run for up to 4000.
    display->startLoadingLog (20);
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return display->getRows().size() == 6;
    },
    4000));
    EXPECT_TRUE (display->getRows()[0].startsWith ("=== Corvane Log Started: "));
    // Notes 60 to 64 are written, so the last row is note 64, named E4.
    EXPECT_TRUE (display->getRows()[5].endsWith ("Note On: 64 (E4) Vel=100 Ch=1 (Channel: 1)"));
    display->stopLoadingLog();
}

TEST_F (LogModeTest, ReadsWhatTheLoggerWroteWhenToldNotAtItsPoll)
{
    // The latency figures are global, so they are reset and enabled here and reset again at the
    // end for the other tests.
    ViewLatency::resetFigures();
    ViewLatency::setEnabled (true);

    // A poll that would not come within the test: only the logger's word brings the rows.
    display->startLoadingLog (600000);
    logger->onLinesWritten = [this]
    {
        display->logFileGrew();
    };

    auto event = MidiEvent::make (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    // Backdating each event by 20,000 microseconds makes every measured latency at least 20 ms.
    event.steadyMicros -= 20000; // arrived 20 ms ago
    for (int i = 0; i < 3; ++i)
        logger->logMessage (event);

    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return display->getRows().size() == 4;
    },
    4000));

    // The three rows are timed at the paint that shows them; the banner was no event.
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::log).count, 0u);
    // Taking a snapshot paints the display, which times the three event rows but not the banner.
    display->createComponentSnapshot (display->getLocalBounds());
    const auto figures = ViewLatency::figuresOf (ViewLatency::View::log);
    EXPECT_EQ (figures.count, 3u);
    EXPECT_GE (figures.p50, 20.0);

    display->stopLoadingLog();
    ViewLatency::setEnabled (false);
    ViewLatency::resetFigures();
}

TEST_F (LogModeTest, SysExRowsShowTheirBytesCutAtTheRowAndWholeInTheTooltip)
{
    // The dump is F0 43 00, then 600 bytes counting 0 to 127 over and over, then F7: 604 bytes in
    // all.
    std::vector<juce::uint8> dump { 0xF0, 0x43, 0x00 };
    for (int i = 0; i < 600; ++i)
        dump.push_back (static_cast<juce::uint8> (i & 0x7F));
    dump.push_back (0xF7);
    const juce::uint8 shortOne[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };

    // Rows follow the banner: row 1 is the short SysEx, row 2 the note and row 3 the long dump.
    logger->logMessage (juce::MidiMessage (shortOne, 6), 0.0);
    logger->logMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    logger->logMessage (juce::MidiMessage (dump.data(), static_cast<int> (dump.size())), 0.0);

    display->startLoadingLog (20);
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return display->getRows().size() == 4;
    },
    4000));
    display->stopLoadingLog();

    EXPECT_TRUE (display->getRows()[1].contains ("SysEx Message: Size=6 bytes")) << "the log line itself is as it was";
    EXPECT_EQ (display->getTooltipForRow (1), "F0 7E 7F 06 01 F7");
    EXPECT_EQ (display->getTooltipForRow (2), "") << "a note has no bytes to show";
    EXPECT_TRUE (display->getTooltipForRow (3).startsWith ("F0 43 00 00 01 02"));
    // Byte 598 is 598 & 0x7F = 0x56 and byte 599 is 0x57, so the whole dump ends "56 57 F7".
    EXPECT_TRUE (display->getTooltipForRow (3).endsWith ("56 57 F7")) << "the tooltip has the whole message";

    // On the row, the bytes fill the Data column and are cut at its edge.
    juce::Image row (juce::Image::ARGB, 400, 20, true);
    {
        juce::Graphics g (row);
        // Row 3 is painted into a transparent image, so any pixel with alpha above zero is ink.
        display->paintListBoxItem (3, g, 400, 20, false);
    }
    auto& header = display->getColumns().getHeader();
    // The Data column's right edge is found through the header by the column's id, so reordered
    // columns still give the right spot.
    const auto dataEnd = header.getColumnPosition (header.getIndexOfColumnId (LogColumns::dataColumn, true)).getRight();
    bool inkAtTheEnd = false;
    // A 17-pixel-wide strip just inside the column's right edge must hold some ink.
    for (int y = 0; y < 20; ++y)
        for (int x = dataEnd - 20; x < dataEnd - 3; ++x)
            inkAtTheEnd |= row.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (inkAtTheEnd) << "the long row reaches the column's edge (with its ellipsis)";

    // The auxiliary role keeps its own.
    display->setIsAuxiliaryWindow (true);
    display->addRoutedDevice ("Keys");
    display->addMessage (juce::MidiMessage (shortOne, 6), "Keys");
    EXPECT_EQ (display->getTooltipForRow (0), "F0 7E 7F 06 01 F7");
}

TEST (RecentSysEx, KeepsTheNewestWithinItsBounds)
{
    RecentSysEx recent;
    const juce::uint8 bytes[] = { 0xF0, 0x01, 0xF7 };
    // Ten more messages than the store holds, each with its own line text as the key.
    for (size_t i = 0; i < RecentSysEx::maxMessages + 10; ++i)
        recent.add ("line " + juce::String (static_cast<int> (i)), bytes, sizeof (bytes));

    EXPECT_EQ (recent.find ("line 0"), nullptr) << "made room";
    ASSERT_NE (recent.find ("line 265"), nullptr);
    // Asked for at most two bytes, toHex shows those and then the full length.
    EXPECT_EQ (RecentSysEx::toHex (*recent.find ("line 265"), 2), "F0 01 ... (3 bytes)");

    // One huge dump pushes out the others but is itself kept.
    std::vector<juce::uint8> huge (RecentSysEx::maxBytes + 10, 0x01);
    // A single message larger than the byte limit evicts everything else yet stays.
    recent.add ("huge", huge.data(), huge.size());
    EXPECT_NE (recent.find ("huge"), nullptr);
    EXPECT_EQ (recent.find ("line 265"), nullptr);
}

TEST_F (LogModeTest, TheAuxiliaryRoleBuildsRowsForRoutedDevicesOnly)
{
    // The main role ignores addMessage; its rows come only from the file.
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    EXPECT_EQ (display->getRows().size(), 0) << "main role";

    display->setIsAuxiliaryWindow (true);
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    EXPECT_EQ (display->getRows().size(), 0) << "not routed";

    display->addRoutedDevice ("Keys");
    EXPECT_TRUE (display->isDeviceRouted ("Keys"));
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    ASSERT_EQ (display->getRows().size(), 1);

    // An auxiliary row is a clock time with milliseconds, the device name, the channel and the
    // message.
    const std::regex row (R"(\d\d:\d\d:\d\d\.\d{3} - Keys: \(Ch 1\) Note On: 60 Vel: 100)");
    EXPECT_TRUE (std::regex_match (display->getRows()[0].toStdString(), row)) << display->getRows()[0];

    // A thousand controller messages fill the 1,000-row limit and push the note out; the first
    // kept is the one with value 0.
    for (int i = 0; i < 1000; ++i)
        display->addMessage (juce::MidiMessage::controllerEvent (2, 7, i % 128), "Keys");
    ASSERT_EQ (display->getRows().size(), 1000);
    EXPECT_TRUE (display->getRows()[0].endsWith ("(Ch 2) CC: 7 Val: 0"));

    // Once the device is unrouted its messages are dropped and the row count stays at 1,000.
    display->removeRoutedDevice ("Keys");
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    EXPECT_EQ (display->getRows().size(), 1000);
    // The role is set back so teardown sees the main role.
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
    // With "ALL" as the current device the display looks through this list for its appearance.
    display->setDeviceList (&devices);

    // "First" keeps the default settings while "Second" gets orange text, so orange is what "ALL"
    // takes.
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
    // A 20-point font gives rows 24 pixels high.
    EXPECT_EQ (display->getListBox().getRowHeight(), 24);
    // The list is a local object, so the display is detached from it before it goes out of scope.
    display->setDeviceList (nullptr);
}

TEST_F (LogModeTest, SettingTheSameDeviceAgainDoesNotReadTheSettings)
{
    DisplaySettings keys;
    keys.logTextColor = juce::Colours::red;
    store.setSettings (keys, "Keys");
    display->setCurrentDevice ("Keys");
    // Choosing a device reads its settings at once.
    ASSERT_EQ (display->getTextColor(), juce::Colours::red);

    keys.logTextColor = juce::Colours::blue;
    store.setSettings (keys, "Keys"); // the broadcast is not delivered: no loop runs here
    // The same device name again does not reread, so the stored blue is not yet seen.
    display->setCurrentDevice ("Keys");
    EXPECT_EQ (display->getTextColor(), juce::Colours::red);

    // The store's change broadcast is delivered when the loop runs, and that brings the new
    // colour.
    TestSupport::drainMessageLoop();
    EXPECT_EQ (display->getTextColor(), juce::Colours::blue) << "the store's broadcast re-reads";
}

TEST_F (LogModeTest, PaintsTheWindowsLogBackground)
{
    // The second colour is the window's log background; the sampled point lies in the list area of
    // the 400 by 200 display.
    store.setBackgroundColors ("MAIN", juce::Colours::black, juce::Colour (0xff112233));
    TestSupport::drainMessageLoop();
    const auto image = display->createComponentSnapshot (display->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (200, 150).getARGB(), 0xff112233u);
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
// The logger opens its file in the working directory, which the fixture makes a temporary folder.
class LogLineKinds : public TestSupport::TempHomeTest
{
};

// Each message is formatted as the logger writes it, then classified from its text, with and
// without a time stamp, and from the message itself; all three must agree.
TEST_F (LogLineKinds, EachLineTheLogWritesHasItsKind)
{
    using Kind = MidiLogger::LineKind;
    const struct
    {
        juce::MidiMessage message;
        Kind kind;
    } cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), Kind::notes },
        { juce::MidiMessage::noteOff (2, 61), Kind::notes },
        { juce::MidiMessage::controllerEvent (1, 7, 99), Kind::controllers },
        { juce::MidiMessage::pitchWheel (1, 9000), Kind::pitchBend },
        { juce::MidiMessage::aftertouchChange (1, 60, 5), Kind::pressure },
        { juce::MidiMessage::channelPressureChange (1, 5), Kind::pressure },
        { juce::MidiMessage::programChange (1, 5), Kind::program },
        { juce::MidiMessage::midiStart(), Kind::realtime },
        { juce::MidiMessage::midiStop(), Kind::realtime },
        { juce::MidiMessage::midiContinue(), Kind::realtime },
        { juce::MidiMessage (0xFE), Kind::realtime },
        { juce::MidiMessage (0xFF), Kind::realtime },
        { juce::MidiMessage::createSysExMessage ("\x01\x02", 2), Kind::sysEx },
        { juce::MidiMessage::songPositionPointer (4), Kind::other },
    };

    MidiLogger logger ("kinds.log");
    for (const auto& c : cases)
    {
        // The time stamp plus its space is 24 characters (10 + 1 + 12 + 1), so substring (24)
        // strips it exactly.
        const auto line = "2026-12-13 04:40:00.123 " + logger.formatLine (c.message, 0.0);
        SCOPED_TRACE (line);
        EXPECT_EQ (MidiLogger::classifyLine (line), c.kind);
        EXPECT_EQ (MidiLogger::classifyLine (line.substring (24)), c.kind) << "without its time stamp";
        EXPECT_EQ (MidiLogger::kindOf (c.message), c.kind);
    }

    // Clock lines appear once the tempo is known.
    for (int i = 0; i < 30; ++i)
        logger.formatLine (juce::MidiMessage::midiClock(), i * 0.02);
    EXPECT_EQ (MidiLogger::classifyLine (logger.formatLine (juce::MidiMessage::midiClock(), 0.6)), MidiLogger::LineKind::clock);
    // The log banner belongs to no message kind.
    EXPECT_EQ (MidiLogger::classifyLine (MidiLogger::makeBanner (juce::Time::getCurrentTime())), MidiLogger::LineKind::other);
}

TEST_F (LogModeTest, FiltersHideKindsKeepOrderAndBringLinesBack)
{
    const juce::String lines[] = { "2026-12-13 04:40:00.001 Note On: 60 (C4) Vel=100 Ch=1 (Channel: 1)",
        "2026-12-13 04:40:00.002 MIDI Clock - BPM: 120.0 (Channel: 0)",
        "2026-12-13 04:40:00.003 CC 7 Value: 1 Ch=1 (Volume) (Channel: 1)",
        "2026-12-13 04:40:00.004 MIDI Clock - BPM: 120.0 (Channel: 0)",
        "2026-12-13 04:40:00.005 Active Sensing Message (Channel: 0)",
        "2026-12-13 04:40:00.006 Note Off: 60 Velocity: 0 (Channel: 1)" };
    juce::String text;
    for (const auto& line : lines)
        text << line << "\n";
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    display->loadLogContent();

    auto& bar = display->getFilterBar();
    bar.setState ("hide=Clock,Realtime;fold=0");
    EXPECT_EQ (display->getShownRows(), (juce::StringArray { lines[0], lines[2], lines[5] }));
    EXPECT_EQ (display->getHiddenCount(), 3);
    EXPECT_EQ (display->getRows().size(), 6) << "filtering hides rows, it keeps every line";

    // One new clock line and one program change: the hidden count goes from 3 to 4 and the program
    // change becomes the fourth shown row.
    append ("2026-12-13 04:40:00.007 MIDI Clock - BPM: 120.0 (Channel: 0)\n2026-12-13 04:40:00.008 Program Change: 3 (Channel: 1)\n");
    display->loadLogContent();
    EXPECT_EQ (display->getHiddenCount(), 4) << "new lines are filtered as they come";
    EXPECT_EQ (display->getShownRows()[3], "2026-12-13 04:40:00.008 Program Change: 3 (Channel: 1)");

    // Showing every kind again brings back all eight lines in their order.
    bar.setState ("hide=;fold=0");
    EXPECT_EQ (display->getShownRows().size(), 8);
    EXPECT_EQ (display->getHiddenCount(), 0);
}

TEST_F (LogModeTest, FoldingJoinsRunsOfTheSameTextAndADifferentRowEndsTheRun)
{
    juce::String text;
    for (int i = 0; i < 24; ++i)
        text << "2026-12-13 04:40:00." << juce::String (100 + i) << " MIDI Clock - BPM: 120.0 (Channel: 0)\n";
    text << "2026-12-13 04:40:01.000 Note On: 60 (C4) Vel=100 Ch=1 (Channel: 1)\n";
    text << "2026-12-13 04:40:01.100 MIDI Clock - BPM: 120.0 (Channel: 0)\n";
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    display->loadLogContent();

    display->getFilterBar().setState ("hide=;fold=1");
    const auto shown = display->getShownRows();
    ASSERT_EQ (shown.size(), 3);
    // The folded row takes the newest stamp, .123, and the count of 24 after the multiplication
    // sign.
    EXPECT_EQ (shown[0], "2026-12-13 04:40:00.123 MIDI Clock - BPM: 120.0 (Channel: 0)" + juce::String::fromUTF8 ("  \xc3\x97") + "24")
    << "the latest time and the count";
    EXPECT_TRUE (shown[1].contains ("Note On"));
    // The clock after the note starts a new run, so it carries no count.
    EXPECT_FALSE (shown[2].contains (juce::String::fromUTF8 ("\xc3\x97")));

    // The run's oldest lines fall out of the kept lines: the count follows.
    display->setMaxLines (1000);
    // 26 lines plus 984 make 1,010 against a cap of 1,000; the ten oldest, all from the run, drop
    // out and the run shows 14.
    append (numberedLines (0, 984));
    display->loadLogContent();
    EXPECT_TRUE (display->getShownRows()[0].endsWith (juce::String::fromUTF8 ("\xc3\x97") + "14")) << display->getShownRows()[0];
}

struct FoldCase
{
    juce::MidiMessage first, second;
    std::vector<int> counts; // one per shown row
};

// The count a shown row carries ("  ×24"), or 1 when it carries none.
std::vector<int> foldCounts (const LogModeVisualDisplay& view)
{
    // The marker is two spaces and U+00D7, the multiplication sign, as the folded rows show it.
    const auto mark = juce::String::fromUTF8 ("  \xc3\x97");
    std::vector<int> counts;
    for (const auto& row : view.getShownRows())
        counts.push_back (row.contains (mark) ? row.fromLastOccurrenceOf (mark, false, false).getIntValue() : 1);
    return counts;
}

TEST_F (LogModeTest, FoldingJoinsOnlyLinesWhoseValuesMatch)
{
    using M = juce::MidiMessage;
    // Runs differing in any value (value, note, velocity, bend, program, controller number,
    // channel) stay two rows; only identical messages fold into one.
    const FoldCase cases[] = {
        { M::controllerEvent (1, 7, 1), M::controllerEvent (1, 7, 2), { 1, 1 } },
        { M::noteOn (1, 60, (juce::uint8) 100), M::noteOn (1, 64, (juce::uint8) 100), { 1, 1 } },
        { M::noteOn (1, 60, (juce::uint8) 100), M::noteOn (1, 60, (juce::uint8) 90), { 1, 1 } },
        { M::pitchWheel (1, 8000), M::pitchWheel (1, 9000), { 1, 1 } },
        { M::programChange (1, 3), M::programChange (1, 4), { 1, 1 } },
        { M::controllerEvent (1, 7, 1), M::controllerEvent (1, 8, 1), { 1, 1 } },
        { M::controllerEvent (1, 7, 1), M::controllerEvent (2, 7, 1), { 1, 1 } },
        { M::controllerEvent (1, 7, 1), M::controllerEvent (1, 7, 1), { 2 } },
        { M::noteOn (1, 60, (juce::uint8) 100), M::noteOn (1, 60, (juce::uint8) 100), { 2 } },
    };

    // Both the main list and an auxiliary list fold, so each case checks both ways rows are made.
    display->getFilterBar().setState ("hide=;fold=1");
    LogModeVisualDisplay auxiliary (store, *logger);
    auxiliary.setIsAuxiliaryWindow (true);
    auxiliary.addRoutedDevice ("Keys");
    auxiliary.getFilterBar().setState ("hide=;fold=1");

    for (const auto& c : cases)
    {
        const auto first = logger->formatLine (c.first, 0.0);
        const auto second = logger->formatLine (c.second, 0.0);
        SCOPED_TRACE (first + " then " + second);

        // The main list reads the lines as the logger writes them, each with its own time.
        ASSERT_TRUE (file.replaceWithText ("2026-12-13 04:40:00.001 " + first + "\n2026-12-13 04:40:00.002 " + second + "\n", false, false, "\n"));
        // Clearing first makes each case start with no rows from the one before.
        display->clearLogDisplay();
        display->loadLogContent();
        EXPECT_EQ (foldCounts (*display), c.counts) << "main list";

        // The auxiliary list has its own way to drop its rows between cases.
        auxiliary.clearShownRows();
        auxiliary.addMessage (c.first, "Keys");
        auxiliary.addMessage (c.second, "Keys");
        EXPECT_EQ (foldCounts (auxiliary), c.counts) << "auxiliary list";
    }
}

TEST_F (LogModeTest, HiddenLinesThatFallOutOfTheKeptLinesAreNoLongerCounted)
{
    // Clocks are hidden before any line is read, so the 500 clock lines are counted as they
    // arrive.
    display->getFilterBar().setState ("hide=Clock;fold=0");
    juce::MemoryOutputStream clocks;
    for (int i = 0; i < 500; ++i)
        clocks << "2026-12-13 04:40:00.000 MIDI Clock - BPM: 120.0 (Channel: 0)\n";
    ASSERT_TRUE (file.replaceWithText (clocks.toString(), false, false, "\n"));
    display->loadLogContent();
    ASSERT_EQ (display->getFilterBar().getHiddenText(), juce::String ("500 hidden"));

    // Lines enough to push out all but 200 of the clock lines, then the rest.
    append (numberedLines (0, display->getMaxLines() - 200));
    display->loadLogContent();
    EXPECT_EQ (display->getHiddenCount(), 200);
    EXPECT_EQ (display->getFilterBar().getHiddenText(), juce::String ("200 hidden"));

    // Another 200 lines push out the last clock lines, and the hidden text becomes empty rather
    // than "0 hidden".
    append (numberedLines (display->getMaxLines() - 200, 200));
    display->loadLogContent();
    ASSERT_EQ (display->getRows()[0], "line 0") << "every clock line is gone";
    EXPECT_EQ (display->getHiddenCount(), 0);
    EXPECT_EQ (display->getFilterBar().getHiddenText(), juce::String()) << "nothing hidden";
    // With nothing hidden every kept line is shown.
    EXPECT_EQ (display->getShownRows().size(), display->getMaxLines());

    // The auxiliary list keeps its last 1,000 messages.
    LogModeVisualDisplay auxiliary (store, *logger);
    auxiliary.setIsAuxiliaryWindow (true);
    auxiliary.addRoutedDevice ("Keys");
    auxiliary.getFilterBar().setState ("hide=Clock;fold=0");
    for (int i = 0; i < 500; ++i)
        auxiliary.addMessage (juce::MidiMessage::midiClock(), "Keys");
    ASSERT_EQ (auxiliary.getFilterBar().getHiddenText(), juce::String ("500 hidden"));

    // 500 clocks plus 800 controllers exceed the 1,000-message limit by 300, leaving 200 clocks.
    for (int i = 0; i < 800; ++i)
        auxiliary.addMessage (juce::MidiMessage::controllerEvent (1, 7, i % 128), "Keys");
    EXPECT_EQ (auxiliary.getFilterBar().getHiddenText(), juce::String ("200 hidden"));

    // Two hundred more controllers push the last clocks out.
    for (int i = 0; i < 200; ++i)
        auxiliary.addMessage (juce::MidiMessage::controllerEvent (1, 7, i % 128), "Keys");
    ASSERT_TRUE (auxiliary.getRows()[0].contains ("CC: 7")) << "every clock message is gone";
    EXPECT_EQ (auxiliary.getHiddenCount(), 0);
    EXPECT_EQ (auxiliary.getFilterBar().getHiddenText(), juce::String()) << "nothing hidden";
}

TEST (LogFilterBarState, TheChoiceRoundTripsAndIgnoresUnknownNames)
{
    // A new bar hides nothing.
    LogFilterBar bar;
    EXPECT_TRUE (bar.showsEverything());
    int changes = 0;
    bar.onChange = [&]
    {
        ++changes;
    };

    // Unknown names are dropped, and one setState call fires onChange once.
    bar.setState ("hide=Clock,Realtime,Nonsense;fold=1");
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (bar.isShown (MidiLogger::LineKind::clock));
    EXPECT_FALSE (bar.isShown (MidiLogger::LineKind::realtime));
    EXPECT_TRUE (bar.isShown (MidiLogger::LineKind::notes));
    EXPECT_TRUE (bar.isFolding());
    // The state string the bar gives back holds only the names it knows.
    EXPECT_EQ (bar.getState(), "hide=Clock,Realtime;fold=1");

    LogFilterBar other;
    // A second bar given this string reports the same state, so the string is enough to restore
    // the choice.
    other.setState (bar.getState());
    EXPECT_EQ (other.getState(), bar.getState());
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
TEST (LogFilterBarState, AFreshBarIsTheDefaultState)
{
    // A bar made without a state reports the published default.
    EXPECT_EQ (LogFilterBar().getState(), LogFilterBar::defaultState);
}
TEST_F (LogModeTest, TheMainListFollowsTheLogAcrossARotationAndKeepsItsRows)
{
    // A logger of its own with the smallest limit: about 1,100 lines a file.
    display.reset();
    // The rotation limit is set to minMaxBytes, so a new file starts after about 1,100 lines.
    logger = std::make_unique<MidiLogger> ("rotating.log", MidiLogger::Rotation { MidiLogger::Rotation::minMaxBytes, 3 });
    display = std::make_unique<LogModeVisualDisplay> (store, *logger);
    display->setSize (400, 200);
    display->setWindowName ("MAIN");
    display->setCurrentDevice ("ALL");

    // Writes pitch bends numbered from `from`, then closes the logger.
    const auto log = [this] (int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            logger->logMessage (MidiEvent::make (juce::MidiMessage::pitchWheel (1, i), "Keys"));
        logger->close();
    };

    // Lines of the first file read, then more lines that fill it and start the next one:
    // the rest of the first file and the start of the new one follow the rows already shown.
    for (int i = 0; i < 500; ++i)
        logger->logMessage (MidiEvent::make (juce::MidiMessage::pitchWheel (1, i), "Keys"));
    // The first 500 lines must be on disk before reading, so the buffer is flushed until nothing
    // waits to be written.
    ASSERT_TRUE (logger->flushBuffer());
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([this]
    {
        return logger->getNumPendingLines() == 0 && logger->flushBuffer();
    }));
    display->loadLogContent();
    const auto before = display->getRows().size();
    ASSERT_EQ (before, 501) << "the banner and 500 lines";

    // 1,500 more lines fill the first file and start another, which the rotation sequence shows as
    // 2.
    log (500, 1500);
    ASSERT_EQ (logger->getRotationSequence(), 2u);
    display->loadLogContent();

    // Every line once, in order, across the switch; the new file's banner marks it.
    const auto& rows = display->getRows();
    juce::StringArray lines;
    // Each file starts with its own banner; leaving banners out must leave the 2,000 lines once
    // each, in order.
    for (const auto& row : rows)
        if (! row.startsWith ("=== Corvane Log Started: "))
            lines.add (row);
    ASSERT_EQ (lines.size(), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE (lines[i].endsWith (" Pitch Bend: " + juce::String (i - 8192) + " Ch=1 (Channel: 1)")) << i << lines[i];

    // A row of the new file still finds the event it was made of.
    const auto last = display->getShownRows().size() - 1;
    // The newest row, from the new file, still leads back to the event it came from.
    const auto* event = display->getRowEvent (last);
    ASSERT_NE (event, nullptr);
    // The wheel value is split into a low and a high 7-bit byte, so data1 + data2 × 128 rebuilds
    // 1999.
    EXPECT_EQ (event->data1() + event->data2() * 128, 1999);
}
} // namespace
} // namespace Corvane
