#include "app/CorvaneApplication.h"

START_JUCE_APPLICATION (Corvane::CorvaneApplication)
