#include "midi/MidiUnderstanding.h"

namespace Corvane
{
MidiUnderstanding::Recent& MidiUnderstanding::recentFor (const juce::String& device)
{
    // Names handed on from one input share their text, so the address test is the common hit.
    for (auto& r : recent)
        if (r.device.getCharPointer() == device.getCharPointer() || r.device == device)
            return r;

    // Destroyed, not moved over: the framework's move assignment of a MidiMessage would not
    // free the bytes of a long message (a SysEx) it replaces.
    if (recent.size() >= static_cast<size_t> (MidiDecoder::maxDevices))
        recent.pop_front();

    // A device seen again after it made room numbers on above every number handed out, so no
    // line of its earlier messages can pass for a part of a new meaning.
    recent.push_back ({ device, {}, 0, 0, understood });
    return recent.back();
}

void MidiUnderstanding::understand (MidiEvent& event)
{
    auto& mine = recentFor (event.device);
    mine.messages[mine.next] = event.message;
    mine.next = (mine.next + 1) % partsKept;
    mine.count = juce::jmin (mine.count + 1, partsKept);
    event.serial = ++mine.serial;
    ++understood;

    const auto decoded = decoder.decode (event);
    if (! decoded.has_value())
        return;

    auto meaning = std::make_shared<MidiEvent::Meaning>();
    meaning->text = decoded->text;
    meaning->channel = decoded->channel;
    meaning->replacesPrevious = decoded->replacesPrevious;

    // The parts, oldest first, as far back as they are kept.
    const auto parts = juce::jlimit<size_t> (1, mine.count, static_cast<size_t> (juce::jmax (1, decoded->partCount)));
    for (size_t i = parts; i > 0; --i)
    {
        const auto& part = mine.messages[(mine.next + partsKept - i) % partsKept];
        meaning->parts.add (juce::String::toHexString (part.getRawData(), juce::jmin (part.getRawDataSize(), 64)).toUpperCase()
                            + (part.getRawDataSize() > 64 ? " ..." : ""));
    }

    event.meaning = std::move (meaning);
}

void MidiUnderstanding::reset()
{
    decoder.reset();
    recent.clear();
    understood = 0;
}
} // namespace Corvane
