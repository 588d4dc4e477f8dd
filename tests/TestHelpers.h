#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <midi/MidiEvent.h>

#include <functional>

namespace Corvane::TestSupport
{
/** A message of these bytes from that device, stamped now. */
inline MidiEvent makeEvent (std::initializer_list<int> bytes, const juce::String& device)
{
    std::vector<juce::uint8> raw;
    for (auto b : bytes)
        raw.push_back (static_cast<juce::uint8> (b));
    return MidiEvent::make (juce::MidiMessage (raw.data(), static_cast<int> (raw.size())), device);
}

/** Runs the message loop until the condition holds or the time runs out; returns the
    condition's final answer. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

/** Runs the message loop until every call posted so far (and what those post in turn, up to
    a few rounds) has been delivered. */
inline void drainMessageLoop (int rounds = 4)
{
    for (int i = 0; i < rounds; ++i)
    {
        bool delivered = false;
        juce::MessageManager::callAsync ([&delivered]
        {
            delivered = true;
        });
        runMessageLoopUntil ([&]
        {
            return delivered;
        });
    }
}

/** Writes an image as a PNG into the build's "snapshots" folder, for a person to look at. */
inline bool writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (CORVANE_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Points HOME at a fresh temporary folder and makes a fresh temporary folder the working
    directory; both are restored and removed afterwards. Nothing a test writes can reach the
    real user's files. */
class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("corvane-test");
        root.createDirectory();
        home = root.getChildFile ("home");
        work = root.getChildFile ("work");
        home.createDirectory();
        work.createDirectory();

        if (const char* h = std::getenv ("HOME"))
            oldHome = h;
        if (const char* x = std::getenv ("XDG_CONFIG_HOME"))
            oldXdg = x;

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        oldWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        work.setAsCurrentWorkingDirectory();
    }

    void TearDown() override
    {
        oldWorkingDirectory.setAsCurrentWorkingDirectory();

        if (oldHome.isNotEmpty())
            setenv ("HOME", oldHome.toRawUTF8(), 1);
        if (oldXdg.isNotEmpty())
            setenv ("XDG_CONFIG_HOME", oldXdg.toRawUTF8(), 1);

        root.setReadOnly (false, true);
        root.deleteRecursively();
    }

    juce::File appDataFolder() const { return home.getChildFile (".config").getChildFile ("Corvane"); }

    juce::File root, home, work;

private:
    juce::String oldHome, oldXdg;
    juce::File oldWorkingDirectory;
};
} // namespace Corvane::TestSupport
