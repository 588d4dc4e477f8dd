// Fuzzes the repair of MidiData.json: the bytes are the data file as a run left it.
#include <services/MidiDataFileRepair.h>

#include <cstring>
#include <string>
#include <string_view>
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
    // Compared as bytes: the input may hold NUL bytes, where a text would end.
    const std::string_view bytes (static_cast<const char*> (after.getData()), after.getSize());
    const auto closing = std::string (MidiDataFileRepair::documentClosing) + "\n";
    if (outcome == MidiDataFileRepair::Outcome::intact && (after.getSize() != size || (size > 0 && std::memcmp (after.getData(), data, size) != 0)))
        __builtin_trap();
    if ((outcome == MidiDataFileRepair::Outcome::closed || outcome == MidiDataFileRepair::Outcome::closedAndMovedTail)
        && (bytes.size() < closing.size() || bytes.substr (bytes.size() - closing.size()) != closing))
        __builtin_trap();

    folder().deleteRecursively();
    folder().createDirectory();
    return 0;
}
