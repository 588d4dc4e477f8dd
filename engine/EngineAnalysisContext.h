#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

/** The analysis context behind the C handle. A model is a small text file of "key: value"
    lines that starts with the line "corvane-model 1"; it names itself (description, version,
    author, license) and lists which analyses it runs ("analyses: velocity, range, timing").
    The context gathers plain statistics of the messages it is given and each model turns
    them into insights on request. Used from one thread. */
struct MidiAnalysisContext final
{
    struct Insight
    {
        std::string description;
        float score = 0.0f;
        int type = 0;
    };

    struct Model
    {
        std::string description, version, author, license;
        std::vector<std::string> analyses;
        std::vector<Insight> insights;
    };

    int loadModel (const char* path);
    bool unloadModel (int modelId);
    void process (const uint8_t* data, size_t numBytes);

    Model* findModel (int modelId);
    int refreshInsights (int modelId);

private:
    std::map<int, Model> models;
    int nextModelId = 0;

    // Statistics of the stream so far.
    uint64_t noteOns = 0;
    uint64_t velocitySum = 0;
    int lowestNote = 128;
    int highestNote = -1;
    uint64_t clockPulses = 0;
    uint64_t messages = 0;
};
