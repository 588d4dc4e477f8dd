// Fuzzes the Standard MIDI File reader the replay tool plays files through.
#include <ReplayScript.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::String error;
    const auto script = Corvane::ReplayScript::fromMidiFile (data, size, 1.0, error);

    // A file that plays has at least one message, every one of them with bytes, in time order.
    if (script.has_value())
    {
        if (script->commands.empty())
            __builtin_trap();
        juce::int64 last = 0;
        for (const auto& command : script->commands)
        {
            if (command.message.getRawDataSize() <= 0 || command.timeMs < last)
                __builtin_trap();
            last = command.timeMs;
        }
    }
    else if (error.isEmpty())
    {
        __builtin_trap();
    }
    return 0;
}
