/*
 * Checks eight file writers, each against two targets in turn. The first target is a named pipe at
 * the path, which the writer must refuse and leave in place. The second is a symbolic link to a
 * regular file, which the writer must write through while keeping the link. The fixture's
 * temporary home and working folders hold every target. SetUp fills a capture with a note and a
 * SysEx message, so the capture writers have content to write.
 */
#include "TestHelpers.h"

#include <ReplayWindowDriver.h>
#include <app/AppSettingsFile.h>
#include <services/CaptureExport.h>
#include <settings/DisplaySettingsFile.h>
#include <theme/ThemeManager.h>
#include <windows/DisplayWindowLayoutFile.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
/** Every file Corvane writes by replacing it, each through its own writer: none of them turns
    a named pipe into a regular file, and each follows a link to a regular file, leaving the
    link in place. */
class FileWritersTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Both messages come from "Keys", and the SysEx one gives the SysEx writer something to
        // write.
        capture.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (1.0), "Keys");
        const juce::uint8 sysEx[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
        capture.add (juce::MidiMessage (sysEx, 6, 1.5), "Keys");
    }

    static bool isFifo (const juce::File& file)
    {
        struct stat info
        {};
        // lstat, not stat, inspects the path itself; stat follows links, so isLink could never see
        // a link through it.
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    static bool isLink (const juce::File& file)
    {
        struct stat info
        {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    SessionCapture capture;
    SavedAppearanceSettingsManager store;
};

enum class Writer
{
    exportMidiFile,
    captureScript,
    sysEx,
    settings,
    displaySettings,
    displayWindows,
    theme,
    snapshot
};

TEST_F (FileWritersTest, NoWriterReplacesANamedPipeAndEachFollowsALinkToARegularFile)
{
    juce::Component window;
    window.setBounds (0, 0, 40, 30);

    const auto write = [&] (Writer writer, const juce::File& file)
    {
        switch (writer)
        {
            case Writer::exportMidiFile: return CaptureExport::writeMidiFile (capture, file).wasOk();
            case Writer::captureScript: return CaptureExport::writeScript (capture, file).wasOk();
            case Writer::sysEx: return CaptureExport::writeSysEx (capture, file).wasOk();
            // Each case turns its writer's own result into a bool; the snapshot writer reports
            // failure as a non-empty string, hence isEmpty.
            case Writer::settings: return AppSettingsFile (file).save ({});
            case Writer::displaySettings: return DisplaySettingsFile (store, file).save();
            case Writer::displayWindows: return DisplayWindowLayoutFile (file).save ({});
            // The theme writer gets only the name without its extension, here "Mine"; the target
            // listed below is where the test expects that name to land.
            case Writer::theme: return ThemeManager().saveThemeToFile (Theme::createForest(), file.getFileNameWithoutExtension());
            case Writer::snapshot: return ReplayWindowDriver::snapshot (window, file).isEmpty();
        }
        // None of the listed enumerators reaches this line; it gives the lambda a return after the
        // switch.
        return false;
    };

    const struct
    {
        const char* name;
        Writer writer;
        juce::File target;
    } writers[] = {
        { "Export MIDI File", Writer::exportMidiFile, work.getChildFile ("capture.mid") },
        { "Save Capture as Script", Writer::captureScript, work.getChildFile ("capture.txt") },
        { "Save SysEx", Writer::sysEx, work.getChildFile ("capture.syx") },
        { "settings.xml", Writer::settings, AppSettingsFile::defaultFile() },
        { "DisplaySettings.xml", Writer::displaySettings, DisplaySettingsFile::defaultFile() },
        { "DisplayWindows.xml", Writer::displayWindows, DisplayWindowLayoutFile::defaultFile() },
        { "a theme file", Writer::theme, appDataFolder().getChildFile ("Themes").getChildFile ("Mine.theme") },
        { "a replay snapshot", Writer::snapshot, work.getChildFile ("shot.png") },
    };

    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        const auto& target = writer.target;
        // The default settings locations may sit in folders that the fresh home does not have yet.
        ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());

        // A named pipe where the file goes: refused, and still a pipe.
        target.deleteFile();
        ASSERT_EQ (::mkfifo (target.getFullPathName().toRawUTF8(), 0644), 0);
        EXPECT_FALSE (write (writer.writer, target));
        EXPECT_TRUE (isFifo (target)) << "the pipe was replaced";

        // A link to a regular file: the file gets the content, the link stays.
        ASSERT_TRUE (target.deleteFile());
        const auto real = root.getChildFile ("real-" + target.getFileName());
        ASSERT_TRUE (real.replaceWithText ("old"));
        ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
        EXPECT_TRUE (write (writer.writer, target));
        EXPECT_TRUE (isLink (target)) << "the link was replaced by a file";
        // "old" is three bytes, so a size above three shows that the writer's output reached the
        // real file.
        EXPECT_GT (real.getSize(), 3) << "the linked file was not written";
        target.deleteFile();
    }
}
} // namespace
} // namespace Corvane
