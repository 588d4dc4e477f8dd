/*
 * Tests ReplayScript, a text format that replays timed MIDI messages and window commands. parse
 * reads a whole script into devices and commands, and parseBytes first checks that raw bytes are
 * valid UTF-8 text. readForPlaying checks every line up front but keeps the text, handing commands
 * out one at a time through a Cursor. Each rejected script goes to parse or parseBytes and to
 * readForPlaying, and both must give the same error word for word. fromMidiFile turns a Standard
 * MIDI File into the same kind of script, one device per track with traffic, timed on the file's
 * tempo map.
 */
#include <gtest/gtest.h>

#include <ReplayScript.h>

namespace Corvane
{
namespace
{
TEST (ReplayScript, ParsesDevicesMessagesAndWindowCommands)
{
    const auto text = R"(# a capture
device "Keys" usb-keys-1
device "Pad \"X\" \\ 2" pad-2

0 "Keys" 90 3C 64
0 "Keys" 80 3c 00
15 "Pad \"X\" \\ 2" F0 7E 7F 06 01 F7
20 "Keys" F8
250 snapshot shots/after burst.png
300 menu 101
310 position "Keys" 0.5 0.9 0 -1
320 channel "Keys" 10 off
330 close
)";

    juce::String error;
    const auto script = ReplayScript::parse (text, error);
    ASSERT_TRUE (script.has_value()) << error;

    // Declared devices keep their order, and the second name comes back with its escapes undone.
    ASSERT_EQ (script->devices.size(), 2u);
    EXPECT_EQ (script->devices[1].name, "Pad \"X\" \\ 2");
    EXPECT_EQ (script->devices[1].identifier, "pad-2");

    // Four MIDI lines plus five window commands make nine. Comment, blank and device lines add no
    // command.
    ASSERT_EQ (script->commands.size(), 9u);
    const auto& first = script->commands[0];
    EXPECT_EQ (first.lineNumber, 5);
    EXPECT_EQ (first.deviceName, "Keys");
    EXPECT_TRUE (first.message.isNoteOn());
    EXPECT_EQ (first.message.getNoteNumber(), 60);

    const auto& sysex = script->commands[2];
    EXPECT_EQ (sysex.deviceName, "Pad \"X\" \\ 2");
    EXPECT_EQ (sysex.message.getRawDataSize(), 6);
    // The leading time is in milliseconds: 15 becomes a message timestamp of 0.015 seconds.
    EXPECT_DOUBLE_EQ (sysex.message.getTimeStamp(), 0.015);

    EXPECT_EQ (script->commands[4].kind, ReplayScript::Command::Kind::snapshot);
    // A snapshot's file name is the rest of the line, spaces included, without quotes.
    EXPECT_EQ (script->commands[4].argument, "shots/after burst.png");
    EXPECT_EQ (script->commands[5].kind, ReplayScript::Command::Kind::menu);
    EXPECT_EQ (script->commands[5].menuId, 101);
    EXPECT_EQ (script->commands[6].kind, ReplayScript::Command::Kind::position);
    EXPECT_EQ (script->commands[6].deviceName, "Keys");
    // position takes a quoted device and four numbers, kept in order in position[0] to
    // position[3]. Negative values are read too.
    EXPECT_FLOAT_EQ (script->commands[6].position[1], 0.9f);
    EXPECT_FLOAT_EQ (script->commands[6].position[3], -1.0f);
    EXPECT_EQ (script->commands[7].kind, ReplayScript::Command::Kind::channel);
    // The channel command keeps its channel number in menuId, and "off" sets enable to false.
    EXPECT_EQ (script->commands[7].menuId, 10);
    EXPECT_FALSE (script->commands[7].enable);
    EXPECT_EQ (script->commands[8].kind, ReplayScript::Command::Kind::close);
}

TEST (ReplayScript, ParsesTheCommandsThatDriveWindowsByName)
{
    const auto text = R"(0 click "Midi Routing To Display Menu" "Keys -> A"
1 click "Cascade Mode Settings" "Apply" 2
2 set "Position Control" "Y Anchor" 0.25
3 set "Position Control" "Target Device" "Drum \"Pad\""
4 snapshot shots/a window.png "A"
)";

