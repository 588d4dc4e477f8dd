#pragma once

#include "midi/MidiEventKind.h"
#include "settings/SavedAppearanceSettingsManager.h"

namespace Corvane
{
/** The cascade's grouping of messages for colours and mutes. The first nine are the kinds a
    device's settings record colours and mutes, in the panels' order; "other" is never muted
    and drawn in the MPE colour. */
enum class MessageCategory
{
    noteOn,
    noteOff,
    controller,
    pitchBend,
    pressure,
    programChange,
    clock,
    sysEx,
    mpe,
    other
};

/** The one table from event kinds to categories. Poly pressure and CC 74 (timbre) are MPE's
    per-note expression, so they are drawn and muted as MPE. */
MessageCategory categoryOf (MidiEventKind kind, int controller) noexcept;

juce::Colour colorOf (const DisplaySettings& settings, MessageCategory category) noexcept;
bool isMuted (const DisplaySettings& settings, MessageCategory category) noexcept;
} // namespace Corvane
