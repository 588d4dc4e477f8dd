/*
 * Turns raw MIDI events into readable text for what one or several messages mean together: 14-bit
 * controller pairs, RPN and NRPN edits, MPE zone setup and per-note expression, MIDI Time Code
 * from quarter frames and full frames, song position, and universal or manufacturer SysEx. decode
 * keeps per-device state, looked up by name and evicted least recently used beyond maxDevices.
 * That state holds a running message sequence number and sixteen channel states, and handlers
 * compare sequence numbers to tell whether parts arrived back to back. A result's partCount says
 * how many consecutive messages it covers, and replacesPrevious marks one that completes a meaning
 * already reported. The last timecode and song position are also kept as text.
 */
#include "midi/MidiDecoder.h"

#include "midi/MidiEventText.h"
#include "midi/MidiManufacturers.h"

#include <array>
#include <cstdio>

namespace Corvane
{
namespace
{
// Formats into a 256-byte buffer; longer output is cut to 255 bytes, and a negative snprintf
// result gives an empty string.
template <typename... Args>
juce::String print (const char* pattern, Args... args)
{
    char text[256];
    const auto length = std::snprintf (text, sizeof (text), pattern, args...);
    return juce::String::fromUTF8 (text, juce::jlimit (0, static_cast<int> (sizeof (text)) - 1, length));
}

// True only when the event holds count data bytes after the status and none of them has its top
// bit set, so a truncated message or one interrupted by a status byte is not decoded.
bool dataBytesValid (const MidiEvent& event, int count) noexcept
{
    if (event.size() < count + 1)
        return false;

    for (int i = 1; i <= count; ++i)
        if (event.bytes()[i] >= 0x80)
            return false;

    return true;
}

juce::String semitonesAndCents (int semitones, int cents)
{
    return print ("%d semitone%s %d cent%s", semitones, semitones == 1 ? "" : "s", cents, cents == 1 ? "" : "s");
}

//==============================================================================
/** A SMPTE time as MIDI Time Code carries it; rate is the two-bit type: 24, 25, 29.97 drop, 30. */
struct Timecode
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0, rate = 0;

    /** From the four bytes of a full frame or a locate: the hours byte holds the rate in bits 5-6. */
    static Timecode fromBytes (int hr, int mn, int sc, int fr) noexcept
    {
        // Example: an hours byte of 0x61 gives hour 1 and rate 3, which is 30 fps.
        return { hr & 0x1F, mn & 0x3F, sc & 0x3F, fr & 0x1F, (hr >> 5) & 3 };
    }

    bool isDropFrame() const noexcept { return rate == 2; }
    // Rates 2 and 3 both count 30 frame labels per second; rate 2 differs only in the labels it
    // skips.
    int framesPerSecond() const noexcept { return rate == 0 ? 24 : rate == 1 ? 25
                                                                             : 30; }

    /** The time some frames later (or earlier), wrapping at 24 hours; drop-frame time skips
        frames 0 and 1 of each minute that is not a tenth one. */
    Timecode plusFrames (int delta) const noexcept
    {
        // Drop-frame counts: ten minutes of 30-frame labels less the 18 skipped, and one minute
        // less the 2 skipped.
        constexpr juce::int64 dropFramesPerTenMinutes = 17982, dropFramesPerMinute = 1798;
        const juce::int64 fps = framesPerSecond();
        const juce::int64 totalMinutes = hours * 60 + minutes;
        // Converts the label to a frame count as if no labels were skipped.
        auto n = (totalMinutes * 60 + seconds) * fps + frames;
        juce::int64 framesPerDay = 86400 * fps;

        if (isDropFrame())
        {
            // Then removes the two labels skipped in each earlier non-tenth minute: 00:01:00;02 is
            // label 1802, less 2, so frame 1800.
            n -= 2 * (totalMinutes - totalMinutes / 10);
            // A drop-frame day is 144 blocks of ten minutes: 2589408 frames.
            framesPerDay = 24 * 6 * dropFramesPerTenMinutes;
        }

        // The double modulo keeps a negative result in range, so 2 frames back from 00:00:00:00 at
        // 30 fps gives 23:59:59:28.
        n = ((n + delta) % framesPerDay + framesPerDay) % framesPerDay;

        if (isDropFrame())
        {
            // Adds back the skipped labels, 18 for each full ten-minute block plus 2 for each
            // minute past its first: frame 1800 has rest 1800, (1800 - 2) / 1798 = 1, so 2 are
            // added, giving label 1802, which is 00:01:00;02.
            const auto tens = n / dropFramesPerTenMinutes;
            const auto rest = n % dropFramesPerTenMinutes;
            // rest - 2 is negative only in a tenth minute's first two frames, where nothing is skipped.
            n += 18 * tens + 2 * ((rest - 2) / dropFramesPerMinute);
        }

        // The copy keeps the rate; only the four time fields are overwritten.
        Timecode t = *this;
        t.frames = static_cast<int> (n % fps);
        t.seconds = static_cast<int> (n / fps % 60);
        t.minutes = static_cast<int> (n / (fps * 60) % 60);
        t.hours = static_cast<int> (n / (fps * 3600) % 24);
        return t;
    }

