#include "TestHelpers.h"

#include <midi/MidiEventText.h>
#include <windows/LogModeVisualDisplay.h>

namespace Corvane
{
namespace
{
// A log as an older run left it: the list knows these lines by their text only.
const juce::String fixtureLines[] = {
    "2026-12-13 04:40:00.001 Note On: 60 (C4) Vel=100 Ch=1 (Channel: 1)",
    "2026-12-13 04:40:00.002 Note Off: 60 (C4) Vel=0 Ch=1 (Channel: 1)",
    "2026-12-13 04:40:00.003 CC 7 Value: 100 Ch=2 (Volume) (Channel: 2)",
    "2026-12-13 04:40:00.004 SysEx: F0 7E 7F 06 01 F7 (Channel: 0)",
    "2026-12-13 04:40:00.005 note on: 62 (D4) Vel=90 Ch=3 (Channel: 3)",
    "2026-12-13 04:40:00.006 Program Change: 5 Ch=1 (Channel: 1)",
};

class LogFindTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("traffic.log");
        file = logger->logFile;
        display = std::make_unique<LogModeVisualDisplay> (store, *logger);
        display->setSize (700, 400); // every fixture row fits: the view's top row is the first
        display->setWindowName ("MAIN");
        display->setCurrentDevice ("ALL");
    }

    void TearDown() override
    {
        display.reset();
        logger.reset();
        TempHomeTest::TearDown();
    }

    void writeFixture()
    {
        juce::String text;
        for (const auto& line : fixtureLines)
            text << line << "\n";
        ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
        display->loadLogContent();
        ASSERT_EQ (display->getNumRows(), 6);
    }

    juce::Component& findField()
    {
        auto& bar = display->getFindBar();
        for (auto* child : bar.getChildren())
            if (child->getTitle() == "Find")
                return *child;
        ADD_FAILURE() << "the find bar has no field titled Find";
        return bar;
    }

    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    juce::File file;
    std::unique_ptr<LogModeVisualDisplay> display;
};

const juce::KeyPress ctrl (char c)
{
    return juce::KeyPress (c, juce::ModifierKeys::commandModifier, 0);
}

struct FindCase
{
    const char* query;
    std::vector<int> rows; // the shown rows that match
    const char* count; // what the bar says once the query is typed
};

TEST_F (LogFindTest, FindsTheRowsThatHoldTheTextIgnoringCaseAndWrapsRound)
{
    writeFixture();
    display->keyPressed (ctrl ('f'));
    ASSERT_TRUE (display->isFindBarShown());

    const FindCase cases[] = {
        { "Note On", { 0, 4 }, "1 of 2" }, // the second is written in lower case
        { "NOTE", { 0, 1, 4 }, "1 of 3" },
        { "c4", { 0, 1 }, "1 of 2" },
        { "f0 7e 7f", { 3 }, "1 of 1" },
        { "Ch=1", { 0, 1, 5 }, "1 of 3" },
        { "2026-12-13 04:40:00.00", { 0, 1, 2, 3, 4, 5 }, "1 of 6" }, // the Time column is searched too
        { "Aftertouch", {}, "No matches" },
        { "Note  On", {}, "No matches" }, // the text as it stands, not words
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.query);
        display->getFindBar().setQuery (c.query);
        EXPECT_EQ (display->getMatchRows(), c.rows);
        EXPECT_EQ (display->getFindBar().getCountText(), c.count);

        if (c.rows.empty())
        {
            EXPECT_EQ (display->getCurrentMatchRow(), -1);
            display->stepMatch (true);
            EXPECT_EQ (display->getCurrentMatchRow(), -1) << "nothing to step to";
            continue;
        }

        // Typing chooses the first match; Next walks them and comes round to the first again.
        EXPECT_EQ (display->getCurrentMatchRow(), c.rows.front());
        for (size_t i = 1; i <= c.rows.size(); ++i)
        {
            display->stepMatch (true);
            EXPECT_EQ (display->getCurrentMatchRow(), c.rows[i % c.rows.size()]);
        }

        // Previous from the first goes round to the last.
        display->stepMatch (false);
        EXPECT_EQ (display->getCurrentMatchRow(), c.rows.back());
        EXPECT_EQ (display->getFindBar().getCountText(), juce::String (c.rows.size()) + " of " + juce::String (c.rows.size()));
    }
}

