#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace Corvane
{
/** A replay script, checked in full before anything is played.

    One command per line; blank lines and lines starting with '#' are ignored:
        device "<name>" <identifier>        declares an input (before the first timed line)
        <ms> "<device name>" <hex bytes>    one MIDI message from that device
        <ms> snapshot <file.png> ["<window title>"]
                                            a PNG of a window's content (default: the main window)
        <ms> click "<window title>" "<control>" [n]
                                            clicks the n-th control of that name in the window
        <ms> set "<window title>" "<control>" <value>
                                            sets a slider, toggle, combo box or colour selector
        <ms> menu <id> [<file>]             selects a menu command by its id; a file answers the
                                            dialog it opens (relative to the working directory)
        <ms> position "<device>" <anchorX> <anchorY> <flowX> <flowY>
                                            places a device's cascade, as the position panel does
        <ms> channel "<device>" <1-16> on|off
                                            sets a channel button in the settings window's row
                                            of the device (opening the window if needed)
        <ms> close                          presses the main window's close button
    Times are milliseconds from the start and never decrease.
*/
struct ReplayScript final
{
    struct Device
    {
        juce::String name;
        juce::String identifier;
    };

    struct Command
    {
        enum class Kind
        {
            message,
            snapshot,
            menu,
            position,
            channel,
            close,
            click,
            set
        };

        Kind kind = Kind::message;
        int lineNumber = 0;
        juce::int64 timeMs = 0;
        juce::String deviceName; // message, position
        juce::MidiMessage message; // message, time-stamped with timeMs / 1000 seconds
        juce::String argument; // snapshot file; set: the value; menu: the file for its dialog
        juce::String windowTitle; // snapshot (empty: the main window), click, set
        juce::String controlName; // click, set
        int occurrence = 1; // click: which control of that name, from 1
        int menuId = 0; // menu; channel: the channel 1..16
        bool enable = true; // channel
        float position[4] = {}; // position: anchorX, anchorY, flowX, flowY
    };

    std::vector<Device> devices;
    std::vector<Command> commands;
    /** The text of a script read for playing (readForPlaying): its commands are parsed again,
        one at a time, as they play, and commands stays empty. Null otherwise. */
    std::shared_ptr<const juce::MemoryBlock> text;

    /** Turns one line at a time into a command, knowing what the lines before it said. */
    class LineParser
    {
    public:
        enum class Outcome
        {
            nothing, // blank or a comment
            device,
            command,
            error
        };

        /** On an error, error is set to a text that starts with "line N: ". */
        Outcome parse (const juce::String& line, int lineNumber, Command& command, Device& device, juce::String& error);
        /** The same for a line of UTF-8 bytes, without its line end. */
        Outcome parse (const char* begin, const char* end, int lineNumber, Command& command, Device& device, juce::String& error);

    private:
        /** The common line, "<ms> "<known device>" <hex bytes>" of a message of one to three
            bytes, read straight from its bytes; false for anything else (and for any mistake),
            which the full reading then takes. */
        bool parsePlainMessage (const char* p, const char* end, int lineNumber, Command& command);

        juce::int64 lastTime = 0;
        bool sawTimedLine = false;
        std::vector<juce::String> deviceNames; // one string per device, shared by its messages
    };

    /** The commands in playing order: the parsed ones, or those of the text, each parsed when
        it is asked for (the text was checked whole before, so none fails). */
    class Cursor
    {
    public:
        explicit Cursor (const ReplayScript& script)
            : from (script)
        {}
        /** The next command; false after the last one. */
        bool next (Command& command);

    private:
        const ReplayScript& from;
        size_t index = 0; // in commands, or the byte of the text where the next line starts
        int lineNumber = 0;
        LineParser parser;
    };

    /** Parses a whole script. On failure returns nothing and sets error to a text that
        starts with "line N: ". */
    static std::optional<ReplayScript> parse (const juce::String& text, juce::String& error);

    /** Parses a script as read from a file: NUL bytes and text that is not UTF-8 are errors
        naming their line. */
    static std::optional<ReplayScript> parseBytes (const void* data, size_t size, juce::String& error);

    /** Checks a script read from a file as parseBytes does, line by line, and keeps its text
        instead of its commands: a script of a million lines holds its bytes while it plays,
        not a million parsed commands. A malformed line is found here, before anything plays. */
    static std::optional<ReplayScript> readForPlaying (juce::MemoryBlock bytes, juce::String& error);

    /** True when the bytes are a Standard MIDI File ("MThd"). */
    static bool isMidiFile (const void* data, size_t size) noexcept;

    /** A Standard MIDI File as a script: each track with MIDI events becomes a device (its
        name, or "Track N"), its events timed by the file's tempo map, divided by speed (0
        plays everything at once). Meta events are not MIDI traffic and are left out. On
        failure returns nothing and sets error. */
    static std::optional<ReplayScript> fromMidiFile (const void* data, size_t size, double speed, juce::String& error);

    /** The latest time a line may have: 24 hours. */
    static constexpr juce::int64 maximumTimeMs = 24LL * 60 * 60 * 1000;

    /** The number of bytes a complete message starting with this status byte has, or 0 when
        the status byte is not one a device input delivers on its own (data bytes, 0xF7). For
        SysEx (0xF0) returns -1: its length runs to the 0xF7. */
    static int expectedMessageLength (juce::uint8 status) noexcept;
};
} // namespace Corvane