    juce::String toString() const
    {
        static const char* const rates[] = { "24 fps", "25 fps", "29.97 fps drop", "30 fps" };
        // Masking the rate with 3 keeps the table index in range.
        return print ("%02d:%02d:%02d:%02d %s", hours, minutes, seconds, frames, rates[rate & 3]);
    }
};

// Each name starts with a space so it can follow a number directly; unnamed controllers give the
// empty string.
const char* controllerName (int controller) noexcept
{
    switch (controller)
    {
        case 0: return " Bank Select";
        case 1: return " Modulation Wheel";
        case 2: return " Breath Controller";
        case 4: return " Foot Controller";
        case 5: return " Portamento Time";
        case 7: return " Volume";
        case 8: return " Balance";
        case 10: return " Pan";
        case 11: return " Expression";
        case 12: return " Effect Control 1";
        case 13: return " Effect Control 2";
        case 16: return " General Purpose 1";
        case 17: return " General Purpose 2";
        case 18: return " General Purpose 3";
        case 19: return " General Purpose 4";
        default: return "";
    }
}

// Only parameters with MSB 0 are named.
const char* registeredParameterName (int msb, int lsb) noexcept
{
    if (msb != 0)
        return "";

    switch (lsb)
    {
        case 0: return " Pitch Bend Sensitivity";
        case 1: return " Fine Tuning";
        case 2: return " Coarse Tuning";
        case 5: return " Modulation Depth Range";
        case 6: return " MPE Configuration";
        default: return "";
    }
}

// Unknown commands give nullptr rather than an empty string, so the caller can print the command
// byte instead.
const char* machineControlName (int command) noexcept
{
    switch (command)
    {
        case 0x01: return "Stop";
        case 0x02: return "Play";
        case 0x03: return "Deferred Play";
        case 0x04: return "Fast Forward";
        case 0x05: return "Rewind";
        case 0x06: return "Record Strobe";
        case 0x07: return "Record Exit";
        case 0x08: return "Record Pause";
        case 0x09: return "Pause";
        case 0x0A: return "Eject";
        case 0x0B: return "Chase";
        case 0x0C: return "Command Error Reset";
        case 0x0D: return "Reset";
        case 0x44: return "Locate";
        default: return nullptr;
    }
}

// An unknown ID is shown as its ID text in brackets.
juce::String manufacturerName (juce::uint32 key)
{
    if (const auto* name = MidiManufacturers::find (key))
        return *name;

    return "[" + MidiManufacturers::idText (key) + "]";
}

// The keys that decodeSysEx compares readId's result against to recognise universal non-real-time
// and real-time messages.
constexpr juce::uint32 universalNonRealTime = 0x7E0000, universalRealTime = 0x7F0000;
// Registered and non-registered: the first index of ChannelState::parameter.
constexpr int selectionKinds = 2;
} // namespace

//==============================================================================
struct MidiDecoder::ChannelState
{
    enum class Selection : juce::uint8
    {
        none,
        registered,
        nonRegistered
    };

    // Each controller MSB starts at -1, meaning none received yet.
    ChannelState() { controllerMsb.fill (-1); }

    // The parameter numbers as last selected, MSB then LSB; -1 before any.
    int parameter[selectionKinds][2] { { -1, -1 }, { -1, -1 } };
    Selection selection = Selection::none;
    int dataMsb = -1, dataLsb = -1;
    bool msbAwaitsLsb = false; // the last meaning came from an MSB that an LSB may complete
    bool runOpen = false; // the next data entry continues the parts before it (a selection)
    juce::uint64 runStart = 0, lastPart = 0; // device sequence numbers of the run's first and last parts

