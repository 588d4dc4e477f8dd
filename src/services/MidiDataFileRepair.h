#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** Keeps "MidiData.json" readable after a run that did not finish (a crash, SIGKILL, power
    loss): the file is a stream of JSON documents, one per run, and the next run appends to it.

    When the last document is unterminated, it is closed where it can be (after its last
    complete event, or after its header when no event is whole); bytes that cannot be kept in
    the document, bytes after a whole last document, or a last document that cannot be closed
    at all, are moved into a dated side file beside it. The file is changed only once that
    side file is written whole; nothing is deleted. */
class MidiDataFileRepair final
{
public:
    enum class Outcome
    {
        intact, // missing, empty, or every document complete
        closed, // the last document was closed; nothing had to be moved
        closedAndMovedTail, // closed after its last complete event; the rest moved aside
        movedTail, // the last document was whole; the bytes after it were moved aside
        movedAside, // the last document could not be closed and was moved aside
        failed // the file could not be read or changed
    };

    /** Checks the file and repairs it; report is set to one line for the user (empty when intact). */
    static Outcome repair (const juce::File& file, juce::String& report);

    /** Where the last complete top-level JSON value of text ends, and whether only white space
        follows it; text is a stream of documents. Strings and escapes are honoured. */
    static bool endsWithCompleteDocument (const char* text, size_t size);

    /** True when text is exactly one JSON object, strictly as the JSON standard has it (no
        trailing commas, no raw control characters in strings), with only white space around
        it. Nesting costs no stack: a run of 100,000 brackets is simply not a document. */
    static bool isJsonDocument (const char* text, size_t size);

    /** What the writer puts after the last event to end a document. */
    static const char* const documentClosing;
};
} // namespace Corvane
