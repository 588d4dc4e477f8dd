/*
    midi_engine: Corvane's event buffer and analysis engine.

    A plain C interface with opaque handles. Strings are NUL-terminated UTF-8; returned
    strings belong to the library and stay valid until the next call on the same handle.
*/

#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
    #if defined(MIDI_ENGINE_BUILDING)
        #define MIDI_ENGINE_API __declspec(dllexport)
    #else
        #define MIDI_ENGINE_API __declspec(dllimport)
    #endif
#else
    #define MIDI_ENGINE_API __attribute__ ((visibility ("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MidiEngine MidiEngine;
typedef struct MidiEventBuffer MidiEventBuffer;
typedef struct MidiAnalysisContext MidiAnalysisContext;

/** Size of the byte area and of the name area that read_midi_event is called with. */
#define MIDI_ENGINE_MAX_EVENT_BYTES 256
#define MIDI_ENGINE_MAX_NAME_BYTES 256

/* ---- Engine -------------------------------------------------------------------------- */

MIDI_ENGINE_API MidiEngine* create_midi_engine (void);
MIDI_ENGINE_API void destroy_midi_engine (MidiEngine* engine);

/* ---- Event buffer ---------------------------------------------------------------------

   A bounded FIFO of whole events. One thread may write while one other thread reads.
   Each event costs its data bytes, its name bytes and a 16-byte header of the capacity. */

MIDI_ENGINE_API MidiEventBuffer* create_shared_midi_buffer (size_t capacityInBytes);
MIDI_ENGINE_API void destroy_shared_midi_buffer (MidiEventBuffer* buffer);

/** Stores one event. Names longer than 255 bytes are cut (at a character boundary).
    Returns false, without blocking or allocating, when the event does not fit, the handle
    is null or the data is empty. */
MIDI_ENGINE_API bool write_midi_event (MidiEventBuffer* buffer,
const uint8_t* data,
size_t numBytes,
int64_t timestampMicros,
const char* deviceName);

/** Takes the oldest event out. On entry *numBytes is the size of the data area.
    Returns true when an event was taken out and copied; *numBytes, *timestampMicros and the
    NUL-terminated name (cut to nameCapacity - 1 bytes) are then set.
    An event larger than the data area is taken out and dropped: the call returns false and
    sets *numBytes to the event's size, so one oversized event never blocks the ones behind it.
    Returns false with *numBytes = 0 when the buffer is empty or an argument is null. */
MIDI_ENGINE_API bool read_midi_event (MidiEventBuffer* buffer,
uint8_t* data,
size_t* numBytes,
int64_t* timestampMicros,
char* deviceName,
size_t nameCapacity);

/* ---- Analysis context ------------------------------------------------------------------ */

MIDI_ENGINE_API MidiAnalysisContext* create_ml_context (void);
MIDI_ENGINE_API void destroy_ml_context (MidiAnalysisContext* context);

/** Loads a model file. Returns a model id (>= 0), or a negative value when the file is
    missing, unreadable or not a model. */
MIDI_ENGINE_API int load_model_ml (MidiAnalysisContext* context, const char* modelPath);
MIDI_ENGINE_API bool unload_model (MidiAnalysisContext* context, int modelId);

MIDI_ENGINE_API void process_midi_message_ml (MidiAnalysisContext* context,
const uint8_t* data,
size_t numBytes,
const char* deviceName);

MIDI_ENGINE_API int get_num_insights (MidiAnalysisContext* context, int modelId);
MIDI_ENGINE_API const char* get_insight_description (MidiAnalysisContext* context, int modelId, int index);
MIDI_ENGINE_API float get_insight_score (MidiAnalysisContext* context, int modelId, int index);
/** 1 = performance, 2 = style, anything else = pattern. */
MIDI_ENGINE_API int get_insight_type (MidiAnalysisContext* context, int modelId, int index);

MIDI_ENGINE_API const char* get_model_description (MidiAnalysisContext* context, int modelId);
MIDI_ENGINE_API const char* get_model_version (MidiAnalysisContext* context, int modelId);
MIDI_ENGINE_API const char* get_model_author (MidiAnalysisContext* context, int modelId);
MIDI_ENGINE_API const char* get_model_license (MidiAnalysisContext* context, int modelId);

#ifdef __cplusplus
}
#endif
