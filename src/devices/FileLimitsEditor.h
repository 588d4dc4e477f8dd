#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace Corvane
{
/** The settings window's row of file limits: how large the traffic log and the data file may
    grow (in MiB) and how many older files of each are kept. An entry is taken on Return or
    when the field loses focus, brought into range, and shown as it is kept. */
class FileLimitsEditor final : public juce::Component
{
public:
    struct Limits
    {
        juce::int64 logMaxBytes = 0;
        int logKeep = 0;
        juce::int64 dataMaxBytes = 0;
        int dataKeep = 0;

        bool operator== (const Limits& other) const noexcept
        {
            return logMaxBytes == other.logMaxBytes && logKeep == other.logKeep && dataMaxBytes == other.dataMaxBytes && dataKeep == other.dataKeep;
        }
    };

    static constexpr juce::int64 minMaxBytes = 65536;
    static constexpr juce::int64 maxMaxBytes = juce::int64 (1) << 39;
    static constexpr int maxKeep = 99;
    static constexpr int rowHeight = 24;
    static constexpr int preferredHeight = 3 * rowHeight + 10;

    FileLimitsEditor();

    /** Shows the limits without telling onChange. */
    void setLimits (const Limits& limits);
    const Limits& getLimits() const noexcept { return limits; }

    /** Told after an entry changed a limit. */
    std::function<void (const Limits&)> onChange;

    enum Field
    {
        logSize,
        logKeep,
        dataSize,
        dataKeep,
        numFields
    };
    juce::TextEditor& getField (Field field) noexcept { return fields[field]; }

    /** "10" for 10 MiB, "0.0625" for 64 KiB. */
    static juce::String mebibytes (juce::int64 bytes);
    /** A size typed in MiB, in range; nothing when the text is not a number. */
    static std::optional<juce::int64> parseMebibytes (const juce::String& text);

    void resized() override;

private:
    void commit (Field field);
    void showLimits();

    Limits limits;
    juce::TextEditor fields[numFields];
    juce::Label logLabel { {}, "Traffic log:" }, dataLabel { {}, "Data file:" };
    juce::Label logUnit { {}, "MiB per file, keep" }, dataUnit { {}, "MiB per file, keep" };
    juce::Label logOlder { {}, "older files" }, dataOlder { {}, "older files" };
    juce::Label note { {}, "New limits apply from the next start." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileLimitsEditor)
};
} // namespace Corvane