    std::array<juce::int8, 32> controllerMsb; // CC 0-31 as last received, -1 before any

    // The notes sounding, the latest last; a few suffice for the one note an MPE channel plays.
    std::array<juce::uint8, 4> notes {};
    int numNotes = 0;

    // Gives the two numbers of the selection in force, or nullptr when nothing is selected, when
    // either number is still unset, or when the selection is 127/127, the null parameter.
    const int* selectedParameter() const noexcept
    {
        if (selection == Selection::none)
            return nullptr;

        const auto* p = parameter[selection == Selection::registered ? 0 : 1];
        const auto isNull = p[0] == 127 && p[1] == 127;
        return p[0] >= 0 && p[1] >= 0 && ! isNull ? p : nullptr;
    }

    // Also forgets the data entry values, so a new selection never shows an old value.
    void closeSelection() noexcept
    {
        selection = Selection::none;
        dataMsb = dataLsb = -1;
        msbAwaitsLsb = runOpen = false;
    }

    /** Counts a part of the meaning being built; a run continues only when asked and when the
        part comes right after the previous one. Returns the run's length so far. */
    int addPart (juce::uint64 sequence, bool continues) noexcept
    {
        // The run continues only when asked and when this part is the device's very next message;
        // any message in between, on any channel, restarts it.
        if (! continues || lastPart + 1 != sequence)
            runStart = sequence;

        lastPart = sequence;
        // Capped at 2^20 so the length fits in an int.
        return static_cast<int> (juce::jmin<juce::uint64> (sequence - runStart + 1, 1 << 20));
    }

    // Removes the first matching note and shifts later ones down, keeping the order of arrival; a
    // note not held is ignored.
    void noteOff (int note) noexcept
    {
        for (int i = 0; i < numNotes; ++i)
        {
            if (notes[static_cast<size_t> (i)] == note)
            {
                for (int j = i + 1; j < numNotes; ++j)
                    notes[static_cast<size_t> (j - 1)] = notes[static_cast<size_t> (j)];
                --numNotes;
                return;
            }
        }
    }

    // A repeated note moves to the end; when four are held, the oldest is dropped to make room.
    void noteOn (int note) noexcept
    {
        noteOff (note);
        if (numNotes == static_cast<int> (notes.size()))
            noteOff (notes[0]);
        notes[static_cast<size_t> (numNotes++)] = static_cast<juce::uint8> (note);
    }

    // The most recent note still held, or -1 when none is.
    int soundingNote() const noexcept { return numNotes > 0 ? notes[static_cast<size_t> (numNotes - 1)] : -1; }
};

struct MidiDecoder::DeviceState
{
    juce::String name;
    juce::uint64 lastUse = 0;
    juce::uint64 sequence = 0; // counts the device's messages
    juce::uint8 previousStatus = 0;
    int previousData1 = -1;
    std::array<ChannelState, 16> channels;

    // MPE member channel counts for the lower and upper zones, set by the MPE Configuration RPN; 0
    // means the zone is off.
    int lowerZoneMembers = 0, upperZoneMembers = 0;

    // The last value received for each of the eight quarter-frame pieces.
    std::array<int, 8> pieces {};
    int lastPiece = -1, pieceRun = 0, direction = 0; // direction: 1 forward, -1 backward
    juce::uint64 quarterFrameRunStart = 0, lastQuarterFrame = 0;

    // Channels are 1 to 16: with 3 lower members, channels 2 to 4 are members; with 2 upper
    // members, channels 14 and 15 are.
    bool isMember (int channel) const noexcept
    {
        return (lowerZoneMembers > 0 && channel >= 2 && channel <= 1 + lowerZoneMembers)
               || (upperZoneMembers > 0 && channel >= 16 - upperZoneMembers && channel <= 15);
    }
};

//==============================================================================
MidiDecoder::MidiDecoder() = default;
MidiDecoder::~MidiDecoder() = default;

void MidiDecoder::reset()
{
    devices.clear();
    useCounter = 0;
    timecodeText.clear();
    songPositionText.clear();
}

const juce::String& MidiDecoder::getTimecodeText() const noexcept { return timecodeText; }
const juce::String& MidiDecoder::getSongPositionText() const noexcept { return songPositionText; }
int MidiDecoder::getNumDevices() const noexcept { return static_cast<int> (devices.size()); }

