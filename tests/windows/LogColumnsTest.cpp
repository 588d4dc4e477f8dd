#include "TestHelpers.h"

#include <windows/LogModeVisualDisplay.h>
#include <windows/ShownRows.h>

namespace Corvane
{
namespace
{
MidiEvent event (std::initializer_list<int> list, const juce::String& device)
{
    std::vector<juce::uint8> raw;
    for (auto b : list)
        raw.push_back (static_cast<juce::uint8> (b));
    return MidiEvent::make (juce::MidiMessage (raw.data(), static_cast<int> (raw.size())), device);
}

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
        ASSERT_TRUE (logger->flushBuffer());
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([this]
        {
            return logger->getNumPendingLines() == 0 && logger->flushBuffer();
        }));
        display->loadLogContent();
    }

    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<LogModeVisualDisplay> display;
};

TEST_F (LogColumnsTest, LinesOfThisRunSayWhoSpokeOnChannelWithWhichBytes)
{
    auto decoded = event ({ 0xB1, 0x06, 0x40 }, "Synth, \"B\"");
    decoded.meaning = std::make_shared<MidiEvent::Meaning> (MidiEvent::Meaning { "NRPN 1/35 = 8192", 2, { "B1 63 01", "B1 62 23", "B1 06 40" }, false });
    logAndRead ({ event ({ 0x90, 60, 100 }, "Keys"), event ({ 0xF8 }, "Clock Box"), event ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, "Keys"), decoded });

    struct Expected
    {
        const char *device, *message, *channel, *data;
    };
    const Expected expected[] = {
        { "", "=== Corvane Log Started", "", "" }, // the banner: text only
        { "Keys", "Note On: 60 (C4) Vel=100 Ch=1", "1", "90 3C 64" },
        { "Clock Box", "MIDI Clock - Calculating...", "", "F8" },
        { "Keys", "SysEx Message: Size=6 bytes", "", "F0 7E 7F 06 01 F7" },
        { "Synth, \"B\"", "NRPN 1/35 = 8192", "2", "B1 06 40" },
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

TEST_F (LogColumnsTest, LinesOfAnEarlierFileShowTheirTextOnly)
{
    // A log of another run put where this logger writes: no event is known for its lines.
    logger->logMessage (event ({ 0x90, 60, 100 }, "Keys"));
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
    EXPECT_EQ (columns.getState(), "");
    columns.getHeader().setColumnVisible (LogColumns::deviceColumn, false);
    columns.getHeader().setColumnVisible (LogColumns::dataColumn, false);
    EXPECT_EQ (columns.getState(), "Device,Data");

    LogColumns again;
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
    EXPECT_EQ (ShownRows::toCsv (rows), "Time,Device,Message,Channel,Data\r\n"
                                        "12:00:00.000,\"Synth, \"\"B\"\"\",NRPN 1/35 = 8192,2,B1 06 40\r\n"
                                        ",,=== banner ===,,\r\n");
    EXPECT_EQ (ShownRows::toText (rows), "12:00:00.000  Synth, \"B\"  NRPN 1/35 = 8192  Ch 2  B1 06 40\n=== banner ===\n");
}
} // namespace
} // namespace Corvane