    juce::String error;
    const auto script = ReplayScript::parse (text, error);
    ASSERT_TRUE (script.has_value()) << error;
    ASSERT_EQ (script->commands.size(), 5u);

    using Kind = ReplayScript::Command::Kind;
    const auto& click = script->commands[0];
    EXPECT_EQ (click.kind, Kind::click);
    EXPECT_EQ (click.windowTitle, "Midi Routing To Display Menu");
    EXPECT_EQ (click.controlName, "Keys -> A");
    // With no number after the control name, occurrence is 1, meaning the first matching control.
    EXPECT_EQ (click.occurrence, 1);
    EXPECT_EQ (script->commands[1].occurrence, 2);

    EXPECT_EQ (script->commands[2].kind, Kind::set);
    EXPECT_EQ (script->commands[2].controlName, "Y Anchor");
    // A set value may be a bare word or a quoted string with escapes, and comes back in argument
    // without its quotes.
    EXPECT_EQ (script->commands[2].argument, "0.25");
    EXPECT_EQ (script->commands[3].argument, "Drum \"Pad\"");

    EXPECT_EQ (script->commands[4].kind, Kind::snapshot);
    EXPECT_EQ (script->commands[4].argument, "shots/a window.png");
    // A quoted title after a snapshot's file name is read as the window title.
    EXPECT_EQ (script->commands[4].windowTitle, "A");
}

struct BadCase
{
    const char* script;
    const char* errorStart;
};