MidiDecoder::DeviceState& MidiDecoder::deviceFor (const juce::String& name)
{
    // Every lookup advances the counter, which stamps lastUse for the eviction below.
    ++useCounter;

    // Inputs hand on one shared string per device: look for the same string before comparing texts.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (auto& d : devices)
        {
            if (pass == 0 ? d->name.getCharPointer() == name.getCharPointer() : d->name == name)
            {
                d->lastUse = useCounter;
                return *d;
            }
        }
    }

    // Below maxDevices a new state is appended; at the limit, the least recently used state is
    // swapped to the back and replaced, which loses all its channel and timecode state.
    if (devices.size() < static_cast<size_t> (maxDevices))
    {
        devices.push_back (std::make_unique<DeviceState>());
    }
    else
    {
        auto* oldest = &devices.front();
        for (auto& d : devices)
            if (d->lastUse < (*oldest)->lastUse)
                oldest = &d;

        std::swap (*oldest, devices.back());
        devices.back() = std::make_unique<DeviceState>();
    }

    auto& device = *devices.back();
    device.name = name;
    device.lastUse = useCounter;
    return device;
}

std::optional<DecodedMessage> MidiDecoder::decode (const MidiEvent& event)
{
    // An empty event gives nothing and touches no device state.
    if (event.size() < 1)
        return {};

    auto& device = deviceFor (event.device);
    // Counted before decoding, so every handler sees this message's number in device.sequence,
    // including messages that give no meaning.
    ++device.sequence;

    // The low nibble gives channels 1 to 16; for system messages it is computed too, but their
    // handlers do not use it.
    const auto channel = (event.status() & 0x0F) + 1;
    auto& channelState = device.channels[static_cast<size_t> (channel - 1)];
    std::optional<DecodedMessage> meaning;

    switch (event.kind)
    {
        case MidiEventKind::controlChange:
            if (dataBytesValid (event, 2))
                meaning = decodeController (device, event);
            break;

        case MidiEventKind::noteOn:
            // Notes are tracked only so that MPE expression can name its note; a note itself gives
            // no meaning.
            if (dataBytesValid (event, 2))
                channelState.noteOn (event.data1());
            break;

        case MidiEventKind::noteOff:
        case MidiEventKind::noteOnVelocityZero:
            if (dataBytesValid (event, 2))
                channelState.noteOff (event.data1());
            break;

        case MidiEventKind::pitchBend:
            // Pitch bend is described only on an MPE member channel, centred on 8192: data 0, 64
            // gives +0 and 0, 0 gives -8192.
            if (dataBytesValid (event, 2) && device.isMember (channel))
                meaning = decodeMpeExpression (device, channel, "Pitch Bend", print ("%+d", event.data2() * 128 + event.data1() - 8192));
            break;

        case MidiEventKind::channelPressure:
            if (dataBytesValid (event, 1) && device.isMember (channel))
                meaning = decodeMpeExpression (device, channel, "Pressure", juce::String (event.data1()));
            break;

        case MidiEventKind::mtcQuarterFrame: meaning = decodeQuarterFrame (device, event); break;
        case MidiEventKind::songPosition: meaning = decodeSongPosition (event); break;
        case MidiEventKind::sysEx: meaning = decodeSysEx (event); break;

        case MidiEventKind::polyPressure:
        case MidiEventKind::programChange:
        case MidiEventKind::clock:
        case MidiEventKind::start:
        case MidiEventKind::stop:
        case MidiEventKind::continuePlayback:
        case MidiEventKind::activeSensing:
        case MidiEventKind::reset:
        case MidiEventKind::songSelect:
        case MidiEventKind::tuneRequest:
        case MidiEventKind::undefined:
            break;
    }

    // Remembered after every event, including those that gave no meaning, so the LSB check in
    // decodeController sees only the message directly before.
    device.previousStatus = event.status();
    device.previousData1 = event.size() > 1 ? event.data1() : -1;
    return meaning;
}

