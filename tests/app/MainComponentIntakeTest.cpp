/*
 * Exercises MainComponent's MIDI intake from the input callback to the dispatch observers and the
 * traffic log file. The tests cover per-device channel filtering, device entries made on first
 * contact, ordering across input threads, a consumer that throws, pausing and clearing, repaint
 * scope under load, the virtual input, and hand-offs still posted at destruction. Messages enter
 * through receive, which calls the input callback as a device would, and settle runs the message
 * loop until no MIDI is pending. RecordingObserver records each delivery, and logLines destroys
 * the component before reading the log.
 */
#include "TestHelpers.h"

#include <app/MainComponent.h>
#include <devices/DeclaredMidiDeviceList.h>

#include <cmath>
#include <thread>

namespace Corvane
{
namespace
{
struct Delivered
{
    juce::MidiMessage message;
    juce::String device;
};

struct RecordingObserver final : MainComponent::DispatchObserver
{
    void midiMessageDispatched (const juce::MidiMessage& message, const juce::String& device) override
    {
        // When the call count equals throwOnCall, the message is recorded before the throw, so a
        // test still sees the failing call; the default of -1 never matches.
        if (throwOnCall == static_cast<int> (seen.size()))
        {
            seen.push_back ({ message, device });
            throw std::runtime_error ("consumer failure");
        }

        seen.push_back ({ message, device });
    }

    std::vector<Delivered> seen;
    int throwOnCall = -1;
};

class MainComponentIntakeTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        auto devices = std::make_unique<DeclaredMidiDeviceList>();
        // Only "Keys" is declared; the other names the tests use get entries only through the
        // intake.
        devices->declareDevice ("Keys", "keys-id", true);
        component = std::make_unique<MainComponent> (std::move (devices));
        component->addDispatchObserver (&observer);
    }

    void TearDown() override
    {
        // logLines and the virtual input test may already have reset the component, hence the null
        // check.
        if (component != nullptr)
            component->removeDispatchObserver (&observer);
        component.reset();
        TempHomeTest::TearDown();
    }

    void receive (std::initializer_list<int> bytes, const juce::String& device)
    {
        std::vector<juce::uint8> raw;
        for (auto b : bytes)
            raw.push_back (static_cast<juce::uint8> (b));
        // The callback runs on the caller's thread, so the two threads in the ordering test feed
        // it concurrently.
        component->getMidiInputCallback().receive (juce::MidiMessage (raw.data(), static_cast<int> (raw.size())), device);
    }

    bool settle()
    {
        return TestSupport::runMessageLoopUntil ([this]
        {
            return ! component->hasPendingMidi();
        });
    }

    juce::StringArray logLines()
    {
        // Because this resets the component, a test calls it last; it reads MidiTraffic.log from
        // the fresh working folder.
        component.reset();
        juce::StringArray lines;
        // trimEnd drops the final newline, so no empty last line is counted.
        lines.addLines (work.getChildFile ("MidiTraffic.log").loadFileAsString().trimEnd());
        return lines;
    }

    RecordingObserver observer;
    std::unique_ptr<MainComponent> component;
};

TEST_F (MainComponentIntakeTest, FirstMessageFromAnUnknownDeviceGetsAnAllOnEntryAndIsDelivered)
{
    // 0x95 is a note-on on channel 6 from a device that was never declared.
    receive ({ 0x95, 60, 100 }, "Never Seen");
    ASSERT_TRUE (settle());

    // A single entry with every channel on shows that the unknown device was added with nothing
    // filtered.
    ASSERT_EQ (component->getIntake().getDeviceChannelStates().size(), 1);
    const auto& state = component->getIntake().getDeviceChannelStates().getReference (0);
    EXPECT_EQ (state.deviceName, "Never Seen");
    for (auto enabled : state.channelEnabled)
        EXPECT_TRUE (enabled);

    ASSERT_EQ (observer.seen.size(), 1u);
    EXPECT_EQ (observer.seen[0].device, "Never Seen");
    EXPECT_TRUE (observer.seen[0].message.isNoteOn());
}

