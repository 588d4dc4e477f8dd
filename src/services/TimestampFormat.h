#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** Local wall-clock time stamps with real milliseconds.

    juce::Time::formatted hands its pattern to strftime, which has no milliseconds, so the
    traffic log, the data file and the auxiliary list rows all use these instead:
    "2026-12-12 23:52:30.123" and "23:52:30.123". */
struct TimestampFormat final
{
    /** Characters written by writeDateTimeMillis, without the terminating NUL. */
    static constexpr int dateTimeLength = 23;

    /** Writes "YYYY-MM-DD HH:MM:SS.mmm" and a NUL into out (at least 24 bytes); returns 23. */
    static int writeDateTimeMillis (juce::int64 millisSinceEpoch, char* out) noexcept;

    static juce::String dateTimeMillis (juce::Time time);

    /** "HH:MM:SS.mmm" */
    static juce::String timeMillis (juce::Time time);

    /** True when a log line starts with a date and time and a space ("2026-12-12 23:52:30.123 "). */
    static bool startsWithDateTime (const juce::String& line)
    {
        return line.length() > dateTimeLength && line[4] == '-' && line[dateTimeLength] == ' ';
    }
};
} // namespace Corvane
