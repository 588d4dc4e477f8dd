/*
 * Tests how LogModeVisualDisplay turns lines written by MidiLogger into rows with Time, Device,
 * Message, Channel and Data cells. Events decoded by MidiUnderstanding become one row with their
 * parts folded under it. Filters, line limits and long SysEx messages are covered too, and so are
 * LogColumns' saved state and ShownRows' CSV and text export. logAndRead is the path most tests
 * take: log the events, flush, turn the message loop until the writer has nothing pending, then
 * reload the display from the file. Events first pass through understood, so decoded meanings
 * reach the logger the way the running program would hand them over.
 */
#include "TestHelpers.h"

#include <midi/MidiUnderstanding.h>
#include <windows/LogModeVisualDisplay.h>
#include <windows/ShownRows.h>

namespace Corvane
{
namespace
{
// A short name for the helper that builds a MidiEvent from raw bytes and a device name.
constexpr auto event = &TestSupport::makeEvent;

class LogColumnsTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("traffic.log");
        display = std::make_unique<LogModeVisualDisplay> (store, *logger);
        display->setSize (900, 300);
    }

    void TearDown() override
    {
        display.reset();
        logger.reset();
        TempHomeTest::TearDown();
    }

    /** Logs the events, lets the writer put them down and the list read them. */
    void logAndRead (const std::vector<MidiEvent>& events)
    {
        for (const auto& e : events)
            logger->logMessage (e);
        // A flush is retried inside the loop because lines still pending when the first flush ran
        // would otherwise be missing from the file.
        ASSERT_TRUE (logger->flushBuffer());
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([this]
        {
            return logger->getNumPendingLines() == 0 && logger->flushBuffer();
        }));
        display->loadLogContent();
    }

    /** The events as the running program hands them on: numbered and decoded. */
    std::vector<MidiEvent> understood (std::vector<MidiEvent> events)
    {
        // understand works on each event in place, so the returned copies carry their meaning. A
        // part only completes a meaning when the earlier parts of the same device came before it.
        for (auto& e : events)
            understanding.understand (e);
        return events;
    }

    std::vector<juce::String> shownMessages() const
    {
        std::vector<juce::String> messages;
        for (const auto& row : display->getShownRowsCells())
            messages.push_back (row.device + ": " + row.message);
        return messages;
    }

    MidiUnderstanding understanding;
    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<LogModeVisualDisplay> display;
};

TEST_F (LogColumnsTest, LinesOfThisRunSayWhoSpokeOnChannelWithWhichBytes)
{
    auto decoded = event ({ 0xB1, 0x06, 0x40 }, "Synth, \"B\"");
    // Built by hand, so the Channel and Data cells come from this meaning (channel 2, three parts)
    // and not from the single CC it is attached to.
    decoded.meaning = std::make_shared<MidiEvent::Meaning> (MidiEvent::Meaning { "NRPN 1/35 = 8192", 2, { "B1 63 01", "B1 62 23", "B1 06 40" }, false });
    logAndRead ({ event ({ 0x90, 60, 100 }, "Keys"), event ({ 0xF8 }, "Clock Box"), event ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, "Keys"), decoded });

    struct Expected
    {
        const char *device, *message, *channel, *data;
    };
    // Row 0 is the log's start banner, which has text only and no time.
    const Expected expected[] = {
        { "", "=== Corvane Log Started", "", "" }, // the banner: text only
        { "Keys", "Note On: 60 (C4) Vel=100 Ch=1", "1", "90 3C 64" },
        { "Clock Box", "MIDI Clock - Calculating...", "", "F8" },
        { "Keys", "SysEx Message: Size=6 bytes", "", "F0 7E 7F 06 01 F7" },
        { "Synth, \"B\"", "NRPN 1/35 = 8192", "2", "B1 63 01 | B1 62 23 | B1 06 40" },
    };

    ASSERT_EQ (display->getNumRows(), static_cast<int> (std::size (expected)));
    for (int row = 0; row < display->getNumRows(); ++row)
    {
        const auto cells = display->getShownRowCells (row);
        const auto& e = expected[row];
        SCOPED_TRACE (cells.message);
        EXPECT_EQ (cells.device, e.device);
        EXPECT_TRUE (cells.message.startsWith (e.message));
        EXPECT_FALSE (cells.message.contains ("(Channel:")) << "the Channel column says it";
        EXPECT_EQ (cells.channel, e.channel);
        EXPECT_EQ (cells.data, e.data);
        EXPECT_EQ (cells.time.isEmpty(), row == 0);
    }

    // A decoded row shows, in its tooltip, the messages it was made of.
    EXPECT_TRUE (display->getTooltipForRow (4).contains ("B1 63 01\nB1 62 23\nB1 06 40"));
}