TEST_F (MainComponentIntakeTest, TheChannelFilterDropsOnlyDisabledChannelsOfThatDevice)
{
    component->getIntake().setDeviceChannelEnabled ("Keys", 10, false);

    receive ({ 0x99, 36, 100 }, "Keys"); // channel 10: dropped
    receive ({ 0x90, 60, 100 }, "Keys"); // channel 1
    receive ({ 0x99, 38, 100 }, "Drums"); // channel 10 of another device
    receive ({ 0xF8 }, "Keys"); // clock: no channel
    receive ({ 0xF0, 0x7E, 0x01, 0xF7 }, "Keys");
    receive ({ 0xFE }, "Keys");
    receive ({ 0xFA }, "Keys");
    ASSERT_TRUE (settle());

    // Of seven messages, six are delivered: only the channel 10 note from Keys is dropped, while
    // the Drums note on channel 10 and the four system messages pass.
    ASSERT_EQ (observer.seen.size(), 6u);
    EXPECT_EQ (observer.seen[0].message.getNoteNumber(), 60);
    EXPECT_EQ (observer.seen[1].device, "Drums");
    EXPECT_TRUE (observer.seen[2].message.isMidiClock());
    EXPECT_TRUE (observer.seen[3].message.isSysEx());
    EXPECT_TRUE (observer.seen[5].message.isMidiStart());

    const auto lines = logLines();
    // The log holds a banner line first, then one line for each delivered message.
    EXPECT_EQ (lines.size(), 7); // banner + six
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Note On: 36"));
}

TEST_F (MainComponentIntakeTest, AllSixteenChannelsOffDropsNotesButNeverSystemMessages)
{
    for (int channel = 1; channel <= 16; ++channel)
        component->getIntake().setDeviceChannelEnabled ("Keys", channel, false);
    // Switching off a channel of a device with no entry yet leaves its other fifteen channels on,
    // as the final loop checks.
    component->getIntake().setDeviceChannelEnabled ("Pads", 3, false);

    receive ({ 0x90, 60, 100 }, "Keys"); // channel 1: dropped
    receive ({ 0x9F, 61, 100 }, "Keys"); // channel 16: dropped
    receive ({ 0xBF, 7, 100 }, "Keys"); // a controller on channel 16: dropped
    receive ({ 0xF8 }, "Keys");
    receive ({ 0xFA }, "Keys");
    receive ({ 0xFC }, "Keys");
    receive ({ 0xFE }, "Keys");
    receive ({ 0xFF }, "Keys");
    receive ({ 0xF2, 0x10, 0x00 }, "Keys");
    receive ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, "Keys");
    receive ({ 0x90, 62, 100 }, "Pads"); // another device's channel 1 is still on
    ASSERT_TRUE (settle());

    // Of eleven messages, eight are delivered: the three channel messages from Keys are dropped,
    // while the seven system messages and the Pads note pass in arrival order.
    ASSERT_EQ (observer.seen.size(), 8u);
    EXPECT_TRUE (observer.seen[0].message.isMidiClock());
    EXPECT_TRUE (observer.seen[1].message.isMidiStart());
    EXPECT_TRUE (observer.seen[2].message.isMidiStop());
    EXPECT_EQ (observer.seen[3].message.getRawData()[0], 0xFE);
    EXPECT_EQ (observer.seen[4].message.getRawData()[0], 0xFF);
    EXPECT_TRUE (observer.seen[5].message.isSongPositionPointer());
    EXPECT_TRUE (observer.seen[6].message.isSysEx());
    EXPECT_EQ (observer.seen[7].device, "Pads");

    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_FALSE (component->getIntake().isDeviceChannelEnabled ("Keys", channel)) << channel;
        EXPECT_EQ (component->getIntake().isDeviceChannelEnabled ("Pads", channel), channel != 3) << channel;
    }
}

TEST_F (MainComponentIntakeTest, InputsWithTheSameDisplayNameShareOneEntry)
{
    receive ({ 0x90, 60, 100 }, "Twin");
    // 0x91 is channel 2 on the same name; both inputs count under one entry.
    receive ({ 0x91, 61, 100 }, "Twin");
    receive ({ 0x90, 62, 100 }, "Other");
    ASSERT_TRUE (settle());

    ASSERT_EQ (component->getIntake().getDeviceChannelStates().size(), 2);
    EXPECT_EQ (component->getIntake().getDeviceChannelStates()[0].deviceName, "Twin");
    EXPECT_EQ (component->getIntake().getDeviceChannelStates()[1].deviceName, "Other");

    component->getIntake().setDeviceChannelEnabled ("Twin", 2, false);
    // With channel 2 of "Twin" now off, this note is dropped and the count stays at three.
    receive ({ 0x91, 63, 100 }, "Twin");
    ASSERT_TRUE (settle());
    EXPECT_EQ (observer.seen.size(), 3u);
}

TEST_F (MainComponentIntakeTest, AThrowingConsumerEndsOnlyThatMessage)
{
    // The first dispatch throws, and the second message must still arrive.
    observer.throwOnCall = 0;

    receive ({ 0x90, 60, 100 }, "Keys");
    receive ({ 0x90, 61, 100 }, "Keys");
    ASSERT_TRUE (settle());

    ASSERT_EQ (observer.seen.size(), 2u);
    EXPECT_EQ (observer.seen[1].message.getNoteNumber(), 61);

    // The logger comes before the failing consumer, so both lines are in the log.
    const auto lines = logLines();
    // The banner plus both notes: the first note's line is written even though its consumer threw.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[2].contains ("Note On: 61"));
}

