// Fuzzes the replay tool's script reader with the bytes of a script file.
#include <ReplayScript.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::String error;
    const auto script = Corvane::ReplayScript::parseBytes (data, size, error);

    // Either a script or a reason, never both and never neither.
    if (script.has_value() == error.isNotEmpty())
        __builtin_trap();
    return 0;
}
