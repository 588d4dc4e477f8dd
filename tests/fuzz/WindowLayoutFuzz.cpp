// Fuzzes the reading of DisplayWindows.xml, the display windows' layout.
#include <services/ExternalFileReader.h>
#include <windows/DisplayWindowLayoutFile.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::String problem;
    if (const auto xml = Corvane::ExternalFileReader::parseXml (data, size, "DisplayWindows", problem))
    {
        // Only the windows "A" to "Z", each once.
        if (Corvane::DisplayWindowLayoutFile::fromXml (*xml).windows.size() > 26)
            __builtin_trap();
    }
    else if (problem.isEmpty())
    {
        __builtin_trap();
    }
    return 0;
}
