#include "ReplayPlayer.h"
#include "ReplayWindowDriver.h"

#include <services/ViewLatency.h>

#include <iostream>
#include <unistd.h>

namespace Corvane
{
ReplayPlayer::ReplayPlayer (ReplayScript s, MainComponent& c, std::function<void (bool)> finished)
    : script (std::move (s))
    , component (c)
    , onFinished (std::move (finished))
{
}

ReplayPlayer::~ReplayPlayer()
{
    stopping = true;

    if (feeder.joinable())
        feeder.join();
}

namespace
{
/** Resident memory of this process in KiB, from /proc (0 where that is not available). */
long residentKiB()
{
    juce::StringArray lines;
    juce::File ("/proc/self/status").readLines (lines);

    for (const auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return 0;
}

/** A file named in the script, relative to the working folder; none when that folder is gone
    (a path would otherwise be taken from the root of the file system). */
juce::File workingFile (const juce::String& name)
{
    if (juce::File::isAbsolutePath (name))
        return juce::File (name);

    char folder[4096];
    if (::getcwd (folder, sizeof (folder)) == nullptr)
        return {};

    return juce::File (juce::CharPointer_UTF8 (folder)).getChildFile (name);
}

bool statsWanted()
{
    return juce::SystemStats::getEnvironmentVariable ("CORVANE_REPLAY_STATS", {}).isNotEmpty();
}
} // namespace

void ReplayPlayer::start()
{
    // With statistics wanted, the views time each event from its arrival to its paint.
    ViewLatency::setEnabled (statsWanted());

    feeder = std::thread ([this]
    {
        run();
    });
}

// Feeder thread.
void ReplayPlayer::run()
{
    const auto rssBefore = residentKiB();
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();

    auto& intake = component.getMidiInputCallback();
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    ReplayScript::Cursor cursor (script);
    ReplayScript::Command command;
    size_t played = 0;

    while (cursor.next (command))
    {
        ++played;

        // A message is due at its own time stamp, which may fall between milliseconds.
        const auto dueMs = command.kind == ReplayScript::Command::Kind::message ? command.message.getTimeStamp() * 1000.0
                                                                                : static_cast<double> (command.timeMs);
        if (! waitUntil (startMs + dueMs))
            return;

        if (command.kind == ReplayScript::Command::Kind::message)
        {
            intake.receive (command.message, command.deviceName);
            continue;
        }

        if (! waitForIntakeToSettle())
            return;

        // A command that failed ends the script; the tool then shuts down the normal way.
        if (! runWindowCommand (command))
            break;

        // The window is going: the rest of the script has nothing to play into.
        if (closed)
            break;
    }

    const auto reportStats = [&]
    {
        if (! statsWanted())
            return;

        std::cerr << "corvane-replay: " << played << " commands in "
                  << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - startedAt) << " ms; resident memory "
                  << rssBefore << " KiB before, " << residentKiB() << " KiB after" << std::endl;
        reportLatency();
    };

    if (closed)
    {
        reportStats();
        return;
    }

    if (stopping || ! waitForIntakeToSettle())
        return;

    reportStats();