//==============================================================================
std::optional<DecodedMessage> MidiDecoder::decodeController (DeviceState& device, const MidiEvent& event)
{
    const auto channel = (event.status() & 0x0F) + 1;
    auto& state = device.channels[static_cast<size_t> (channel - 1)];
    const auto controller = event.data1();
    const auto value = event.data2();

    switch (controller)
    {
        case 98:
        case 99:
        case 100:
        case 101:
            // Parameter number selection always goes to decodeParameter.
            return decodeParameter (device, state, channel, controller, value);

        case 6:
        case 38:
        case 96:
        case 97:
            // Data entry outside a selection (none yet, or the null one) is a plain controller.
            if (state.selectedParameter() != nullptr)
                return decodeParameter (device, state, channel, controller, value);
            return {};

        case 121:
            // Reset All Controllers also resets the parameter selection to null.
            state.closeSelection();
            state.controllerMsb.fill (-1);
            return {};

        case 74:
            // CC 74 is described as MPE timbre only on a member channel; elsewhere it gives
            // nothing.
            if (device.isMember (channel))
                return decodeMpeExpression (device, channel, "Timbre (CC 74)", juce::String (value));
            return {};

        default: break;
    }

    if (controller < 32)
    {
        // Stores the MSB of a possible 14-bit pair but reports nothing until an LSB arrives.
        state.controllerMsb[static_cast<size_t> (controller)] = static_cast<juce::int8> (value);
        return {};
    }

    if (controller < 64)
    {
        const auto msbController = controller - 32;
        const auto msb = state.controllerMsb[static_cast<size_t> (msbController)];
        // An LSB on a channel that has seen no MSB for it is ignored.
        if (msb < 0)
            return {};

        // Right after its MSB the LSB completes it; later it only changes the fine part.
        const auto completes = device.previousStatus == event.status() && device.previousData1 == msbController;

        DecodedMessage m;
        // Example: CC 7 = 100 then CC 39 = 5 gives "CC 7/39 Volume = 12805 (14-bit)".
        m.text = print ("CC %d/%d%s = %d (14-bit)", msbController, controller, controllerName (msbController), msb * 128 + value);
        m.channel = channel;
        // Two parts, marked as replacing the previous result, when it directly follows its MSB;
        // one part otherwise.
        m.partCount = completes ? 2 : 1;
        m.replacesPrevious = completes;
        return m;
    }

    // Controllers 64 and above that are not handled above are not decoded.
    return {};
}