TEST (ReplayScript, RejectsMalformedLinesNamingTheLine)
{
    const BadCase cases[] = {
        { "0 \"K\" 90 3C", "line 1: status 0x90 needs 3 bytes" },
        { "0 \"K\" 90 3C 64 01", "line 1: status 0x90 needs 3 bytes" },
        { "\n0 \"K\" C0 05 06", "line 2: status 0xC0 needs 2 bytes" },
        { "0 \"K\" 3C 64", "line 1: 0x3C is not a status byte" },
        { "0 \"K\" F7", "line 1: 0xF7 is not a status byte" },
        { "0 \"K\" 90 3C GG", "line 1: 'GG' is not a hex byte" },
        { "0 \"K\" 90 3C 164", "line 1: '164' is not a hex byte" },
        { "0 \"K\" 90 3C 80", "line 1: byte 3 is not a data byte" },
        { "0 \"K\" F0 01 02", "line 1: a SysEx message must end with F7" },
        { "0 \"K\" F0 01 F7 02", "line 1: byte 3 is not a data byte" },
        { "0 \"K\"", "line 1: no MIDI bytes" },
        { "0 \"K 90 3C 64", "line 1: malformed quoted device name" },
        { "0 \"K\\n\" F8", "line 1: malformed quoted device name" },
        { "10 \"K\" F8\n5 \"K\" F8", "line 2: time 5 is earlier" },
        { "-1 \"K\" F8", "line 1: time -1 is negative" },
        { "86400001 \"K\" F8", "line 1: time 86400001 is later than 86400000 ms" },
        { "1000000000000000 \"K\" F8", "line 1: time 1000000000000000 is later than" },
        { "0 \"K\" F8\n5 jump\x1b[2J", "line 2: unknown command 'jump\\x1B[2J'" },
        { "play \"K\" F8", "line 1: unknown command 'play'" },
        { "0 jump 5", "line 1: unknown command 'jump'" },
        { "0 snapshot", "line 1: snapshot needs a file name" },
        { "0 menu x", "line 1: menu needs one numeric command id" },
        { "0 menu 7 my song.mid", "line 1: menu: a file name with spaces must be quoted" },
        { "0 menu 7 \"my song.mid", "line 1: menu: the file name's quotes are not closed" },
        { "0 \"K\" F8\ndevice \"K\" k", "line 2: devices must be declared before" },
        { "device K k", "line 1: expected a quoted device name" },
        { "0 position \"K\" 0.5 0.5 0", "line 1: position needs anchorX" },
        { "0 position \"K\" 0.5 x 0 1", "line 1: position needs anchorX" },
        // An exponent the framework's number reading overflows on (found by fuzzing).
        { "0 position \"K\" 0.5 05.e4000000000 0 1", "line 1: position needs anchorX" },
        { "0 position \"K\" 0.5 1e9999 0 1", "line 1: position needs anchorX" },
        { "0 position K 0.5 0.5 0 1", "line 1: position needs a quoted device name" },
        { "0 channel \"K\" 17 off", "line 1: channel needs a channel number from 1 to 16" },
        { "0 channel \"K\" 0 on", "line 1: channel needs a channel number from 1 to 16" },
        { "0 channel \"K\" 3 maybe", "line 1: channel needs on or off" },
        { "0 close now", "line 1: close takes nothing after it" },
        { "device \"K\"", "line 1: expected a device identifier" },
        { "0 click \"A\"", "line 1: click needs a quoted control name" },
        { "0 click A \"B\"", "line 1: click needs a quoted window title" },
        { "0 click \"A\" \"B\" 0", "line 1: click takes an optional position from 1" },
        { "0 click \"A\" \"B\" 2 3", "line 1: click takes an optional position from 1" },
        { "0 set \"A\" \"B\"", "line 1: set needs a value" },
        { "0 set \"A\" \"B\" \"x\" y", "line 1: set needs one value" },
        { "0 snapshot \"Main\"", "line 1: snapshot needs a file name and, optionally, a quoted window title" },
    };

    // Every bad script must fail in both readers. readForPlaying must check the whole text before
    // handing out anything, and its message must equal parse's in full.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        juce::String error;
        EXPECT_FALSE (ReplayScript::parse (c.script, error).has_value());
        EXPECT_TRUE (error.startsWith (c.errorStart)) << error;

        // Read for playing: the same line is refused with the same words, before anything plays.
        juce::String streamedError;
        // The cases are C strings, so only their bytes before the terminating NUL are copied into
        // the MemoryBlock.
        const std::string bytes (c.script);
        EXPECT_FALSE (ReplayScript::readForPlaying (juce::MemoryBlock (bytes.data(), bytes.size()), streamedError).has_value());
        EXPECT_EQ (streamedError, error);
    }
}

TEST (ReplayScript, ScriptBytesMustBeText)
{
    const struct
    {
        std::string bytes;
        const char* errorStart;
    } cases[] = {
        { std::string ("0 \"K\" F8\n5 \"K\" F8\0\n10 junk\n", 24), "line 2: a NUL byte" },
        { "0 \"K\" F8\n\n7 \"K\xff\" F8\n", "line 3: not valid UTF-8" },
        { "0 \"K\" F8\n1 \"K\xc3\"", "line 2: not valid UTF-8" },
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        { "0 \"K\xc0\xaf\" F8\n", "line 1: not valid UTF-8" },
        { "0 \"K\" F8\n1 \"K\xe0\x80\xaf\" F8\n", "line 2: not valid UTF-8" },
        { "0 \"K\xf0\x80\x80\xaf\" F8\n", "line 1: not valid UTF-8" },
        { "0 \"K\xed\xa0\x80\" F8\n", "line 1: not valid UTF-8" },
        { "0 \"K\xed\xbf\xbf\" F8\n", "line 1: not valid UTF-8" },
        { "0 \"K\xf4\x90\x80\x80\" F8\n", "line 1: not valid UTF-8" },
        { "\xef\xbb\xbf\xef\xbb\xbf"
          "0 \"K\" F8\n",
        "line 1: unknown command" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.errorStart);
        juce::String error;
        EXPECT_FALSE (ReplayScript::parseBytes (c.bytes.data(), c.bytes.size(), error).has_value());
        EXPECT_TRUE (error.startsWith (c.errorStart)) << error;

        juce::String streamedError;
        EXPECT_FALSE (ReplayScript::readForPlaying (juce::MemoryBlock (c.bytes.data(), c.bytes.size()), streamedError).has_value());
        EXPECT_EQ (streamedError, error);
    }

    // Valid multi-byte UTF-8 passes and is decoded into the device name.
    const std::string good = "0 \"Kl\xc3\xa4nge\" F8\n";
    juce::String error;
    const auto script = ReplayScript::parseBytes (good.data(), good.size(), error);
    ASSERT_TRUE (script.has_value()) << error;
    EXPECT_EQ (script->commands[0].deviceName, juce::String::fromUTF8 ("Kl\xc3\xa4nge"));
}

