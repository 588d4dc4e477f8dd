#include "services/AIMidiManager.h"

#include "services/AppDataFolder.h"
#include "services/FileRotation.h"
#include "services/MidiDataFileRepair.h"

#include <cmath>
#include <iostream>

namespace Corvane
{
namespace
{
constexpr const char* documentStart = "{\n  \"midi_events\": [\n";

juce::String insightText (const AIMidiManager::AIInsight& insight)
{
    const char* word = insight.type == AIMidiManager::AIInsight::Type::Performance ? "Performance"
                       : insight.type == AIMidiManager::AIInsight::Type::Style     ? "Style"
                                                                                   : "Pattern";

    // JSON has no NaN or infinity; such a score is written as null.
    const auto score = std::isfinite (insight.score) ? juce::String (insight.score) : juce::String ("null");

    juce::String text;
    text << "    {\n"
         << "      \"type\": \"" << word << "\",\n"
         << "      \"description\": \"" << AIMidiManager::escapeJson (insight.description) << "\",\n"
         << "      \"score\": " << score << "\n"
         << "    }";
    return text;
}
} // namespace

AIMidiManager::AIMidiManager()
    : AIMidiManager (Rotation {})
{
}

AIMidiManager::AIMidiManager (Rotation limits)
    : rotation { juce::jlimit<juce::int64> (65536, juce::int64 (1) << 39, limits.maxBytes), juce::jlimit (0, FileRotation::maxKeep, limits.keep) }
{
    mlContext = create_ml_context();
    startTimer (1000);
    loadModel ("models/pattern_recognition.model");

    const auto folder = AppDataFolder::get();
    folder.createDirectory();
    setMidiDataFilePath (folder.getChildFile ("MidiData.json").getFullPathName());
}

AIMidiManager::~AIMidiManager()
{
    stopTimer();
    cancelPendingUpdate();
    closeDocument();

    if (mlContext != nullptr)
        destroy_ml_context (mlContext);

    mlContext = nullptr;
}

void AIMidiManager::closeDocument()
{
    flushPendingEvents();

    // After a failed write the document may end inside an event: it is left for the next
    // start to close after its last whole event.
    if (dataStream != nullptr && ! writeFailed)
    {
        const auto text = closingText();
        dataStream->write (text.data(), text.size());
        dataStream->flush();
    }

    dataStream.reset();
    recordedInsights.clear();
    insightBytes = 0;
    writeFailed = false;
}

std::string AIMidiManager::closingText() const
{
    std::string text = "\n  ],\n  \"insights\": [\n";
    text.reserve (insightBytes + 64);

    for (int i = 0; i < recordedInsights.size(); ++i)
    {
        if (i > 0)
            text += ",\n";
        text += insightText (recordedInsights.getReference (i)).toStdString();
    }

    text += "\n  ]\n}";
    return text;
}

bool AIMidiManager::wouldPassLimit (size_t moreBytes) const
{
    if (dataStream == nullptr || (! hasWrittenEvent && recordedInsights.isEmpty()))
        return false;

    // The closing is counted before it is written, so that the finished document fits.
    const auto closing = insightBytes + 2 * static_cast<size_t> (recordedInsights.size()) + 32;
    const auto size = dataStream->getPosition() + static_cast<juce::int64> (pendingEvents.size() + moreBytes + closing);
    return size > rotation.maxBytes;
}

juce::File AIMidiManager::dataFile() const
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (midiDataFilePath);
}

bool AIMidiManager::isDataFile (const juce::File& file)
{
    return FileRotation::startsWith (file, documentStart);
}

void AIMidiManager::rotateDocument()
{
    // The finished document stays in its file, which then moves to "MidiData.1.json"; if the
    // move fails, the next document is appended to it as before and the user is told once.
    closeDocument();

    const auto file = dataFile();
    if (! FileRotation::rotate (file, rotation.keep, &AIMidiManager::isDataFile) && ! rotationProblemTold)
    {
        rotationProblemTold = true;
        if (onWriteProblem)
            onWriteProblem ("Corvane could not move its full data file " + file.getFullPathName() + " to " + FileRotation::numbered (file, 1).getFileName()
                            + "; it grows past its size limit.");
    }

    openMidiDataFile();
}