std::optional<DecodedMessage> MidiDecoder::decodeParameter (DeviceState& device, ChannelState& state, int channel, int controller, int value)
{
    using Selection = ChannelState::Selection;

    // Controllers 98 to 101 select a parameter: odd numbers carry its MSB and even numbers its
    // LSB; 100 and 101 are registered, 98 and 99 non-registered.
    if (controller >= 98)
    {
        const auto registered = controller >= 100;
        // Selection messages with no data entry yet continue one run, so a selection sent as MSB
        // then LSB counts as one.
        const auto wasSelecting = state.runOpen && state.dataMsb < 0;
        state.closeSelection();
        state.selection = registered ? Selection::registered : Selection::nonRegistered;
        // Only the number just sent is replaced; the other half stays from an earlier selection of
        // the same kind.
        state.parameter[registered ? 0 : 1][controller % 2 == 1 ? 0 : 1] = value;
        state.addPart (device.sequence, wasSelecting);
        state.runOpen = true;
        // A selection alone reports nothing; its parts are counted into the run that the data
        // entry reports.
        return {};
    }

    const auto* parameter = state.selectedParameter();
    jassert (parameter != nullptr);
    const char* change = "";
    DecodedMessage m;
    m.channel = channel;

    switch (controller)
    {
        case 6:
        {
            // Some devices send the LSB first: one right before the MSB belongs to it.
            const auto lsbFirst = state.dataMsb < 0 && state.dataLsb >= 0 && state.lastPart + 1 == device.sequence;
            // When runOpen is set, partCount includes the selection before it: CC 101, CC 100 and
            // CC 6 back to back give 3.
            m.partCount = state.addPart (device.sequence, state.runOpen);
            state.dataMsb = value;
            // An earlier LSB is kept only when it came in the message just before; otherwise the
            // MSB starts without a fine part.
            state.dataLsb = lsbFirst ? state.dataLsb : -1;
            // The next CC 38 then completes this MSB.
            state.msbAwaitsLsb = true;
            break;
        }

        case 38:
        {
            const auto completes = state.msbAwaitsLsb;
            m.partCount = state.addPart (device.sequence, completes || state.runOpen);
            state.dataLsb = value;
            state.msbAwaitsLsb = false;

            if (state.dataMsb < 0)
                return {}; // an LSB before any MSB: a part of what the MSB will say

            // An LSB completing an MSB already reported replaces that report: CC 101, 100, 6 and
            // 38 back to back give partCount 4 with replacesPrevious.
            m.replacesPrevious = completes && m.partCount > 1;
            break;
        }

        default:
        {
            // Increment and decrement step the value as it was last given: 14 bits after an LSB.
            const auto step = controller == 96 ? 1 : -1;
            change = step > 0 ? " (increment)" : " (decrement)";
            m.partCount = state.addPart (device.sequence, state.runOpen);
            state.msbAwaitsLsb = false;

            if (state.dataMsb >= 0 && state.dataLsb >= 0)
            {
                // With both bytes, the step applies to the 14-bit value, clamped to 0 to 16383:
                // 0/127 incremented becomes 1/0.
                const auto v = juce::jlimit (0, 16383, state.dataMsb * 128 + state.dataLsb + step);
                state.dataMsb = v / 128;
                state.dataLsb = v % 128;
            }
            else if (state.dataMsb >= 0)
            {
                // With only an MSB, the step applies to the MSB, clamped to 0 to 127.
                state.dataMsb = juce::jlimit (0, 127, state.dataMsb + step);
            }
            break;
        }
    }

    // Any data entry ends the run, so the next one counts from itself unless it is an LSB
    // completing an MSB.
    state.runOpen = false;

    const auto registered = state.selection == Selection::registered;
    const auto name = print ("%s %d/%d%s", registered ? "RPN" : "NRPN", parameter[0], parameter[1],
    registered ? registeredParameterName (parameter[0], parameter[1]) : "");

    // An increment or decrement with no value yet reports the step alone.
    if (state.dataMsb < 0)
    {
        m.text = name + (controller == 96 ? " Increment" : " Decrement");
        return m;
    }

    const auto fine = state.dataLsb >= 0;
    const auto msb = state.dataMsb;
    const auto lsb = fine ? state.dataLsb : 0;
    const auto value14 = msb * 128 + lsb;
    // Without an LSB the raw value is the 7-bit MSB; with one it is the 14-bit value.
    const auto raw = fine ? value14 : msb;

    if (registered && parameter[0] == 0)
    {
        switch (parameter[1])
        {
            case 0:
                // Pitch bend sensitivity: MSB semitones, LSB cents, so 2/0 reads "2 semitones 0
                // cents".
                m.text = name + " = " + semitonesAndCents (msb, lsb) + change;
                return m;

            case 1:
            {
                // Centred at 8192, or at 64 without an LSB, with 100 cents at full scale: 64/0
                // reads +0.0, and 96/0 (12288) reads +50.0.
                const auto cents = fine ? (value14 - 8192) * 100.0 / 8192.0 : (msb - 64) * 100.0 / 64.0;
                m.text = name + print (" = %d (%+.1f cents)%s", raw, cents, change);
                return m;
            }

            case 2:
                // Coarse tuning is centred at 64, so an MSB of 66 reads +2 semitones.
                m.text = name + print (" = %d (%+d semitones)%s", raw, msb - 64, change);
                return m;

            case 5:
                // The LSB counts 100/128 of a cent.
                m.text = name + " = " + semitonesAndCents (msb, juce::roundToInt (lsb * 100.0 / 128.0)) + change;
                return m;

            case 6:
                // MPE configuration applies only on channels 1 and 16; elsewhere it shows as a
                // plain RPN value.
                if (channel == 1 || channel == 16)
                {
                    // MPE: the zone's master channel is 1 (lower) or 16 (upper); a zone that
                    // overlaps the other shrinks it.
                    const auto members = juce::jmin (15, msb);
                    // Example: a lower zone of 10 while the upper zone has 7 gives 17, which is 15
                    // or more, so the upper zone shrinks to 4.
                    auto& own = channel == 1 ? device.lowerZoneMembers : device.upperZoneMembers;
                    auto& other = channel == 1 ? device.upperZoneMembers : device.lowerZoneMembers;
                    own = members;
                    if (own + other >= 15)
                        other = juce::jmax (0, 14 - own);

                    const auto* zone = channel == 1 ? "Lower" : "Upper";
                    // Upper members count down from channel 15, so 3 members are channels 13 to
                    // 15.
                    const auto first = channel == 1 ? 2 : 16 - members;
                    const auto last = channel == 1 ? 1 + members : 15;

                    if (members == 0)
                        m.text = print ("MPE %s Zone off", zone);
                    else if (members == 1)
                        m.text = print ("MPE %s Zone: 1 member channel (%d)", zone, first);
                    else
                        m.text = print ("MPE %s Zone: %d member channels (%d-%d)", zone, members, first, last);
                    return m;
                }

                m.text = name + print (" = %d%s", raw, change);
                return m;

            default: break;
        }
    }

    m.text = name + print (" = %d%s", raw, change);
    return m;
}

