// Fuzzes the reading of settings.xml: the checked parse, then the settings taken from it.
#include <app/AppSettingsFile.h>
#include <services/ExternalFileReader.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::String problem;
    if (const auto xml = Corvane::ExternalFileReader::parseXml (data, size, Corvane::AppSettingsFile::rootTag, problem))
        Corvane::AppSettingsFile::fromXml (*xml);
    else if (problem.isEmpty())
        __builtin_trap();
    return 0;
}