    juce::MessageManager::callAsync ([this]
    {
        onFinished (! failed);
    });
}

void ReplayPlayer::reportLatency()
{
    // What was handed to a view is on screen once it has painted: the last events wait for
    // their paint (the main list for the file's last lines too) before the figures are read.
    size_t recorded = 0, waiting = 0;
    auto quietSince = juce::Time::getMillisecondCounterHiRes();
    const auto giveUpAt = quietSince + 5000.0;

    while (juce::Time::getMillisecondCounterHiRes() < giveUpAt)
    {
        size_t nowRecorded = 0;
        if (! runOnMessageThread ([&]
            {
            nowRecorded = ViewLatency::numRecorded();
            waiting = ViewLatency::numWaiting();
            }))
            return;

        if (nowRecorded != recorded || waiting != 0)
            quietSince = juce::Time::getMillisecondCounterHiRes();
        else if (juce::Time::getMillisecondCounterHiRes() - quietSince > 300.0)
            break;

        recorded = nowRecorded;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    juce::StringArray lines;
    runOnMessageThread ([&]
    {
        for (int i = 0; i < ViewLatency::numViews; ++i)
        {
            const auto view = static_cast<ViewLatency::View> (i);
            const auto figures = ViewLatency::figuresOf (view);
            if (figures.count > 0)
                lines.add ("corvane-replay: latency " + juce::String (ViewLatency::nameOf (view)) + " " + ViewLatency::describe (figures)
                           + " (" + juce::String (static_cast<juce::int64> (figures.count)) + " events)");
        }
    });

    for (const auto& line : lines)
        std::cerr << line << std::endl;
}

bool ReplayPlayer::waitUntil (double targetMs)
{
    for (;;)
    {
        if (stopping)
            return false;

        const auto remaining = targetMs - juce::Time::getMillisecondCounterHiRes();
        if (remaining <= 0.0)
            return true;

        std::this_thread::sleep_for (std::chrono::microseconds (static_cast<juce::int64> (juce::jmin (remaining, 20.0) * 1000.0)));
    }
}

bool ReplayPlayer::waitForIntakeToSettle()
{
    for (;;)
    {
        bool pending = true;
        if (! runOnMessageThread ([&]
            {
            pending = component.hasPendingMidi();
            }))
            return false;

        if (! pending)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

bool ReplayPlayer::runOnMessageThread (std::function<void()> task)
{
    auto done = std::make_shared<juce::WaitableEvent>();

    juce::MessageManager::callAsync ([task, done]
    {
        task();
        done->signal();
    });

    while (! done->wait (50))
        if (stopping)
            return false;

    return true;
}

bool ReplayPlayer::runWindowCommand (const ReplayScript::Command& command)
{
    juce::String error;

    const auto ran = runOnMessageThread ([&]
    {
        error = windowCommand (command);
    });

    if (! ran)
        return false;

    if (error.isNotEmpty())
    {
        std::cerr << "line " << command.lineNumber << ": " << error << std::endl;
        failed = true;
        return false;
    }

    return true;
}

// Message thread.
juce::String ReplayPlayer::windowCommand (const ReplayScript::Command& command)
{
    using Kind = ReplayScript::Command::Kind;

    switch (command.kind)
    {
        case Kind::menu:
        {
            // The menu model ignores an id it does not know; a script asking for one is wrong.
            if (! isMenuCommand (command.menuId))
                return "no menu command " + juce::String (command.menuId) + " (the ids are MenuCommand's)";

            if (command.argument.isNotEmpty())
            {
                const auto file = workingFile (command.argument);
                if (file == juce::File())
                    return "cannot find " + command.argument.quoted() + ": the working folder no longer exists";
                component.answerNextFileDialog (file);
            }

            // Quitting ends the script as closing the window does: the rest has nothing to play into.
            if (command.menuId == static_cast<int> (MenuCommand::quit))
                closed = true;

            component.getMenuModel().menuItemSelected (command.menuId, 0);

            // A command that could not do its work (a save that failed) fails the line.
            return component.getLastCommandProblem();
        }

        case Kind::close:
            closed = true;
            if (closeWindow)
                closeWindow();
            return {};

        case Kind::click:
            return ReplayWindowDriver::click (command.windowTitle, command.controlName, command.occurrence);

        case Kind::set:
            return ReplayWindowDriver::set (command.windowTitle, command.controlName, command.argument);

        case Kind::channel:
        {
            component.openDeviceSettingsWindow();
            auto* row = component.getDeviceSettingsWindow()->getPanel().findChannelSelector (command.deviceName);

            if (row == nullptr)
                return "the settings window has no row for " + command.deviceName;

            // A click: the button changes and tells its listeners at once.
            row->getChannelButton (command.menuId - 1).setToggleState (command.enable, juce::sendNotificationSync);
            return {};
        }

        case Kind::position:
        {
            // As a user would: the position panel, its device, its four sliders, its Apply.
            component.openPositionControlWindow();
            auto& panel = component.getPositionControlWindow()->getPanel();
            auto& selector = panel.getTargetDeviceSelector();

            int index = -1;
            for (int i = 0; i < selector.getNumItems() && index < 0; ++i)
                if (selector.getItemText (i) == command.deviceName)
                    index = i;

            if (index < 0)
                return "the position panel has no device " + command.deviceName;

            selector.setSelectedItemIndex (index, juce::sendNotificationSync);

            juce::Slider* sliders[] = { &panel.getXAnchorSlider(), &panel.getYAnchorSlider(), &panel.getFlowXSlider(), &panel.getFlowYSlider() };
            for (size_t i = 0; i < 4; ++i)
                sliders[i]->setValue (command.position[i], juce::sendNotificationSync);

            if (panel.getApplyButton().isEnabled())
                panel.buttonClicked (&panel.getApplyButton());
            return {};
        }

        case Kind::snapshot:
        {
            const auto file = workingFile (command.argument);
            if (file == juce::File())
                return "cannot write snapshot " + command.argument.quoted() + ": the working folder no longer exists";

            if (command.windowTitle.isEmpty())
                return ReplayWindowDriver::snapshot (component, file);

            auto* window = ReplayWindowDriver::findWindow (command.windowTitle);
            if (window == nullptr)
                return "no window \"" + command.windowTitle + "\"";

            return ReplayWindowDriver::snapshot (*window, file);
        }

        case Kind::message:
            break;
    }

    return {};
}
} // namespace Corvane