std::optional<DecodedMessage> MidiDecoder::decodeMpeExpression (DeviceState& device, int channel, const char* what, const juce::String& value)
{
    // Names the channel's most recent sounding note when there is one.
    const auto note = device.channels[static_cast<size_t> (channel - 1)].soundingNote();

    DecodedMessage m;
    m.channel = channel;
    m.text = note >= 0 ? print ("MPE Ch %d Note %s %s = ", channel, MidiEventText::noteName (note), what)
                       : print ("MPE Ch %d %s = ", channel, what);
    m.text += value;
    return m;
}

//==============================================================================
std::optional<DecodedMessage> MidiDecoder::decodeQuarterFrame (DeviceState& device, const MidiEvent& event)
{
    if (! dataBytesValid (event, 1))
        return {};

    const auto seq = device.sequence;
    // The run of consecutive quarter frames behind partCount restarts whenever any other message
    // from the device comes in between.
    if (device.lastQuarterFrame + 1 != seq)
        device.quarterFrameRunStart = seq;
    device.lastQuarterFrame = seq;

    // Bits 4 to 6 of the data byte give the piece number 0 to 7; the low nibble is the piece's
    // value.
    const auto piece = (event.data1() >> 4) & 7;
    // A step needs a previous piece in the run; pieces must step by one, wrapping from 7 to 0
    // going forward and from 0 to 7 going backward.
    const auto forward = device.pieceRun > 0 && piece == ((device.lastPiece + 1) & 7);
    const auto backward = device.pieceRun > 0 && piece == ((device.lastPiece + 7) & 7);

    if (forward || backward)
    {
        const auto direction = forward ? 1 : -1;
        if (device.direction != direction)
            device.pieceRun = 1; // the piece before this one starts the run in the new direction
        device.direction = direction;
        ++device.pieceRun;
    }
    else
    {
        // Any other piece, including the first, starts a new run of one with no direction.
        device.pieceRun = 1;
        device.direction = 0;
    }

    device.lastPiece = piece;
    device.pieces[static_cast<size_t> (piece)] = event.data1() & 0x0F;

    // A set is complete at piece 7 going forward, at piece 0 going backward.
    const auto complete = device.pieceRun >= 8 && piece == (device.direction > 0 ? 7 : 0);
    if (! complete)
        return {};

    const auto& p = device.pieces;
    Timecode time;
    // Pieces 0 and 1 give the 5-bit frames, 2 and 3 the seconds, 4 and 5 the minutes (6 bits
    // each), and 6 and 7 the 5-bit hours, with the rate in bits 1 and 2 of piece 7.
    time.frames = p[0] | (p[1] & 1) << 4;
    time.seconds = p[2] | (p[3] & 3) << 4;
    time.minutes = p[4] | (p[5] & 3) << 4;
    time.hours = p[6] | (p[7] & 1) << 4;
    time.rate = (p[7] >> 1) & 3;

    // The set tells the time when its first piece was sent; two frames have passed since, in
    // the direction the time runs.
    const auto running = time.plusFrames (device.direction > 0 ? 2 : -2);
    // Also kept for getTimecodeText.
    timecodeText = running.toString() + (device.direction < 0 ? " (backward)" : "");

    DecodedMessage m;
    m.text = "MTC " + timecodeText;
    // The consecutive quarter frames behind this result, at most 8.
    m.partCount = static_cast<int> (juce::jmin<juce::uint64> (8, seq - device.quarterFrameRunStart + 1));
    return m;
}

