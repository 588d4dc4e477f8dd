/*
 * Formats local wall-clock times with milliseconds into a fixed 23-character layout: localParts
 * splits the milliseconds into a local calendar time and the leftover milliseconds,
 * writeDateTimeMillis writes the digits into the caller's buffer, and the string forms wrap it.
 */
#include "services/TimestampFormat.h"

#include <ctime>

namespace Corvane
{
namespace
{
std::tm localParts (juce::int64 millisSinceEpoch, int& millis) noexcept
{
    auto seconds = millisSinceEpoch / 1000;
    millis = static_cast<int> (millisSinceEpoch % 1000);

    // Division truncates toward zero, so before 1970 the remainder is negative: -1500 gives -1 s
    // and -500 ms, corrected to -2 s and 500 ms.
    if (millis < 0)
    {
        millis += 1000;
        --seconds;
    }

    const auto t = static_cast<std::time_t> (seconds);
    std::tm parts {};
    localtime_r (&t, &parts);
    return parts;
}
} // namespace

int TimestampFormat::writeDateTimeMillis (juce::int64 millisSinceEpoch, char* out) noexcept
{
    int millis = 0;
    const auto t = localParts (millisSinceEpoch, millis);

    const auto put = [&out] (int value, int digits, char separator)
    {
        // Digits go in from the right, so smaller values are zero-padded, and a larger value keeps
        // only its lowest digits.
        for (int i = digits - 1; i >= 0; --i)
        {
            out[i] = static_cast<char> ('0' + value % 10);
            value /= 10;
        }

        out += digits;

        if (separator != 0)
            *out++ = separator;
    };

    put ((t.tm_year + 1900) % 10000, 4, '-');
    put (t.tm_mon + 1, 2, '-');
    put (t.tm_mday, 2, ' ');
    put (t.tm_hour, 2, ':');
    put (t.tm_min, 2, ':');
    put (t.tm_sec, 2, '.');
    put (millis, 3, 0);
    *out = '\0';
    return dateTimeLength;
}

juce::String TimestampFormat::dateTimeMillis (juce::Time time)
{
    char text[dateTimeLength + 1];
    writeDateTimeMillis (time.toMilliseconds(), text);
    return juce::String (text);
}

juce::String TimestampFormat::timeMillis (juce::Time time)
{
    char text[dateTimeLength + 1];
    writeDateTimeMillis (time.toMilliseconds(), text);
    // Skips the 11 characters "YYYY-MM-DD " to leave only the time.
    return juce::String (text + 11);
}
} // namespace Corvane