TEST_F (LogFindTest, EnterAndShiftEnterStepAndEscapeClosesWithoutHighlights)
{
    writeFixture();
    display->showFindBar();
    display->getFindBar().setQuery ("note");
    ASSERT_EQ (display->getCurrentMatchRow(), 0);

    auto& field = findField();
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (display->getCurrentMatchRow(), 1);
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (display->getCurrentMatchRow(), 4) << "round from the first to the last";
    EXPECT_EQ (display->getFindBar().getCountText(), "3 of 3");

    TestSupport::writeSnapshot (display->createComponentSnapshot (display->getLocalBounds()), "log-find-bar");

    // The chosen match (row 4) is framed in amber while the bar is open, and not once it is closed.
    const auto& list = display->getListBox();
    const auto amberAcross = [&] (const juce::Image& image, int y)
    {
        int count = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            count += pixel.getRed() > 200 && pixel.getGreen() > 140 && pixel.getBlue() < 60 ? 1 : 0;
        }
        return count;
    };
    const auto frameTop = list.getY() + 4 * list.getRowHeight();
    const auto open = display->createComponentSnapshot (display->getLocalBounds());
    EXPECT_GT (amberAcross (open, frameTop), display->getWidth() / 2);

    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (display->isFindBarShown());
    EXPECT_TRUE (display->getMatchRows().empty());
    const auto closed = display->createComponentSnapshot (display->getLocalBounds());
    for (int y = 0; y < closed.getHeight(); ++y)
        ASSERT_EQ (amberAcross (closed, y), 0) << "row " << y;

    // Opening again keeps the text and finds at once.
    display->keyPressed (ctrl ('f'));
    EXPECT_EQ (display->getFindBar().getQuery(), "note");
    EXPECT_EQ (display->getMatchRows(), (std::vector<int> { 0, 1, 4 }));
}

TEST_F (LogFindTest, MatchesFollowNewRowsAndRowsThatFallOut)
{
    // 1,000 kept lines, every 100th holds "mark"; 500 more push the oldest 500 out.
    display->setMaxLines (1000);
    const auto lines = [] (int from, int count)
    {
        juce::MemoryOutputStream text;
        for (int i = from; i < from + count; ++i)
            text << "line " << i << (i % 100 == 7 ? " mark" : "") << "\n";
        return text.toString();
    };
    ASSERT_TRUE (file.replaceWithText (lines (0, 1000)));
    display->loadLogContent();

    display->showFindBar();
    display->getFindBar().setQuery ("MARK");
    ASSERT_EQ (display->getMatchRows().size(), 10u);
    display->stepMatch (false); // round from the first to the newest match
    ASSERT_EQ (display->getShownRowText (display->getCurrentMatchRow()), "line 907 mark");

    display->getListBox().selectRow (600);
    ASSERT_EQ (display->getShownRowText (600), "line 600");

    ASSERT_TRUE (file.appendText (lines (1000, 500), false, false, nullptr));
    display->loadLogContent();
    ASSERT_EQ (display->getShownRowText (0), "line 500");

    // What an incremental search keeps equals a search from scratch.
    std::vector<int> expected;
    for (int row = 0; row < display->getNumRows(); ++row)
        if (display->getShownRowText (row).contains ("mark"))
            expected.push_back (row);
    EXPECT_EQ (display->getMatchRows(), expected);
    EXPECT_EQ (expected.size(), 10u);
    EXPECT_EQ (display->getShownRowText (display->getCurrentMatchRow()), "line 907 mark") << "the chosen match moved with its row";
    EXPECT_EQ (display->getFindBar().getCountText(), "5 of 10");

    // The selection moved with its row too.
    EXPECT_EQ (display->getListBox().getNumSelectedRows(), 1);
    EXPECT_EQ (display->getShownRowText (display->getListBox().getSelectedRow (0)), "line 600");

    // A filter makes other rows: found again from scratch.
    display->getFilterBar().setState ("hide=Other;fold=0");
    EXPECT_TRUE (display->getMatchRows().empty());
    display->getFilterBar().setState ("hide=;fold=0");
    EXPECT_EQ (display->getMatchRows(), expected);
}

