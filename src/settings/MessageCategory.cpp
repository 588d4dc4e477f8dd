/*
 * Maps each MIDI event kind to the category used for colour and mute lookup, then reads the colour
 * or the mute flag of that category from a settings record. categoryOf uses a table indexed by the
 * enum's value, with one exception for controller 74; colorOf and isMuted each switch on the
 * category.
 */
#include "settings/MessageCategory.h"

namespace Corvane
{
MessageCategory categoryOf (MidiEventKind kind, int controller) noexcept
{
    // One row per event kind, in the order of MidiEventKind.
    static constexpr MessageCategory categories[numMidiEventKinds] = {
        MessageCategory::noteOn, // noteOn
        MessageCategory::noteOff, // noteOff
        MessageCategory::noteOff, // noteOnVelocityZero
        MessageCategory::controller, // controlChange (CC 74: mpe, below)
        MessageCategory::pitchBend, // pitchBend
        MessageCategory::mpe, // polyPressure
        MessageCategory::pressure, // channelPressure
        MessageCategory::programChange, // programChange
        MessageCategory::clock, // clock
        MessageCategory::clock, // start
        MessageCategory::clock, // stop
        MessageCategory::clock, // continuePlayback
        MessageCategory::other, // activeSensing
        MessageCategory::other, // reset
        MessageCategory::other, // songPosition
        MessageCategory::other, // songSelect
        MessageCategory::other, // mtcQuarterFrame
        MessageCategory::other, // tuneRequest
        MessageCategory::sysEx, // sysEx
        MessageCategory::other, // undefined
    };

    // Checked before the table because the table's controlChange row gives controller; the
    // controller number is ignored for every other kind.
    if (kind == MidiEventKind::controlChange && controller == 74)
        return MessageCategory::mpe;

    // Indexes by the enum's value, so the table must keep MidiEventKind's order:
    // noteOnVelocityZero, with value 2, reads the third row and counts as noteOff.
    return categories[static_cast<size_t> (kind)];
}

juce::Colour colorOf (const DisplaySettings& s, MessageCategory category) noexcept
{
    switch (category)
    {
        case MessageCategory::noteOn: return s.noteOnColor;
        case MessageCategory::noteOff: return s.noteOffColor;
        case MessageCategory::controller: return s.controllerColor;
        case MessageCategory::pitchBend: return s.pitchBendColor;
        case MessageCategory::pressure: return s.pressureColor;
        case MessageCategory::programChange: return s.programChangeColor;
        case MessageCategory::clock: return s.clockColor;
        case MessageCategory::sysEx: return s.sysExColor;
        // Both mpe and other fall through to the mpeColor return after the switch.
        case MessageCategory::mpe:
        case MessageCategory::other: break;
    }
    return s.mpeColor;
}

bool isMuted (const DisplaySettings& s, MessageCategory category) noexcept
{
    switch (category)
    {
        case MessageCategory::noteOn: return s.muteNoteOn;
        case MessageCategory::noteOff: return s.muteNoteOff;
        case MessageCategory::controller: return s.muteController;
        case MessageCategory::pitchBend: return s.mutePitchBend;
        case MessageCategory::pressure: return s.mutePressure;
        case MessageCategory::programChange: return s.muteProgramChange;
        case MessageCategory::clock: return s.muteClock;
        case MessageCategory::sysEx: return s.muteSysEx;
        case MessageCategory::mpe: return s.muteMpe;
        // "other" falls through to false, so those messages can never be hidden.
        case MessageCategory::other: break;
    }
    return false;
}
} // namespace Corvane
