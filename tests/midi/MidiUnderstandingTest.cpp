#include "TestHelpers.h"

#include <midi/MidiUnderstanding.h>

namespace Corvane
{
namespace
{
constexpr auto event = &TestSupport::makeEvent;

std::vector<MidiEvent> understandAll (MidiUnderstanding& understanding, std::vector<MidiEvent> events)
{
    for (auto& e : events)
        understanding.understand (e);
    return events;
}
} // namespace

TEST (MidiUnderstandingTest, AMeaningsPartsAreItsDevicesMessagesJustBeforeIt)
{
    // Two devices interleave their NRPNs.
    MidiUnderstanding understanding;
    const auto events = understandAll (understanding,
    { event ({ 0xB0, 99, 1 }, "Keys"), event ({ 0xB0, 99, 2 }, "Pads"), event ({ 0xB0, 98, 35 }, "Keys"),
    event ({ 0xB0, 98, 36 }, "Pads"), event ({ 0xB0, 6, 64 }, "Keys"), event ({ 0xB0, 6, 65 }, "Pads"),
    event ({ 0xB0, 38, 0 }, "Keys"), event ({ 0xB0, 38, 1 }, "Pads") });

    // Each device numbers its own messages one after the other; a new device starts above
    // every number handed out so far.
    const juce::uint64 serials[] = { 1, 2, 2, 3, 3, 4, 4, 5 };
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ (events[i].serial, serials[i]) << i;

    const auto& keysValue = events[6];
    ASSERT_NE (keysValue.meaning, nullptr);
    EXPECT_EQ (keysValue.meaning->text, "NRPN 1/35 = 8192");
    EXPECT_EQ (keysValue.meaning->parts, juce::StringArray ({ "B0 63 01", "B0 62 23", "B0 06 40", "B0 26 00" }));

    // Its parts: Keys' three messages before it, never Pads' nor itself.
    std::vector<size_t> parts;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].isPartOf (keysValue))
            parts.push_back (i);
    EXPECT_EQ (parts, (std::vector<size_t> { 0, 2, 4 }));

    // A plain message is no whole, and nothing is a part of itself.
    EXPECT_FALSE (events[1].isPartOf (events[0]));
    EXPECT_FALSE (keysValue.isPartOf (keysValue));
}

TEST (MidiUnderstandingTest, ADeviceThatMadeRoomNumbersOnAboveItsOldMessages)
{
    MidiUnderstanding understanding;
    auto old = understandAll (understanding, { event ({ 0xB0, 99, 1 }, "Keys"), event ({ 0xB0, 98, 35 }, "Keys") });

    // Enough other devices, each sending a SysEx too long to be kept inside its message, that
    // Keys' state makes room, and theirs after it (the sanitizer build finds what is not freed).
    for (int i = 0; i < MidiDecoder::maxDevices + 8; ++i)
        understandAll (understanding, { event ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 }, "Device " + juce::String (i)) });

    const auto again = understandAll (understanding,
    { event ({ 0xB0, 99, 1 }, "Keys"), event ({ 0xB0, 98, 35 }, "Keys"), event ({ 0xB0, 6, 64 }, "Keys") });
    ASSERT_NE (again[2].meaning, nullptr);
    EXPECT_GT (again[0].serial, old[1].serial);
    EXPECT_TRUE (again[0].isPartOf (again[2]));
    EXPECT_TRUE (again[1].isPartOf (again[2]));
    EXPECT_FALSE (old[0].isPartOf (again[2]));
    EXPECT_FALSE (old[1].isPartOf (again[2]));
}
} // namespace Corvane