void AIMidiManager::processMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    processMidiMessage (MidiEvent::make (message, deviceName, clock().toMilliseconds(), MidiEvent::steadyMicrosNow()));
}

void AIMidiManager::processMidiMessage (const MidiEvent& event)
{
    if (mlContext != nullptr && event.size() > 0)
    {
        juce::uint8 bytes[3] = {};
        const auto count = juce::jmin (3, event.size());
        std::memcpy (bytes, event.bytes(), static_cast<size_t> (count));
        process_midi_message_ml (mlContext, bytes, static_cast<size_t> (count), event.device.toRawUTF8());
    }

    recordMidiData (event);
}

juce::String AIMidiManager::escapeJson (const juce::String& text)
{
    const auto needsEscaping = [] (juce::juce_wchar c)
    {
        return c < 0x20 || c == '"' || c == '\\';
    };

    // Device names almost never need it: hand the text back as it is.
    bool plain = true;
    for (auto p = text.getCharPointer(); plain && ! p.isEmpty();)
        plain = ! needsEscaping (p.getAndAdvance());

    if (plain)
        return text;

    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"': escaped << "\\\""; break;
            case '\\': escaped << "\\\\"; break;
            case '\n': escaped << "\\n"; break;
            case '\r': escaped << "\\r"; break;
            case '\t': escaped << "\\t"; break;
            case '\b': escaped << "\\b"; break;
            case '\f': escaped << "\\f"; break;
            default:
                if (c < 0x20)
                    escaped << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4);
                else
                    escaped += juce::String::charToString (c);
        }
    }

    return escaped;
}

