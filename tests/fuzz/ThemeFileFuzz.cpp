// Fuzzes the reading of a .theme file.
#include <theme/ThemeManager.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::String problem;
    const auto theme = Corvane::ThemeManager::parseThemeFile (data, size, problem);
    if (! theme.has_value() && problem.isEmpty())
        __builtin_trap();
    return 0;
}
