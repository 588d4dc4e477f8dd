/*
 * Reads small model files, keeps running counts of the MIDI bytes it is fed, and turns those
 * counts into insight lines for each loaded model. loadModel checks the header line and then reads
 * "key: value" lines into a Model, which it stores under a new id. process updates counters that
 * all models share. refreshInsights rebuilds one model's insights from those counters, once for
 * each analysis name the model lists, so it only reflects the messages processed before the call.
 */
#include "EngineAnalysisContext.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
std::string trimmed (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of (" \t\r\n");
    return s.substr (first, last - first + 1);
}

const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

std::string noteName (int note)
{
    // Octave is note / 12 - 1, so note 60 gives "C4", 61 gives "C#4" and 0 gives "C-1".
    return std::string (noteNames[note % 12]) + std::to_string (note / 12 - 1);
}
} // namespace

int MidiAnalysisContext::loadModel (const char* path)
{
    if (path == nullptr)
        return -1;

    std::ifstream in (path);
    if (! in)
        return -1;

    std::string line;
    // The first line must be exactly the header once trimmed; otherwise -1 is returned and nothing
    // is stored.
    if (! std::getline (in, line) || trimmed (line) != "corvane-model 1")
        return -1;

    Model model;
    while (std::getline (in, line))
    {
        const auto colon = line.find (':');
        // Lines without a colon and unknown keys are ignored; a repeated key overwrites the
        // earlier value, except analyses, which appends.
        if (colon == std::string::npos)
            continue;

        const auto key = trimmed (line.substr (0, colon));
        const auto value = trimmed (line.substr (colon + 1));

        if (key == "description")
            model.description = value;
        else if (key == "version")
            model.version = value;
        else if (key == "author")
            model.author = value;
        else if (key == "license")
            model.license = value;
        else if (key == "analyses")
        {
            std::stringstream list (value);
            std::string item;
            // Empty items are dropped, so "velocity, ,range" yields velocity and range.
            while (std::getline (list, item, ','))
                if (! trimmed (item).empty())
                    model.analyses.push_back (trimmed (item));
        }
    }

    // Ids only increase, so an unloaded model's id is never handed out again.
    const auto id = nextModelId++;
    models.emplace (id, std::move (model));
    return id;
}

bool MidiAnalysisContext::unloadModel (int modelId)
{
    // False when no model has this id.
    return models.erase (modelId) > 0;
}

void MidiAnalysisContext::process (const uint8_t* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return;

    ++messages;
    const auto status = data[0];

    // Only the first byte decides the kind; a note-on with velocity 0 counts as a message but not
    // as a note.
    if ((status & 0xF0) == 0x90 && numBytes >= 3 && data[2] > 0)
    {
        ++noteOns;
        velocitySum += data[2];
        lowestNote = std::min<int> (lowestNote, data[1] & 0x7F);
        highestNote = std::max<int> (highestNote, data[1] & 0x7F);
    }
    else if (status == 0xF8)
    {
        ++clockPulses;
    }
}

MidiAnalysisContext::Model* MidiAnalysisContext::findModel (int modelId)
{
    const auto it = models.find (modelId);
    return it != models.end() ? &it->second : nullptr;
}

int MidiAnalysisContext::refreshInsights (int modelId)
{
    auto* model = findModel (modelId);
    if (model == nullptr)
        return 0;

    // Cleared first so repeated refreshes do not pile up duplicates.
    model->insights.clear();

    for (const auto& analysis : model->analyses)
    {
        char text[160];

        // An analysis without data yet, or with an unknown name, adds nothing, so the count can be
        // less than the number of analyses.
        if (analysis == "velocity" && noteOns > 0)
        {
            // E.g. velocitySum 300 over 3 notes gives mean 100.0 and score 100 / 127, about 0.79.
            const auto mean = static_cast<double> (velocitySum) / static_cast<double> (noteOns);
            std::snprintf (text, sizeof (text), "Average velocity %.1f over %llu notes", mean, static_cast<unsigned long long> (noteOns));
            model->insights.push_back ({ text, static_cast<float> (mean / 127.0), 1 });
        }
        else if (analysis == "range" && highestNote >= 0)
        {
            std::snprintf (text, sizeof (text), "Played range %s to %s", noteName (lowestNote).c_str(), noteName (highestNote).c_str());
            // Score is the span over 127: notes 48 to 72 give 24 / 127, about 0.19.
            model->insights.push_back ({ text, static_cast<float> (highestNote - lowestNote) / 127.0f, 2 });
        }
        else if (analysis == "timing" && messages > 0)
        {
            std::snprintf (text, sizeof (text), "Clock pulses make up %.0f%% of the traffic",
            100.0 * static_cast<double> (clockPulses) / static_cast<double> (messages));
            // E.g. 24 clock bytes among 96 messages reads "25%" with score 0.25.
            model->insights.push_back ({ text, static_cast<float> (clockPulses) / static_cast<float> (messages), 3 });
        }
    }

    // Zero both for an unknown id and for a model whose analyses had nothing to report.
    return static_cast<int> (model->insights.size());
}