TEST_F (MainComponentIntakeTest, MessagesFromSeveralThreadsKeepTheirOrderPerDevice)
{
    constexpr int perThread = 2000;

    const auto feed = [this] (const char* device, int status)
    {
        // The low seven bits of i go into the note and the rest, plus one, into the velocity, so
        // each message carries its index. The +1 keeps the velocity at 1 to 16, never the zero
        // that MIDI reads as note-off; for example, i = 300 gives note 44 and velocity 3.
        for (int i = 0; i < perThread; ++i)
            receive ({ status, i & 0x7F, (i >> 7) + 1 }, device);
    };

    std::thread a (feed, "A", 0x90);
    std::thread b (feed, "B", 0x91);

    // The message thread keeps draining while the inputs are busy.
    TestSupport::runMessageLoopUntil ([&]
    {
        return observer.seen.size() >= 2u * perThread;
    },
    20000);
    a.join();
    b.join();
    ASSERT_TRUE (settle());
    ASSERT_EQ (observer.seen.size(), 2u * perThread);

    int nextA = 0, nextB = 0;
    for (const auto& d : observer.seen)
    {
        // This reverses the encoding: note 44 with velocity 3 gives 44 + (2 << 7) = 300.
        const auto index = d.message.getNoteNumber() + ((d.message.getVelocity() - 1) << 7);
        auto& next = d.device == "A" ? nextA : nextB;
        // Each device's indexes must come as 0, 1, 2 and so on, with none missing or swapped,
        // though the two devices may interleave freely.
        ASSERT_EQ (index, next) << d.device;
        ++next;
    }
}

TEST_F (MainComponentIntakeTest, InTheLogViewMessagesAreStillLogged)
{
    component->setViewMode (ViewMode::Log);
    receive ({ 0x90, 64, 90 }, "Keys");
    ASSERT_TRUE (settle());

    const auto lines = logLines();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[1].endsWith ("Note On: 64 (E4) Vel=90 Ch=1 (Channel: 1)"));
}

TEST_F (MainComponentIntakeTest, PausedDisplaysStandStillWhileTheLogAndTheCaptureGoOn)
{
    auto& cascade = *component->getCascadeDisplay();
    receive ({ 0x90, 60, 100 }, "Keys");
    ASSERT_TRUE (settle());
    ASSERT_EQ (cascade.getMessages().size(), 1u);

    component->perform (MenuCommand::pauseDisplay); // "Pause Display"
    ASSERT_TRUE (component->isPaused());
    EXPECT_TRUE (cascade.isFrozen());
    EXPECT_FALSE (cascade.isAnimating()) << "a paused picture does not move or fade";

    receive ({ 0x90, 61, 100 }, "Keys");
    receive ({ 0xF0, 0x7E, 0x01, 0xF7 }, "Keys");
    ASSERT_TRUE (settle());
    EXPECT_EQ (cascade.getMessages().size(), 1u) << "nothing new is drawn while paused";
    // Three are captured: the note from before the pause, and the note and the SysEx received
    // during it.
    EXPECT_EQ (component->getCapture().size(), 3u) << "the capture goes on";
    EXPECT_TRUE (component->getStatusLine().getText().contains ("PAUSED"));

    // Resumed: what comes now is shown, not the backlog.
    component->perform (MenuCommand::pauseDisplay);
    EXPECT_FALSE (cascade.isFrozen());
    receive ({ 0x90, 62, 100 }, "Keys");
    ASSERT_TRUE (settle());
    // Two: the note from before the pause and the one after it.
    EXPECT_EQ (cascade.getMessages().size(), 2u);

    // Clear empties the displays, not the files or the capture.
    component->perform (MenuCommand::clearDisplay);
    EXPECT_TRUE (cascade.getMessages().empty());
    // Four: the three from before, plus the note received after resuming.
    EXPECT_EQ (component->getCapture().size(), 4u);

    const auto lines = logLines();
    ASSERT_EQ (lines.size(), 5) << "banner and all four messages, paused or not";
    // lines[2] is the second note, which arrived while the display was paused.
    EXPECT_TRUE (lines[2].contains ("Note On: 61"));
}

