// Fuzzes the reading of DisplaySettings.xml into the appearance store.
#include <services/ExternalFileReader.h>
#include <settings/DisplaySettingsFile.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The store announces changes through the message queue, which goes after the store.
    juce::MessageManager::getInstance();
    std::atexit ([]
    {
        juce::MessageManager::deleteInstance();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // One store for the run: its change message is posted once and never piles up.
    static Corvane::SavedAppearanceSettingsManager store;

    juce::String problem;
    if (const auto xml = Corvane::ExternalFileReader::parseXml (data, size, "CorvaneDisplaySettings", problem))
    {
        if (! Corvane::DisplaySettingsFile::fromXml (store, *xml))
            __builtin_trap();
        store.getSettings ("Keys");
    }
    else if (problem.isEmpty())
    {
        __builtin_trap();
    }
    return 0;
}
