#include "app/CorvaneApplication.h"

namespace
{
// Before main: no moment of the start is left to the signals' default actions.
[[maybe_unused]] const bool signalsCaught = Corvane::QuitSignalWatcher::catchSignalsFromStart();
} // namespace

START_JUCE_APPLICATION (Corvane::CorvaneApplication)