// Keys sends an NRPN while Pads plays and sends a 14-bit volume; both are decoded rows, their
// parts folded under them.
std::vector<MidiEvent> twoDevicesMeaningSomething()
{
    // Worked: Keys sends CC 99=1 and 98=35, then 6=64 and 38=0, giving NRPN 1/35 = 64*128+0 =
    // 8192. Pads sends CC 7=100 and 39=5, giving 100*128+5 = 12805, and notes are interleaved with
    // both.
    return { event ({ 0xB0, 99, 1 }, "Keys"), event ({ 0x91, 60, 100 }, "Pads"), event ({ 0xB0, 98, 35 }, "Keys"),
        event ({ 0xB0, 6, 64 }, "Keys"), event ({ 0xB1, 7, 100 }, "Pads"), event ({ 0xB0, 38, 0 }, "Keys"),
        event ({ 0xB1, 39, 5 }, "Pads"), event ({ 0x90, 62, 90 }, "Keys") };
}

const std::vector<juce::String> twoDevicesRows { ": === Corvane Log Started", "Pads: Note On: 60 (C4) Vel=100 Ch=2",
    "Keys: NRPN 1/35 = 8192", "Pads: CC 7/39 Volume = 12805 (14-bit)", "Keys: Note On: 62 (D4) Vel=90 Ch=1" };

TEST_F (LogColumnsTest, ThePartsOfAMeaningFoldUnderItsRowAndTheLogKeepsEveryLine)
{
    logAndRead (understood (twoDevicesMeaningSomething()));

    // The file has every message in its own words; the list one row per meaning.
    EXPECT_EQ (display->getRows().size(), 9);
    auto messages = shownMessages();
    for (auto& m : messages)
        m = m.upToFirstOccurrenceOf (" (Channel", false, false).upToFirstOccurrenceOf (" (Corvane", false, false);
    ASSERT_EQ (messages.size(), twoDevicesRows.size());
    // Starts at 1: the banner's text runs on past what twoDevicesRows holds.
    for (size_t i = 1; i < messages.size(); ++i)
        EXPECT_EQ (messages[i], twoDevicesRows[i]);

    // The decoded rows carry every message they were made of: in Data, and one a line in the tooltip.
    EXPECT_EQ (display->getShownRowCells (2).data, "B0 63 01 | B0 62 23 | B0 06 40 | B0 26 00");
    EXPECT_EQ (display->getShownRowCells (3).data, "B1 07 64 | B1 27 05");
    EXPECT_EQ (display->getTooltipForRow (2), "NRPN 1/35 = 8192\nB0 63 01\nB0 62 23\nB0 06 40\nB0 26 00");

    // Filters and folding remake the rows from the lines: the parts stay folded.
    display->getFilterBar().setState ("hide=Notes;fold=1");
    // Notes hidden and parts folded leave the banner and the two decoded rows.
    EXPECT_EQ (shownMessages().size(), 3u);
    display->getFilterBar().setState ("hide=;fold=0");
    EXPECT_EQ (shownMessages().size(), twoDevicesRows.size());
}

TEST_F (LogColumnsTest, APartHiddenByTheFiltersIsNoLongerCountedAsHidden)
{
    // Pads' MSB is hidden; Keys' note is shown between it and the LSB that completes it.
    display->getFilterBar().setState ("hide=Controllers;fold=0");
    // Pads' CC 7 is hidden by the Controllers filter; its CC 39 completes the volume after Keys'
    // note.
    logAndRead (understood ({ event ({ 0xB1, 7, 100 }, "Pads"), event ({ 0x90, 60, 100 }, "Keys"), event ({ 0xB1, 39, 5 }, "Pads") }));

    // As many as the rows made again from the same lines count.
    EXPECT_EQ (display->getHiddenCount(), 1) << "the decoded line only";
    display->getFilterBar().setState ("hide=Controllers;fold=1");
    EXPECT_EQ (display->getHiddenCount(), 1);
    // With folding on, the banner and Keys' note remain.
    EXPECT_EQ (display->getNumRows(), 2);
}

