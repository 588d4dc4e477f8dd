#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "services/MidiDataEventFormat.h"

#include <midi_engine.h>

#include <map>

namespace Corvane
{
/** Passes displayed messages to the engine's analysis context, gathers its insights once a
    second, and records every message, then the insights, as one JSON document per run in
    "MidiData.json". Message thread only. */
class AIMidiManager final : public juce::Timer
    , private juce::AsyncUpdater
{
public:
    struct AIInsight
    {
        enum class Type
        {
            Pattern = 0,
            Performance = 1,
            Style = 2
        };

        Type type = Type::Pattern;
        juce::String description;
        float score = 0.0f;
    };

    /** How large one data file may grow and how many older ones are kept ("MidiData.1.json"
        is the newest older one). */
    struct Rotation
    {
        static constexpr juce::int64 defaultMaxBytes = 64 * 1024 * 1024;
        static constexpr int defaultKeep = 3;

        juce::int64 maxBytes = defaultMaxBytes; // at least 65536
        int keep = defaultKeep; // 0 to 99
    };

    AIMidiManager();
    explicit AIMidiManager (Rotation rotation);
    ~AIMidiManager() override;

    void processMidiMessage (const MidiEvent& event);
    /** The same for a bare message, stamped with this manager's clock. */
    void processMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    /** Appends the event to the data file's pending text; the text goes to the file with one
        write a message-loop turn later (after the dispatch slice that recorded it), at once
        when a mebibyte is pending, or now with flushPendingEvents. */
    void recordMidiData (const MidiEvent& event);
    void flushPendingEvents();
    void timerCallback() override;

    bool loadModel (const juce::String& path);
    bool unloadModel (int modelId);
    juce::Array<int> getLoadedModelIds() const;
    juce::String getModelName (int modelId) const;
    juce::String getModelDescription (int modelId) const;
    juce::String getModelVersion (int modelId) const;
    juce::String getModelAuthor (int modelId) const;
    juce::String getModelLicense (int modelId) const;

    juce::Array<AIInsight> getInsights() const { return currentInsights; }
    void recordInsight (const AIInsight& insight);

    /** Starts this run's document in the file at path. A previous run's documents there are
        rotated out first ("MidiData.1.json", ...), or moved aside when the file is not one of
        Corvane's; if they cannot be moved, the new document is appended after them. */
    void setMidiDataFilePath (const juce::String& path);

    /** True when the file starts like a document Corvane writes. */
    static bool isDataFile (const juce::File& file);
    /** The data file's size limit in force (brought into range). */
    const Rotation& getRotation() const noexcept { return rotation; }
    /** Most insights kept for one document; later ones in the same document are counted, not kept. */
    static constexpr int maxRecordedInsights = 10000;

    /** The wall clock the event time stamps are read from (tests set their own). */
    using Clock = juce::Time (*)();
    void setClock (Clock newClock) noexcept { clock = newClock; }
    juce::String getMidiDataFilePath() const { return midiDataFilePath; }
    bool openMidiDataFile();
    /** True while events go to the data file. */
    bool isRecording() const { return streamIsWritable() && ! writeFailed; }

    /** Told once, on the message thread, when a write to the data file fails. */
    std::function<void (const juce::String&)> onWriteProblem;

    /** The text of a JSON string literal's inside: quotes, backslashes and control characters
        escaped, everything else as it is. */
    static juce::String escapeJson (const juce::String& text);

    /** The event object for one message, exactly as recorded (without separators). */
    static juce::String formatEvent (const juce::MidiMessage& message, const juce::String& deviceName, juce::Time time);

private:
    /** Writes out what is pending and the insights, ends the JSON document and closes the file. */
    void closeDocument();
    /** The end of the document: the event list closed, the insights, the closing brace. */
    std::string closingText() const;
    /** Completes the document, rotates the full file and starts a new document in a new file. */
    void rotateDocument();
    /** True when adding that many bytes would take the document past its limit while it
        already holds something (a document always holds at least one entry). */
    bool wouldPassLimit (size_t moreBytes) const;
    juce::File dataFile() const;
    bool streamIsWritable() const { return dataStream != nullptr && dataStream->getStatus().wasOk(); }
    void handleAsyncUpdate() override { flushPendingEvents(); }
    juce::String engineText (const char* (*query) (MidiAnalysisContext*, int), int modelId) const;

    MidiAnalysisContext* mlContext = nullptr;
    std::map<int, juce::String> loadedModels;
    juce::Array<AIInsight> currentInsights;
    juce::int64 lastInsightUpdate = 0;
    juce::String midiDataFilePath;
    std::unique_ptr<juce::FileOutputStream> dataStream;
    bool hasWrittenEvent = false;
    std::string pendingEvents; // formatted, not yet written
    static constexpr size_t flushThreshold = 1u << 20;
    MidiDataEventFormat eventFormat;
    Clock clock = &juce::Time::getCurrentTime;
    bool writeFailed = false;
    bool rotationProblemTold = false;
    Rotation rotation;
    std::string scratch; // one event, formatted before it is known which file it goes to
    juce::Array<AIInsight> recordedInsights;
    size_t insightBytes = 0; // what recordedInsights take in the document

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AIMidiManager)
};
} // namespace Corvane
