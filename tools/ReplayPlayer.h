#pragma once

#include "ReplayScript.h"

#include <app/MainComponent.h>

#include <atomic>
#include <functional>
#include <thread>

namespace Corvane
{
/** Plays a replay script into a main component: messages from its own thread, as a device's
    input thread would, through the component's intake; window commands on the message
    thread, in script order, once every message before them has been handled. */
class ReplayPlayer final
{
public:
    /** onFinished runs on the message thread after the last command, once every posted
        message has been handled; its argument is false when a command failed. */
    ReplayPlayer (ReplayScript script, MainComponent& component, std::function<void (bool)> onFinished);

    /** What the "close" command does: press the close button of the window showing the component. */
    std::function<void()> closeWindow;
    ~ReplayPlayer();

    void start();

private:
    void run();
    bool waitUntil (double targetMs);
    /** Feeder thread: once the views have painted what they were handed, the arrival-to-screen
        figures of each kind of view, on standard error. */
    void reportLatency();
    bool waitForIntakeToSettle();
    bool runOnMessageThread (std::function<void()> task);
    bool runWindowCommand (const ReplayScript::Command& command);
    juce::String windowCommand (const ReplayScript::Command& command);

    ReplayScript script;
    MainComponent& component;
    std::function<void (bool)> onFinished;
    std::atomic<bool> stopping { false };
    std::atomic<bool> failed { false };
    std::atomic<bool> closed { false };
    std::thread feeder;
};
} // namespace Corvane