TEST_F (LogColumnsTest, ADisplayWindowsRowsFoldThePartsOfItsDevicesMeanings)
{
    // As a display window it takes events through addMessage instead of reading the log file.
    display->setIsAuxiliaryWindow (true);
    display->addRoutedDevice ("Keys");
    display->addRoutedDevice ("Pads");
    for (const auto& e : understood (twoDevicesMeaningSomething()))
        display->addMessage (e);

    const auto rows = display->getShownRows();
    // Four meanings: Pads' note, Keys' NRPN, Pads' volume and Keys' second note.
    ASSERT_EQ (rows.size(), 4) << rows.joinIntoString ("\n");
    EXPECT_TRUE (rows[1].endsWith ("Keys: (Ch 1) NRPN 1/35 = 8192")) << rows[1];
    EXPECT_TRUE (rows[2].endsWith ("Pads: (Ch 2) CC 7/39 Volume = 12805 (14-bit)")) << rows[2];
    EXPECT_EQ (display->getTooltipForRow (2), "CC 7/39 Volume = 12805 (14-bit)\nB1 07 64\nB1 27 05");
    display->setIsAuxiliaryWindow (false);
    display->stopLoadingLog();
}

TEST_F (LogColumnsTest, TheSameMeaningAgainFoldsIntoOneRowAnotherValueDoesNot)
{
    display->getFilterBar().setState ("hide=;fold=1");
    std::vector<MidiEvent> events;
    // Traced: two NRPNs with data 64 both give 64*128 = 8192 and fold into one row with a count of
    // 2. Data 65 gives 65*128 = 8320, a row of its own.
    for (const auto value : { 64, 64, 65 })
        for (const auto& e : { event ({ 0xB0, 99, 1 }, "Keys"), event ({ 0xB0, 98, 35 }, "Keys"), event ({ 0xB0, 6, value }, "Keys"),
             event ({ 0xB0, 38, 0 }, "Keys") })
            events.push_back (e);
    logAndRead (understood (events));

    const auto messages = shownMessages();
    ASSERT_EQ (messages.size(), 3u) << display->getShownRows().joinIntoString ("\n");
    EXPECT_EQ (messages[1], "Keys: NRPN 1/35 = 8192" + juce::String::fromUTF8 ("  \xc3\x97") + "2");
    EXPECT_EQ (messages[2], "Keys: NRPN 1/35 = 8320");
}

TEST_F (LogColumnsTest, FoldingPartsKeepsTheSelectionAboveAndCountsRightWhenLinesFallOut)
{
    logAndRead (understood ({ event ({ 0x90, 60, 100 }, "Keys") }));
    // Row 1 is Keys' note; later, selecting row 3 without clearing adds a second selected row.
    display->getListBox().selectRow (1);
    logAndRead (understood ({ event ({ 0xB0, 99, 1 }, "Keys"), event ({ 0xB0, 98, 35 }, "Keys") }));
    display->getListBox().selectRow (3, false, false);
    ASSERT_EQ (display->getListBox().getNumSelectedRows(), 2);

    // The selected part folds away; the row above it stays selected.
    logAndRead (understood ({ event ({ 0xB0, 6, 64 }, "Keys") }));
    ASSERT_EQ (display->getNumRows(), 3);
    EXPECT_TRUE (display->getListBox().isRowSelected (1));
    EXPECT_EQ (display->getListBox().getNumSelectedRows(), 1);

    // Lines fall out of the kept ones, parts among them: every count follows.
    display->setMaxLines (1000);
    std::vector<MidiEvent> more;
    // Each group of three lines is one RPN 0/0 with data i % 24, so the newest has i = 599 and 599
    // % 24 = 23.
    for (int i = 0; i < 600; ++i)
        for (const auto& e : { event ({ 0xB0, 101, 0 }, "Keys"), event ({ 0xB0, 100, 0 }, "Keys"), event ({ 0xB0, 6, i % 24 }, "Keys") })
            more.push_back (e);
    logAndRead (understood (more));

    EXPECT_EQ (display->getRows().size(), 1000);
    EXPECT_EQ (display->getNumRows(), 334) << "one row per three lines, and the newest third of one";
    EXPECT_TRUE (display->getShownRowCells (display->getNumRows() - 1).message.startsWith ("RPN 0/0 Pitch Bend Sensitivity = 23 semitones"));
    display->getFilterBar().setState ("hide=;fold=0");
    // Turning folding off gives the same count, because every kept part already belongs to a
    // decoded row.
    EXPECT_EQ (display->getNumRows(), 334);
}

