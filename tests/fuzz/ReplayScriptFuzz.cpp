// Fuzzes the replay tool's script reader with the bytes of a script file: read whole, and read
// for playing, where the commands are parsed again one at a time as they play.
#include <ReplayScript.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::String error;
    const auto script = Corvane::ReplayScript::parseBytes (data, size, error);

    // Either a script or a reason, never both and never neither.
    if (script.has_value() == error.isNotEmpty())
        __builtin_trap();

    // Read for playing: the same verdict, and the same commands handed out in the same order.
    juce::String streamedError;
    const auto streamed = Corvane::ReplayScript::readForPlaying (juce::MemoryBlock (data, size), streamedError);
    if (streamed.has_value() != script.has_value() || streamedError != error)
        __builtin_trap();

    if (streamed)
    {
        Corvane::ReplayScript::Cursor cursor (*streamed);
        Corvane::ReplayScript::Command command;
        size_t index = 0;
        while (cursor.next (command))
        {
            if (index >= script->commands.size() || script->commands[index].lineNumber != command.lineNumber
                || script->commands[index].kind != command.kind || script->commands[index].timeMs != command.timeMs)
                __builtin_trap();
            ++index;
        }
        if (index != script->commands.size() || streamed->devices.size() != script->devices.size())
            __builtin_trap();
    }
    return 0;
}
