// Fuzzes the decoder of what devices mean with a byte stream of MIDI messages from up to four
// devices: each message is a device byte, a length byte and that many bytes (whatever they are,
// as a broken device may send), fed through the same step the intake's dispatch takes.
#include <midi/MidiUnderstanding.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const juce::String devices[] = { "Keys", "Pads", "Synth", "Clock" };
    Corvane::MidiUnderstanding understanding;

    size_t pos = 0;
    while (pos + 2 <= size)
    {
        const auto& device = devices[data[pos] % 4];
        const auto length = juce::jmin<size_t> (1 + data[pos + 1] % 64, size - pos - 2);
        pos += 2;

        if (length == 0)
            break;

        // A message starts with a status byte, as the intake hands on only such messages.
        juce::HeapBlock<juce::uint8> bytes (length);
        std::memcpy (bytes.get(), data + pos, length);
        bytes[0] |= 0x80;
        pos += length;

        auto event = Corvane::MidiEvent::make (juce::MidiMessage (bytes.get(), static_cast<int> (length)), device, 0, 0);
        understanding.understand (event);

        if (event.meaning != nullptr && event.meaning->parts.isEmpty())
            __builtin_trap(); // a meaning always names what it was made of
    }

    return 0;
}
