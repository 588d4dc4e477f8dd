/*
 * Tests the manufacturer ID table. The embedded text must parse with no bad lines into entries
 * sorted by key, readId must report how many bytes an ID takes, and find must name it. A second
 * test feeds a hand-written table to show which lines parse counts as bad.
 */
#include "TestHelpers.h"

#include <midi/MidiManufacturers.h>

namespace Corvane
{
TEST (MidiManufacturers, TheEmbeddedTableIsWholeAndFindsIds)
{
    // This starts at -1, so the check below shows that parse writes the count.
    int badLines = -1;
    const auto text = juce::String::fromUTF8 (MidiManufacturers::getTableText(), static_cast<int> (MidiManufacturers::getTableSize()));
    const auto entries = MidiManufacturers::parse (text, badLines);

    EXPECT_EQ (badLines, 0);
    EXPECT_GT (entries.size(), 40u);
    // Strictly increasing keys mean the table is sorted and no ID appears twice.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT (entries[i - 1].key, entries[i].key) << "ID listed twice: " << MidiManufacturers::idText (entries[i].key);

    struct IdCase
    {
        std::vector<juce::uint8> data;
        int length;
        const char* name;
    };
    // readId returns 1 for a one-byte ID and 3 for an ID starting with 00, ignoring any bytes
    // after it. A well-formed three-byte ID with no entry finds nothing, and 00 20 alone is too
    // short, so it gives 0.
    const IdCase cases[] = {
        { { 0x41, 0x10 }, 1, "Roland" },
        { { 0x43 }, 1, "Yamaha" },
        { { 0x00, 0x00, 0x0E }, 3, "Alesis" },
        { { 0x00, 0x21, 0x09, 0x00 }, 3, "Native Instruments" },
        { { 0x00, 0x20, 0x6B }, 3, "Arturia" },
        { { 0x00, 0x7A, 0x12 }, 3, nullptr },
        { { 0x00, 0x20 }, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name != nullptr ? c.name : "unknown");
        juce::uint32 key = 0;
        EXPECT_EQ (MidiManufacturers::readId (c.data.data(), static_cast<int> (c.data.size()), key), c.length);
        // find is called only when readId actually read an ID.
        const auto* name = c.length > 0 ? MidiManufacturers::find (key) : nullptr;
        if (c.name == nullptr)
        {
            EXPECT_EQ (name, nullptr);
            continue;
        }
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (*name, juce::String (c.name));
    }
}

TEST (MidiManufacturers, ParseCountsLinesItCannotRead)
{
    int badLines = 0;
    const auto entries = MidiManufacturers::parse ("# a comment\n"
                                                   "\n"
                                                   "43\tYamaha\n"
                                                   "00 20 29\tFocusrite/Novation\r\n"
                                                   "41\tRoland\n"
                                                   "00\tno one-byte 00\n"
                                                   "01 02 03\tthree bytes start with 00\n"
                                                   "80\ttop bit set\n"
                                                   "4\tone digit\n"
                                                   "00 20\ttwo bytes\n"
                                                   "42 Korg without a tab\n"
                                                   "44\t\n",
    badLines);

    // There are seven bad lines: a lone 00, a three-byte ID not starting with 00, a byte with the
    // top bit set, a single hex digit, two bytes, a line with no tab and an empty name. The
    // comment and the blank line are skipped, and the CRLF line parses.
    EXPECT_EQ (badLines, 7);
    ASSERT_EQ (entries.size(), 3u);
    // A one-byte ID sits in the key's top byte and a three-byte one fills the low three bytes, so
    // 00 20 29 sorts before 41, which sorts before 43.
    EXPECT_EQ (entries[0].key, 0x002029u);
    EXPECT_EQ (entries[0].name, "Focusrite/Novation");
    EXPECT_EQ (entries[1].key, 0x410000u);
    EXPECT_EQ (entries[2].name, "Yamaha");
}
} // namespace Corvane