TEST (ReplayScript, AScriptReadForPlayingHandsOutTheParsedCommandsOneAtATime)
{
    // Line ends of three kinds, a byte-order mark, comments, blank lines, a late device use and
    // a SysEx too long to be kept inside its message (read into the same command afterwards).
    const std::string text = "\xef\xbb\xbf# capture\r\ndevice \"Keys\" k1\rdevice \"Pads\" p1\n\n"
                             "0 \"Keys\" 90 3C 64\r\n5 \"Pads\" B0 07 7F\r"
                             "10 menu 101\n# done\n20 \"Keys\" F0 7E 7F 06 01 02 03 04 05 F7\n30 snapshot a.png \"A\"\n"
                             // Leading zeros, tabs, lower case and single hex digits, trailing space.
                             "00040\t\"Pads\"\tc0 5 \r\n";

    juce::String error;
    const auto parsed = ReplayScript::parseBytes (text.data(), text.size(), error);
    ASSERT_TRUE (parsed.has_value()) << error;
    const auto streamed = ReplayScript::readForPlaying (juce::MemoryBlock (text.data(), text.size()), error);
    ASSERT_TRUE (streamed.has_value()) << error;

    // readForPlaying returns devices already read, but keeps commands empty until a Cursor hands
    // them out.
    EXPECT_TRUE (streamed->commands.empty()) << "the text is kept, not the parsed commands";
    ASSERT_EQ (streamed->devices.size(), 2u);
    EXPECT_EQ (streamed->devices[1].name, "Pads");

    ReplayScript::Cursor cursor (*streamed);
    ReplayScript::Command command;
    std::vector<ReplayScript::Command> handedOut;
    // next fills command and returns true while commands remain, and false once the script is
    // exhausted.
    while (cursor.next (command))
        handedOut.push_back (command);

    // Both readers must agree on every command, field by field, including the long SysEx read
    // after its line.
    ASSERT_EQ (handedOut.size(), parsed->commands.size());
    ASSERT_EQ (handedOut.size(), 6u);
    for (size_t i = 0; i < handedOut.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& a = handedOut[i];
        const auto& b = parsed->commands[i];
        EXPECT_EQ (a.kind, b.kind);
        EXPECT_EQ (a.lineNumber, b.lineNumber);
        EXPECT_EQ (a.timeMs, b.timeMs);
        EXPECT_EQ (a.deviceName, b.deviceName);
        EXPECT_EQ (juce::MemoryBlock (a.message.getRawData(), (size_t) a.message.getRawDataSize()),
        juce::MemoryBlock (b.message.getRawData(), (size_t) b.message.getRawDataSize()));
        EXPECT_EQ (a.argument, b.argument);
        EXPECT_EQ (a.windowTitle, b.windowTitle);
        EXPECT_EQ (a.menuId, b.menuId);
    }
    EXPECT_EQ (handedOut[4].lineNumber, 10);
    // "00040" reads as 40 ms, and the single digit "5" as program 5.
    EXPECT_EQ (handedOut[5].timeMs, 40);
    EXPECT_EQ (handedOut[5].message.getProgramChangeNumber(), 5);
    EXPECT_FALSE (cursor.next (command)) << "the end stays the end";

    // The messages of one device share one name string, as a real input's do.
    EXPECT_EQ (handedOut[0].deviceName.getCharPointer().getAddress(), handedOut[3].deviceName.getCharPointer().getAddress());
}