TEST_F (LogColumnsTest, ALongSysExKeepsOnlyItsStartWithItsLineAndItsCellSaysItsWholeSize)
{
    // 100000 bytes framed by the SysEx start and end bytes, with the same filler byte between.
    std::vector<juce::uint8> raw (100000, 0x11);
    raw.front() = 0xF0;
    raw.back() = 0xF7;
    logAndRead ({ MidiEvent::make (juce::MidiMessage (raw.data(), static_cast<int> (raw.size())), "Keys") });

    ASSERT_EQ (display->getNumRows(), 2);
    const auto* kept = display->getRowEvent (1);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->size(), MidiLogger::maxDetailBytes) << "50,000 lines of details stay bounded in bytes";

    const auto data = display->getShownRowCells (1).data;
    EXPECT_TRUE (data.startsWith ("F0 11 11 ")) << data;
    // The Data cell shows the kept start, then the whole size in bytes.
    EXPECT_TRUE (data.endsWith ("11 ... (100000 bytes)")) << data.getLastCharacters (40);

    // The whole message is still in the recent SysEx, which the tooltip shows from.
    EXPECT_TRUE (display->getTooltipForRow (1).endsWith (" ... (100000 bytes)"));
    ASSERT_NE (display->getSysExBytes (1), nullptr);
    EXPECT_EQ (display->getSysExBytes (1)->getSize(), raw.size());
}

TEST_F (LogColumnsTest, LinesOfAnEarlierFileShowTheirTextOnly)
{
    // A log of another run put where this logger writes: no event is known for its lines.
    logger->logMessage (event ({ 0x90, 60, 100 }, "Keys"));
    // Replaces the file after logging, so its only line matches no event this logger recorded.
    ASSERT_TRUE (logger->logFile.replaceWithText ("2026-12-01 10:00:00.000 Note On: 60 (C4) Vel=1 Ch=1 (Channel: 1)\n"));
    display->loadLogContent();

    ASSERT_EQ (display->getNumRows(), 1);
    const auto cells = display->getShownRowCells (0);
    EXPECT_EQ (cells.time, "2026-12-01 10:00:00.000");
    EXPECT_EQ (cells.message, "Note On: 60 (C4) Vel=1 Ch=1 (Channel: 1)");
    EXPECT_TRUE (cells.device.isEmpty() && cells.channel.isEmpty() && cells.data.isEmpty());
}

TEST (LogColumns, TheChoiceOfColumnsComesBack)
{
    LogColumns columns;
    // An empty state means every column is visible; the state lists hidden columns by name, comma
    // separated.
    EXPECT_EQ (columns.getState(), "");
    columns.getHeader().setColumnVisible (LogColumns::deviceColumn, false);
    columns.getHeader().setColumnVisible (LogColumns::dataColumn, false);
    EXPECT_EQ (columns.getState(), "Device,Data");

    LogColumns again;
    // An unknown name is ignored, and an empty state shows every column again.
    again.setState ("Device,Data,Nonsense");
    EXPECT_FALSE (again.getHeader().isColumnVisible (LogColumns::deviceColumn));
    EXPECT_FALSE (again.getHeader().isColumnVisible (LogColumns::dataColumn));
    EXPECT_TRUE (again.getHeader().isColumnVisible (LogColumns::messageColumn));
    again.setState ("");
    EXPECT_TRUE (again.getHeader().isColumnVisible (LogColumns::deviceColumn));
}

TEST (ShownRows, CsvQuotesWhatWouldBreakAFieldAndTextKeepsTheCells)
{
    struct CsvCase
    {
        const char* field;
        const char* written;
    };
    // A field is quoted only when it holds a comma, a quote or a line break; a quote inside is
    // doubled.
    const CsvCase cases[] = {
        { "Keys", "Keys" },
        { "Synth, B", "\"Synth, B\"" },
        { "Pads \"Live\"", "\"Pads \"\"Live\"\"\"" },
        { "two\nlines", "\"two\nlines\"" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ShownRows::csvField (c.field), c.written);

    const std::vector<ShownRows::Row> rows { { "12:00:00.000", "Synth, \"B\"", "NRPN 1/35 = 8192", "2", "B1 06 40" }, { "", "", "=== banner ===", "", "" } };
    // CSV has a header row and ends each line with CR LF, empty cells included.
    EXPECT_EQ (ShownRows::toCsv (rows), "Time,Device,Message,Channel,Data\r\n"
                                        "12:00:00.000,\"Synth, \"\"B\"\"\",NRPN 1/35 = 8192,2,B1 06 40\r\n"
                                        ",,=== banner ===,,\r\n");
    // Text joins cells with two spaces, puts "Ch " before the channel and leaves out empty cells,
    // so the banner line is its text alone.
    EXPECT_EQ (ShownRows::toText (rows), "12:00:00.000  Synth, \"B\"  NRPN 1/35 = 8192  Ch 2  B1 06 40\n=== banner ===\n");
}
} // namespace
} // namespace Corvane