TEST_F (LogFindTest, CopyPutsTheSelectedRowsOnTheClipboardAsTheirText)
{
    writeFixture();
    auto& list = display->getListBox();

    // Click, then Ctrl-click further down: two rows, in their order.
    list.selectRow (4);
    list.flipRowSelection (1);
    ASSERT_TRUE (display->keyPressed (ctrl ('c')));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(),
    "2026-12-13 04:40:00.002  Note Off: 60 (C4) Vel=0 Ch=1 (Channel: 1)\n"
    "2026-12-13 04:40:00.005  note on: 62 (D4) Vel=90 Ch=3 (Channel: 3)\n");

    // Click and Shift-click: the range.
    list.selectRow (2);
    list.selectRangeOfRows (2, 3);
    ASSERT_TRUE (display->copySelectedRows());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(),
    "2026-12-13 04:40:00.003  CC 7 Value: 100 Ch=2 (Volume) (Channel: 2)\n"
    "2026-12-13 04:40:00.004  SysEx: F0 7E 7F 06 01 F7 (Channel: 0)\n");

    // Ctrl+A, Ctrl+C: every shown row, as "Save Shown Rows..." writes text.
    display->keyPressed (ctrl ('a'));
    EXPECT_EQ (list.getNumSelectedRows(), 6);
    display->keyPressed (ctrl ('c'));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), ShownRows::toText (display->getShownRowsCells()));

    // Nothing selected: the clipboard keeps what it had.
    list.deselectAllRows();
    EXPECT_FALSE (display->copySelectedRows());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), ShownRows::toText (display->getShownRowsCells()));
}

TEST_F (LogFindTest, RowsTheLoggerWroteAreCopiedWithTheirDeviceChannelAndBytes)
{
    logger->logMessage (MidiEvent::make (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), "Keys"));
    display->startLoadingLog (20);
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return display->getNumRows() == 2;
    },
    4000));
    display->stopLoadingLog();

    display->getListBox().selectRow (1);
    ASSERT_TRUE (display->copySelectedRows());
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.endsWith ("  Keys  Note On: 60 (C4) Vel=100 Ch=2  Ch 2  91 3C 64\n")) << copied;

    // What is copied is what is searched.
    display->showFindBar();
    display->getFindBar().setQuery ("keys  note on");
    EXPECT_EQ (display->getMatchRows(), (std::vector<int> { 1 }));

    // Named anew (middle C as C3), the rows are found by their new words.
    struct Restore
    {
        ~Restore() { MidiEventText::viewNaming() = {}; }
    } restore;
    display->getFindBar().setQuery ("(C3)");
    EXPECT_TRUE (display->getMatchRows().empty());
    MidiEventText::viewNaming() = { 3, false, false };
    display->rowTextChanged();
    EXPECT_EQ (display->getMatchRows(), (std::vector<int> { 1 }));
    EXPECT_EQ (display->getFindBar().getCountText(), "1 match");
}

TEST_F (LogFindTest, TheContextMenuCopiesFindsAndSavesTheShownRows)
{
    writeFixture();
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (disabled)"));
        return items;
    };

    // A display window's list has no saving of its own.
    EXPECT_EQ (itemsOf (display->makeContextMenu()), (juce::StringArray { "Copy (disabled)", "Select All", "Find..." }));

    int saves = 0;
    display->onSaveShownRows = [&saves]
    {
        ++saves;
    };
    display->getListBox().selectRow (0);
    EXPECT_EQ (itemsOf (display->makeContextMenu()), (juce::StringArray { "Copy", "Select All", "Find...", "Save Shown Rows..." }));

    display->contextItemChosen (LogModeVisualDisplay::saveShownRowsItem);
    EXPECT_EQ (saves, 1);
    display->contextItemChosen (LogModeVisualDisplay::selectAllItem);
    EXPECT_EQ (display->getListBox().getNumSelectedRows(), 6);
    display->contextItemChosen (LogModeVisualDisplay::findItem);
    EXPECT_TRUE (display->isFindBarShown());
}
} // namespace
} // namespace Corvane