TEST_F (MainComponentIntakeTest, TrafficRepaintsTheCascadeNotTheWholeWindow)
{
    component->setSize (800, 500);
    component->addToDesktop (0);
    component->setVisible (true);
    auto& status = component->getStatusLine();
    auto& cascade = *component->getCascadeDisplay();

    // Shown, and done with what showing it asks for (a window manager may expose it again).
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return status.getPaintCount() > 0;
    }));
    // This repeats until a 200 ms pass brings no new status line paint, so the repaints caused by
    // showing the window are over before counting starts.
    for (int before = -1; before != status.getPaintCount();)
    {
        before = status.getPaintCount();
        TestSupport::runMessageLoopUntil ([]
        {
            return false;
        },
        200);
    }
    const auto statusPaints = status.getPaintCount();
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // A flood for half a second: a batch of notes every 10 ms.
    const auto until = started + 500.0;
    int note = 0;
    while (juce::Time::getMillisecondCounterHiRes() < until)
    {
        for (int i = 0; i < 50; ++i, ++note)
            receive ({ 0x90, note % 128, 100 }, "Keys");
        TestSupport::runMessageLoopUntil ([]
        {
            return false;
        },
        10);
    }
    ASSERT_TRUE (settle());

    EXPECT_GT (cascade.getLastRenderedCount(), 0) << "the cascade drew the new lines";
    // Its text changes at most once a second; a frame comes every 10 to 33 ms.
    const auto seconds = static_cast<int> (std::ceil ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0));
    EXPECT_LE (status.getPaintCount() - statusPaints, seconds + 1)
    << "the status line repaints when its text changes, not on every frame of traffic";
    component->removeFromDesktop();
}

TEST_F (MainComponentIntakeTest, TheVirtualInputFeedsTheIntakeAndIsRememberedWhenItCanBeOpened)
{
    // SetUp built the component with a DeclaredMidiDeviceList, so the cast reaches that list's
    // test controls.
    auto& devices = dynamic_cast<DeclaredMidiDeviceList&> (component->getDeviceList());

    // Without a MIDI sequencer (as on these machines): refused with a reason, nothing kept.
    const auto problem = component->setVirtualInputEnabled (true);
    EXPECT_TRUE (problem.contains ("sequencer")) << problem;
    EXPECT_FALSE (devices.isVirtualInputOpen());
    EXPECT_FALSE (component->isVirtualInputWanted());
    EXPECT_FALSE (devices.sendToVirtualInput (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));

    // The settings window is opened only where a display exists.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        component->openDeviceSettingsWindow();
        auto& panel = component->getDeviceSettingsWindow()->getPanel();
        EXPECT_FALSE (panel.getVirtualInputToggle().isEnabled()) << "switch disabled";
        EXPECT_TRUE (panel.getVirtualInputNote().getText().contains ("sequencer")) << "with its reason";
    }

    // With one: what another program sends arrives under the input's name, filtered and logged like a device's.
    devices.setVirtualInputAvailable (true);
    EXPECT_TRUE (component->setVirtualInputEnabled (true).isEmpty());
    // With channel 2 of the virtual input off, only the channel 1 note of the two below gets
    // through.
    component->getIntake().setDeviceChannelEnabled (MainComponent::virtualInputName, 2, false);
    ASSERT_TRUE (devices.sendToVirtualInput (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    ASSERT_TRUE (devices.sendToVirtualInput (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 100)));
    ASSERT_TRUE (settle());
    ASSERT_EQ (observer.seen.size(), 1u);
    EXPECT_EQ (observer.seen[0].device, "Corvane In");

    const auto settings = juce::XmlDocument::parse (MainComponent::getSettingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (settings->getBoolAttribute ("virtualInput"));

    // The next start opens it again.
    component->removeDispatchObserver (&observer);
    component.reset();
    auto again = std::make_unique<DeclaredMidiDeviceList>();
    again->setVirtualInputAvailable (true);
    // The raw pointer is kept before the list is moved into the component, which owns it from then
    // on.
    auto* list = again.get();
    component = std::make_unique<MainComponent> (std::move (again));
    EXPECT_TRUE (list->isVirtualInputOpen());
    EXPECT_TRUE (component->isVirtualInputWanted());
}

TEST_F (MainComponentIntakeTest, PostedHandOffsDeliveredAfterDestructionDoNothing)
{
    receive ({ 0x90, 60, 100 }, "Keys"); // intake hand-off posted, not yet run
    component->getIntake().addMidiMessage (MidiEvent::make (juce::MidiMessage::noteOn (1, 62, 0.5f), "Keys")); // dispatch posted
    EXPECT_TRUE (component->hasPendingMidi());

    component.reset();

    // Every posted call is delivered now, yet none may reach the observer, which lives on as a
    // fixture member.
    TestSupport::drainMessageLoop();
    EXPECT_TRUE (observer.seen.empty());
}

} // namespace
} // namespace Corvane