TEST (ReplayScript, AMalformedLineAtTheEndOfALongScriptIsFoundBeforeAnythingPlays)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < 100000; ++i)
        text << i << " \"Keys\" 90 3C 64\n";
    text << "100000 \"Keys\" 90 3C\n";

    juce::String error;
    EXPECT_FALSE (ReplayScript::readForPlaying (text.getMemoryBlock(), error).has_value());
    EXPECT_EQ (error, "line 100001: status 0x90 needs 3 bytes, got 2");
}

TEST (ReplayScript, AByteOrderMarkAndLeadingZerosAreRead)
{
    const struct
    {
        std::string bytes;
        juce::int64 timeMs;
        const char* device;
    } cases[] = {
        { "\xef\xbb\xbf"
          "device \"K\" k\n5 \"K\" F8\n",
        5, "K" },
        { "\xef\xbb\xbf"
          "7 \"K\" F8",
        7, "K" },
        { "0000000000001 \"K\" F8\n", 1, "K" },
        { "00000000000086400000 \"K\xe2\x82\xac\xf0\x9f\x8e\xb9\" F8\n", 86400000, "K\xe2\x82\xac\xf0\x9f\x8e\xb9" },
        { "0 \"K\" F8\n000 \"K\" F8\n", 0, "K" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        juce::String error;
        const auto script = ReplayScript::parseBytes (c.bytes.data(), c.bytes.size(), error);
        ASSERT_TRUE (script.has_value()) << error;
        ASSERT_FALSE (script->commands.empty());
        EXPECT_EQ (script->commands.back().timeMs, c.timeMs);
        EXPECT_EQ (script->commands.back().deviceName, juce::String::fromUTF8 (c.device));
    }

    juce::String error;
    const std::string late = "000000086400001 \"K\" F8\n";
    EXPECT_FALSE (ReplayScript::parseBytes (late.data(), late.size(), error).has_value());
    // The error quotes the time as written, leading zeros included.
    EXPECT_TRUE (error.startsWith ("line 1: time 000000086400001 is later than 86400000 ms")) << error;
}

TEST (ReplayScript, AVeryLongQuotedNameIsReadWhole)
{
    // A name of 2,000,000 characters, so only a parse that reads it in linear time ends quickly.
    const auto name = juce::String::repeatedString ("ab", 1000000);
    const auto line = "0 \"" + name + "\" F8";

    // A quadratic parse of this name runs for minutes and the test's time limit stops it.
    juce::String error;
    const auto script = ReplayScript::parse (line, error);
    ASSERT_TRUE (script.has_value()) << error;
    EXPECT_EQ (script->commands[0].deviceName, name);
}

TEST (ReplayScript, AMenuCommandMayNameTheFileForItsDialog)
{
    juce::String error;
    // After the menu id may come a bare file name, a quoted one that holds spaces, or nothing,
    // which leaves argument empty.
    const auto script = ReplayScript::parse ("0 menu 7 out.mid\n1 menu 8 \"my capture.txt\"\n2 menu 101\n", error);
    ASSERT_TRUE (script.has_value()) << error;
    EXPECT_EQ (script->commands[0].argument, "out.mid");
    EXPECT_EQ (script->commands[1].menuId, 8);
    EXPECT_EQ (script->commands[1].argument, "my capture.txt");
    EXPECT_TRUE (script->commands[2].argument.isEmpty());
}

TEST (ReplayScript, AMidiFilePlaysEachTrackAsADeviceOnTheTempoMap)
{
    // 480 ticks a beat; 120 BPM for the first two beats, then 240 BPM.
    juce::MidiMessageSequence tempo, keys, unnamed, metaOnly;
    // tempoMetaEvent takes microseconds per beat: 500000 is 120 BPM and 250000 is 240 BPM. The
    // change comes at tick 960, two 480-tick beats in.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 960);
    keys.addEvent (juce::MidiMessage::textMetaEvent (3, "Keys"), 0);
    for (int i = 0; i < 4; ++i)
        keys.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 480.0 * i);
    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    keys.addEvent (juce::MidiMessage (sysex, 6, 1440.0));
    // Channel 2 in the call comes out as status b1, since the status byte counts channels from 0.
    unnamed.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 1200);
    // A track with only a text meta event has no traffic, so it becomes no device.
    metaOnly.addEvent (juce::MidiMessage::textMetaEvent (1, "just words"), 0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    // In track order, tempo is track 1, keys 2 and unnamed 3. The unnamed track's device is
    // therefore "Track 3", while keys takes the name from its track-name meta event.
    for (auto* track : { &tempo, &keys, &unnamed, &metaOnly })
        file.addTrack (*track);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (file.writeTo (out, 1));
    ASSERT_TRUE (ReplayScript::isMidiFile (out.getData(), out.getDataSize()));

    struct Expected
    {
        double seconds;
        const char* device;
        const char* bytes;
    };
    // Traced through the tempo map, tick 960 is 2 × 0.5 s = 1.0 s. Tick 1200 adds 240 ticks at
    // 0.25 s a beat, 0.125 s, giving 1.125; tick 1440 gives 1.25. Commands come in time order, so
    // the controller falls between the third and fourth notes.
    const Expected expected[] = {
        { 0.0, "Keys", "90 3c 64" },
        { 0.5, "Keys", "90 3d 64" },
        { 1.0, "Keys", "90 3e 64" },
        { 1.125, "Track 3", "b1 07 5a" },
        { 1.25, "Keys", "90 3f 64" },
        { 1.25, "Keys", "f0 7e 7f 06 01 f7" },
    };

    // Times are divided by speed: 2.0 halves each one, and 0.0 puts every command at time 0.
    for (const auto speed : { 1.0, 2.0, 0.0 })
    {
        SCOPED_TRACE (speed);
        juce::String error;
        const auto script = ReplayScript::fromMidiFile (out.getData(), out.getDataSize(), speed, error);
        ASSERT_TRUE (script.has_value()) << error;
        ASSERT_EQ (script->devices.size(), 2u) << "tracks without traffic are no devices";
        EXPECT_EQ (script->devices[0].name, "Keys");
        EXPECT_EQ (script->devices[1].name, "Track 3");

        ASSERT_EQ (script->commands.size(), std::size (expected));
        for (size_t i = 0; i < script->commands.size(); ++i)
        {
            const auto& c = script->commands[i];
            const auto due = speed > 0.0 ? expected[i].seconds / speed : 0.0;
            EXPECT_NEAR (c.message.getTimeStamp(), due, 0.001) << i;
            // timeMs must match the timestamp to within 1 ms of rounding.
            EXPECT_LE (std::abs (static_cast<double> (c.timeMs) - due * 1000.0), 1.0) << i;
            EXPECT_EQ (c.deviceName, expected[i].device) << i;
            EXPECT_EQ (juce::String::toHexString (c.message.getRawData(), c.message.getRawDataSize()), expected[i].bytes) << i;
        }
    }

    juce::String error;
    // Four bytes of tag with nothing after them must fail with a message.
    EXPECT_FALSE (ReplayScript::fromMidiFile ("MThd", 4, 1.0, error).has_value());
    EXPECT_FALSE (error.isEmpty());
}

TEST (ReplayScript, KnowsTheLengthOfEveryStatus)
{
    // Lengths by status byte: 0 for data bytes and F7, which start no message, and -1 for F0,
    // whose end is its closing F7. Single-byte system and real-time statuses give 1.
    EXPECT_EQ (ReplayScript::expectedMessageLength (0x7F), 0);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0x80), 3);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xAF), 3);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xC3), 2);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xD0), 2);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xE5), 3);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF0), -1);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF1), 2);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF2), 3);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF3), 2);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF6), 1);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF7), 0);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xF8), 1);
    EXPECT_EQ (ReplayScript::expectedMessageLength (0xFF), 1);
}
} // namespace
} // namespace Corvane
