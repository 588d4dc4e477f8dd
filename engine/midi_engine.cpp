/*
 * Exposes the event buffer and the analysis context to C callers. Create calls allocate without
 * letting an exception escape and return null on failure; destroy calls delete. Every other call
 * checks its handle for null and answers false, -1, 0, null or nothing instead. The analysis
 * getters look a model up by id and, for insights, by an index bounded by the model's current
 * insights vector, returning values or pointers into strings the context holds.
 */
#include "midi_engine.h"

#include "EngineAnalysisContext.h"
#include "EngineEventBuffer.h"

#include <new>

struct MidiEngine final
{
    int version = 1;
};

namespace
{
// Picks one of the model's text fields through a pointer to member, so the four get_model_
// functions share one lookup. The result points into the model kept in the context.
const char* modelText (MidiAnalysisContext* context, int modelId, std::string MidiAnalysisContext::Model::*field)
{
    if (context == nullptr)
        return nullptr;

    if (auto* model = context->findModel (modelId))
        return (model->*field).c_str();

    return nullptr;
}

const MidiAnalysisContext::Insight* findInsight (MidiAnalysisContext* context, int modelId, int index)
{
    if (context == nullptr || index < 0)
        return nullptr;

    auto* model = context->findModel (modelId);
    // Negative indices are refused before the cast to size_t; the size check bounds the rest.
    if (model == nullptr || static_cast<size_t> (index) >= model->insights.size())
        return nullptr;

    return &model->insights[static_cast<size_t> (index)];
}
} // namespace

extern "C" {

MidiEngine* create_midi_engine (void)
{
    // nothrow new gives null instead of throwing when memory runs out.
    return new (std::nothrow) MidiEngine();
}

void destroy_midi_engine (MidiEngine* engine)
{
    delete engine;
}

MidiEventBuffer* create_shared_midi_buffer (size_t capacityInBytes)
{
    // The capacity must exceed the 16-byte header: 17 is the least that holds a one-byte event
    // with no name.
    if (capacityInBytes <= MidiEventBuffer::headerSize)
        return nullptr;

    try
    {
        return new MidiEventBuffer (capacityInBytes);
    }
    catch (...) // no exception may cross the C interface: a size that cannot be had is no buffer
    {
        return nullptr;
    }
}

void destroy_shared_midi_buffer (MidiEventBuffer* buffer)
{
    delete buffer;
}

bool write_midi_event (MidiEventBuffer* buffer, const uint8_t* data, size_t numBytes, int64_t timestampMicros, const char* deviceName)
{
    return buffer != nullptr && buffer->write (data, numBytes, timestampMicros, deviceName);
}

bool read_midi_event (MidiEventBuffer* buffer, uint8_t* data, size_t* numBytes, int64_t* timestampMicros, char* deviceName, size_t nameCapacity)
{
    if (buffer == nullptr)
    {
        // Keeps the header's promise of *numBytes = 0 even when the handle is null.
        if (numBytes != nullptr)
            *numBytes = 0;
        return false;
    }

    return buffer->read (data, numBytes, timestampMicros, deviceName, nameCapacity);
}

MidiAnalysisContext* create_ml_context (void)
{
    return new (std::nothrow) MidiAnalysisContext();
}

void destroy_ml_context (MidiAnalysisContext* context)
{
    delete context;
}

int load_model_ml (MidiAnalysisContext* context, const char* modelPath)
{
    return context != nullptr ? context->loadModel (modelPath) : -1;
}

bool unload_model (MidiAnalysisContext* context, int modelId)
{
    return context != nullptr && context->unloadModel (modelId);
}

// The device name is taken for the interface but not passed on.
void process_midi_message_ml (MidiAnalysisContext* context, const uint8_t* data, size_t numBytes, const char*)
{
    if (context != nullptr)
        context->process (data, numBytes);
}

int get_num_insights (MidiAnalysisContext* context, int modelId)
{
    // The count is whatever refreshInsights returns. The index getters below do not call it; they
    // read the insights as they stand.
    return context != nullptr ? context->refreshInsights (modelId) : 0;
}

const char* get_insight_description (MidiAnalysisContext* context, int modelId, int index)
{
    const auto* insight = findInsight (context, modelId, index);
    return insight != nullptr ? insight->description.c_str() : nullptr;
}

float get_insight_score (MidiAnalysisContext* context, int modelId, int index)
{
    const auto* insight = findInsight (context, modelId, index);
    return insight != nullptr ? insight->score : 0.0f;
}

int get_insight_type (MidiAnalysisContext* context, int modelId, int index)
{
    const auto* insight = findInsight (context, modelId, index);
    return insight != nullptr ? insight->type : 0;
}

const char* get_model_description (MidiAnalysisContext* context, int modelId)
{
    return modelText (context, modelId, &MidiAnalysisContext::Model::description);
}

const char* get_model_version (MidiAnalysisContext* context, int modelId)
{
    return modelText (context, modelId, &MidiAnalysisContext::Model::version);
}

const char* get_model_author (MidiAnalysisContext* context, int modelId)
{
    return modelText (context, modelId, &MidiAnalysisContext::Model::author);
}

const char* get_model_license (MidiAnalysisContext* context, int modelId)
{
    return modelText (context, modelId, &MidiAnalysisContext::Model::license);
}

} // extern "C"
