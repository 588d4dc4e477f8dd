// Fuzzes the repair of MidiData.json: the bytes are the data file as a run left it.
#include <services/MidiDataFileRepair.h>

#include <cstring>
#include <unistd.h>

namespace
{
juce::File folder()
{
    static const auto made = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-fuzz-repair-" + juce::String (getpid()));
        f.createDirectory();
        return f;
    }();
    return made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    using Corvane::MidiDataFileRepair;
    const auto file = folder().getChildFile ("MidiData.json");
    if (! file.replaceWithData (data, size) && size > 0)
        return 0;

    juce::String report;
    const auto outcome = MidiDataFileRepair::repair (file, report);

    // Intact leaves every byte; a closed record ends with the writer's closing.
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    const auto text = after.toString();
    if (outcome == MidiDataFileRepair::Outcome::intact && (after.getSize() != size || (size > 0 && std::memcmp (after.getData(), data, size) != 0)))
        __builtin_trap();
    if ((outcome == MidiDataFileRepair::Outcome::closed || outcome == MidiDataFileRepair::Outcome::closedAndMovedTail)
        && ! text.endsWith (juce::String (MidiDataFileRepair::documentClosing) + "\n"))
        __builtin_trap();

    folder().deleteRecursively();
    folder().createDirectory();
    return 0;
}