juce::String AIMidiManager::formatEvent (const juce::MidiMessage& message, const juce::String& deviceName, juce::Time time)
{
    std::string text;
    MidiDataEventFormat().append (text, MidiEvent::make (message, deviceName, time.toMilliseconds(), 0));
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

void AIMidiManager::recordMidiData (const MidiEvent& event)
{
    if (! streamIsWritable() || writeFailed)
        return;

    scratch.clear();
    eventFormat.append (scratch, event);

    if (wouldPassLimit (scratch.size() + 2))
    {
        rotateDocument();
        if (! streamIsWritable() || writeFailed)
            return;
    }

    if (hasWrittenEvent)
        pendingEvents.append (",\n");

    hasWrittenEvent = true;
    pendingEvents.append (scratch);

    // One write per dispatch slice instead of one per event; under a flood one per mebibyte,
    // so that the buffer stays small and keeps its memory from one write to the next.
    if (pendingEvents.size() >= flushThreshold)
        flushPendingEvents();
    else
        triggerAsyncUpdate();
}

void AIMidiManager::flushPendingEvents()
{
    if (pendingEvents.empty())
        return;

    if (streamIsWritable() && ! writeFailed && ! dataStream->write (pendingEvents.data(), pendingEvents.size()))
    {
        // The document is left open; the next start closes it after its last whole event.
        writeFailed = true;
        if (onWriteProblem)
            onWriteProblem ("Corvane could not write to its data file " + midiDataFilePath + " (is the disk full?).");
    }

    pendingEvents.clear();

    // A SysEx dump can leave a large buffer behind; give it back.
    if (pendingEvents.capacity() > 4 * flushThreshold)
        std::string().swap (pendingEvents);
}

void AIMidiManager::timerCallback()
{
    if (mlContext == nullptr)
        return;

    const auto now = juce::Time::currentTimeMillis();
    if (now - lastInsightUpdate < 1001)
        return;

    lastInsightUpdate = now;
    currentInsights.clear();

    for (const auto& [modelId, path] : loadedModels)
    {
        const auto count = get_num_insights (mlContext, modelId);

        for (int i = 0; i < count; ++i)
        {
            AIInsight insight;
            const auto* description = get_insight_description (mlContext, modelId, i);
            insight.description = description != nullptr ? juce::String::fromUTF8 (description) : juce::String();
            insight.score = get_insight_score (mlContext, modelId, i);

            const auto raw = get_insight_type (mlContext, modelId, i);
            insight.type = raw == 2 ? AIInsight::Type::Style : raw == 1 ? AIInsight::Type::Performance
                                                                        : AIInsight::Type::Pattern;

            currentInsights.add (insight);
            recordInsight (insight);
        }
    }
}

bool AIMidiManager::loadModel (const juce::String& path)
{
    if (mlContext == nullptr)
        return false;

    const auto id = load_model_ml (mlContext, path.toRawUTF8());
    if (id < 0)
        return false;

    loadedModels[id] = path;
    return true;
}

bool AIMidiManager::unloadModel (int modelId)
{
    if (mlContext == nullptr || ! unload_model (mlContext, modelId))
        return false;

    loadedModels.erase (modelId);
    return true;
}

juce::Array<int> AIMidiManager::getLoadedModelIds() const
{
    juce::Array<int> ids;
    for (const auto& entry : loadedModels)
        ids.add (entry.first);
    return ids;
}

juce::String AIMidiManager::getModelName (int modelId) const
{
    const auto it = loadedModels.find (modelId);
    return it != loadedModels.end() ? it->second : juce::String();
}

juce::String AIMidiManager::engineText (const char* (*query) (MidiAnalysisContext*, int), int modelId) const
{
    if (mlContext == nullptr)
        return {};

    const auto* text = query (mlContext, modelId);
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

juce::String AIMidiManager::getModelDescription (int modelId) const { return engineText (&get_model_description, modelId); }
juce::String AIMidiManager::getModelVersion (int modelId) const { return engineText (&get_model_version, modelId); }
juce::String AIMidiManager::getModelAuthor (int modelId) const { return engineText (&get_model_author, modelId); }
juce::String AIMidiManager::getModelLicense (int modelId) const { return engineText (&get_model_license, modelId); }

void AIMidiManager::recordInsight (const AIInsight& insight)
{
    if (! streamIsWritable())
        return;

    const auto bytes = static_cast<size_t> (insightText (insight).getNumBytesAsUTF8());
    if (wouldPassLimit (bytes + 2))
    {
        rotateDocument();
        if (! streamIsWritable())
            return;
    }

    if (recordedInsights.size() >= maxRecordedInsights)
        return;

    recordedInsights.add (insight);
    insightBytes += bytes;
}

void AIMidiManager::setMidiDataFilePath (const juce::String& path)
{
    // The document still open belongs to the old path.
    closeDocument();
    midiDataFilePath = path;

    // A new run's file starts empty: the documents of earlier runs (closed by the repair when
    // one was left unfinished) move to "MidiData.1.json" and on.
    const auto file = dataFile();
    juce::String report;
    if (MidiDataFileRepair::repair (file, report) != MidiDataFileRepair::Outcome::intact)
        std::cerr << "Corvane: " << report << std::endl;

    if (file.existsAsFile() && ! file.isSymbolicLink() && file.getSize() > 0)
    {
        if (! isDataFile (file))
            FileRotation::moveForeignAside (file);
        else if (! FileRotation::rotate (file, rotation.keep, &AIMidiManager::isDataFile))
            std::cerr << "Corvane: the data file " << file.getFullPathName() << " could not be moved to " << FileRotation::numbered (file, 1).getFileName()
                      << "; this run's document is added after the earlier ones." << std::endl;
    }

    openMidiDataFile();
}

bool AIMidiManager::openMidiDataFile()
{
    // A document still open is finished first: in its own file, before that file is checked
    // or another one started.
    closeDocument();

    const auto file = dataFile();
    file.getParentDirectory().createDirectory();

    // A run that did not end normally left its document open: close it before appending.
    juce::String report;
    if (MidiDataFileRepair::repair (file, report) != MidiDataFileRepair::Outcome::intact)
        std::cerr << "Corvane: " << report << std::endl;

    // Unbuffered: every event goes to the file with one write() as it is recorded, so it is
    // there at once without the framework's flush, which also syncs the disk (fsync) and would
    // cap recording at a few thousand events a second. The disk is synced once, at the end.
    auto stream = std::make_unique<juce::FileOutputStream> (file, 0);

    if (! stream->getStatus().wasOk())
        return false;

    dataStream = std::move (stream);
    dataStream->writeText ("{\n  \"midi_events\": [\n", false, false, nullptr);
    hasWrittenEvent = false;
    return true;
}
} // namespace Corvane