std::optional<DecodedMessage> MidiDecoder::decodeSongPosition (const MidiEvent& event)
{
    if (! dataBytesValid (event, 2))
        return {};

    // The pointer counts MIDI beats: sixteenth notes, four to a beat in 4/4.
    const auto sixteenths = event.data2() * 128 + event.data1();
    // Sixteen sixteenths to a 4/4 bar, counted from 1: pointer 37 is bar 3, beat 2, sixteenth 2.
    const auto bar = sixteenths / 16 + 1;
    const auto beat = sixteenths % 16 / 4 + 1;
    const auto sixteenth = sixteenths % 4 + 1;

    songPositionText = print ("Bar %d Beat %d Sixteenth %d (4/4)", bar, beat, sixteenth);

    DecodedMessage m;
    m.text = print ("Song Position %d.%d.%d (4/4)", bar, beat, sixteenth);
    return m;
}

std::optional<DecodedMessage> MidiDecoder::decodeSysEx (const MidiEvent& event)
{
    // The data between F0 and F7 (a message cut short has no F7).
    const auto* data = event.bytes() + 1;
    // size counts the bytes after F0, then leaves out a final F7 if there is one.
    auto size = event.size() - 1;
    if (size > 0 && data[size - 1] == 0xF7)
        --size;

    DecodedMessage m;

    juce::uint32 id = 0;
    const auto idLength = MidiManufacturers::readId (data, size, id);
    // A zero length covers both empty data and data from which readId reads no ID.
    if (idLength == 0)
    {
        m.text = size == 0 ? juce::String ("SysEx (empty)") : print ("SysEx [00] %d bytes", size);
        return m;
    }

    // A universal message needs a device byte and two sub-ID bytes after its ID byte.
    if ((id == universalNonRealTime || id == universalRealTime) && size >= 4)
    {
        const auto deviceText = print (" (device %02X)", data[1]);
        // The two sub-IDs combined into one value, so sub-IDs 06 and 01 give 0x0601.
        const auto subId = data[2] << 8 | data[3];

        if (id == universalNonRealTime)
        {
            switch (subId)
            {
                case 0x0601:
                    m.text = "Identity Request" + deviceText;
                    return m;

                case 0x0602:
                {
                    juce::uint32 replyId = 0;
                    const auto replyIdLength = MidiManufacturers::readId (data + 4, size - 4, replyId);
                    // A reply needs its manufacturer ID plus eight bytes of family, model and
                    // version; a shorter one falls through to the generic text at the end.
                    if (replyIdLength == 0 || size < 4 + replyIdLength + 8)
                        break;

                    const auto* r = data + 4 + replyIdLength;
                    m.text = "Identity Reply" + deviceText + ": " + manufacturerName (replyId)
                             + print (", family %02X %02X, model %02X %02X, version %02X %02X %02X %02X", r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
                    return m;
                }

                case 0x0901: m.text = "GM System On" + deviceText; return m;
                case 0x0902: m.text = "GM System Off" + deviceText; return m;
                case 0x0903: m.text = "GM2 System On" + deviceText; return m;
                default: break;
            }
        }
        else
        {
            switch (subId)
            {
                case 0x0101:
                    if (size < 8)
                        break;

                    timecodeText = Timecode::fromBytes (data[4], data[5], data[6], data[7]).toString();
                    m.text = "MTC Full Frame " + timecodeText + deviceText;
                    return m;

                case 0x0401:
                case 0x0402:
                {
                    if (size < 6)
                        break;

                    // A 14-bit value sent LSB first, each byte masked to 7 bits; balance is shown
                    // relative to 8192.
                    const auto value = (data[5] & 0x7F) * 128 + (data[4] & 0x7F);
                    m.text = subId == 0x0401 ? print ("Master Volume = %d", value) : print ("Master Balance = %+d", value - 8192);
                    m.text += deviceText;
                    return m;
                }

                default: break;
            }

            // A first sub-ID of 06 is a machine control command, and data[3] holds the command.
            if (data[2] == 0x06)
            {
                const auto command = data[3];
                const auto* name = machineControlName (command);
                m.text = name != nullptr ? juce::String ("MMC ") + name : print ("MMC Command %02X", command);

                // Locate to a time: 44 06 01 hr mn sc fr sf.
                if (command == 0x44 && size >= 10 && data[4] == 0x06 && data[5] == 0x01)
                    m.text += " " + Timecode::fromBytes (data[6], data[7], data[8], data[9]).toString();

                m.text += deviceText;
                return m;
            }
        }
    }

    // Anything not decoded above, including short or unrecognised universal messages, is shown by
    // manufacturer and data length.
    m.text = "SysEx " + manufacturerName (id) + print (" %d bytes", size);
    return m;
}
} // namespace Corvane
