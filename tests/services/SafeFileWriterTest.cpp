/*
 * Checks that SafeFileWriter::replace writes only to a new path, to a regular file, or through
 * links that end at a regular file. Anything else it refuses, naming the path and the kind of
 * node, and it leaves the node as it was. Each case builds its node in its own folder. The test
 * then checks the node's type with lstat, the text that was read back, and that no temporary file
 * remains. Further tests cover a device node, a failed write leaving the old contents, permissions
 * kept on replace, and a missing parent folder.
 */
#include "TestHelpers.h"

#include <services/SafeFileWriter.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
class SafeFileWriterTest : public TestSupport::TempHomeTest
{
public:
    // Writes plain 8-bit text with no byte-order mark and "\n" line endings, and passes the
    // stream's success back to replace.
    static juce::Result writeText (const juce::File& target, const char* text)
    {
        return SafeFileWriter::replace (target, [text] (juce::OutputStream& out)
        {
            return out.writeText (text, false, false, "\n");
        });
    }

    // lstat does not follow links, so a link reports S_IFLNK rather than its target's type, and a
    // missing path gives 0.
    static mode_t typeOf (const juce::File& file)
    {
        struct stat info
        {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    }

    /** A socket bound in the folder, as a program listening there would leave it. */
    static bool makeSocket (const juce::File& file)
    {
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName();
        // sun_path must hold the path plus its terminating null, so a longer path cannot be bound.
        if (fd < 0 || static_cast<size_t> (path.getNumBytesAsUTF8()) >= sizeof (address.sun_path))
            return false;
        std::strcpy (address.sun_path, path.toRawUTF8());
        const auto bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return bound;
    }
};

/** What stands at the target before the write. */
enum class Before
{
    nothing,
    regularFile,
    linkToRegularFile,
    linkToLinkToRegularFile,
    namedPipe,
    linkToNamedPipe,
    directory,
    socket,
    linkToNothing,
    loopingLink
};

// Link targets are relative names, resolved in the link's own folder, so "real", "middle" and
// "pipe" are files beside the target.
bool make (Before before, const juce::File& folder, const juce::File& target)
{
    const auto path = target.getFullPathName().toRawUTF8();
    const auto real = folder.getChildFile ("real");

    switch (before)
    {
        case Before::nothing: return true;
        // The old text is longer than the new, so reading back exactly "new text" shows that the
        // file was not left with an old tail.
        case Before::regularFile: return target.replaceWithText ("old text that is longer than the new one");
        case Before::linkToRegularFile: return real.replaceWithText ("old") && ::symlink ("real", path) == 0;
        case Before::linkToLinkToRegularFile:
            return real.replaceWithText ("old") && ::symlink ("real", folder.getChildFile ("middle").getFullPathName().toRawUTF8()) == 0
                   && ::symlink ("middle", path) == 0;
        case Before::namedPipe: return ::mkfifo (path, 0644) == 0;
        case Before::linkToNamedPipe: return ::mkfifo (folder.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0644) == 0 && ::symlink ("pipe", path) == 0;
        case Before::directory: return target.createDirectory().wasOk();
        case Before::socket: return SafeFileWriterTest::makeSocket (target);
        case Before::linkToNothing: return ::symlink ("missing", path) == 0;
        // The link points to its own name, so resolving it loops.
        case Before::loopingLink: return ::symlink ("target", path) == 0;
    }

    // Reached only for a value outside the enumerators.
    return false;
}

struct TargetCase
{
    const char* name;
    Before before;
    bool written; // true: the text ends up in `readBack`; false: refused, the target as it was
    const char* readBack; // relative to the folder: where the text is read when written
    mode_t typeAfter; // what the target is afterwards
    const char* refusalMentions;
};

TEST_F (SafeFileWriterTest, WritesOnlyRegularFilesAndNewPathsAndFollowsLinksToRegularFiles)
{
    // For the two link cases, the link stays in place while its final regular file receives the
    // text, so the text is read from "real".
    const TargetCase cases[] = {
        { "a new path", Before::nothing, true, "target", S_IFREG, "" },
        { "a regular file", Before::regularFile, true, "target", S_IFREG, "" },
        { "a link to a regular file", Before::linkToRegularFile, true, "real", S_IFLNK, "" },
        { "a link to a link to a regular file", Before::linkToLinkToRegularFile, true, "real", S_IFLNK, "" },
        { "a named pipe", Before::namedPipe, false, "", S_IFIFO, "named pipe" },
        { "a link to a named pipe", Before::linkToNamedPipe, false, "", S_IFLNK, "named pipe" },
        { "a directory", Before::directory, false, "", S_IFDIR, "directory" },
        { "a socket", Before::socket, false, "", S_IFSOCK, "socket" },
        { "a link to nothing", Before::linkToNothing, false, "", S_IFLNK, "link to nothing" },
        { "a link that loops", Before::loopingLink, false, "", S_IFLNK, "loops" },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = work.getChildFile ("case" + juce::String (index++));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto target = folder.getChildFile ("target");
        ASSERT_TRUE (make (c.before, folder, target));

        const auto result = writeText (target, "new text");

        EXPECT_EQ (result.wasOk(), c.written) << result.getErrorMessage();
        EXPECT_EQ (typeOf (target), c.typeAfter) << "the target keeps its kind";

        if (c.written)
        {
            EXPECT_EQ (folder.getChildFile (c.readBack).loadFileAsString(), "new text");
        }
        else
        {
            EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName())) << result.getErrorMessage();
            EXPECT_TRUE (result.getErrorMessage().contains (c.refusalMentions)) << result.getErrorMessage();
        }

        // No temporary file is left behind either way.
        const auto left = folder.findChildFiles (juce::File::findFiles, false, "*temp*");
        EXPECT_TRUE (left.isEmpty());
    }
}

TEST_F (SafeFileWriterTest, ADeviceNodeIsRefusedAndStaysADevice)
{
    // The same device as /dev/null, made inside the test's own folder.
    const auto device = work.getChildFile ("device");
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0644, makedev (1, 3)) != 0)
        GTEST_SKIP() << "making a device node is not permitted here (mknod: " << std::strerror (errno) << ")";

    const auto result = writeText (device, "new text");
    // The refusal message must name both the device's kind and its path.
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("character device")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains (device.getFullPathName()));
    EXPECT_EQ (typeOf (device), static_cast<mode_t> (S_IFCHR));
}

TEST_F (SafeFileWriterTest, AFailedWriteLeavesTheOldFileWholeAndAReplacedFileKeepsItsPermissions)
{
    const auto file = work.getChildFile ("kept.txt");
    ASSERT_TRUE (file.replaceWithText ("old"));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);

    // A callback that reports failure must leave the old contents untouched.
    const auto nothing = SafeFileWriter::replace (file, [] (juce::OutputStream&)
    {
        return false;
    });
    EXPECT_TRUE (nothing.failed());
    EXPECT_EQ (file.loadFileAsString(), "old");

    ASSERT_TRUE (writeText (file, "new").wasOk());
    EXPECT_EQ (file.loadFileAsString(), "new");
    struct stat info
    {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // Masking with 07777 compares the permission bits, together with the setuid, setgid and sticky
    // bits, against 0600.
    EXPECT_EQ (info.st_mode & 07777, 0600u);

    // A parent folder that does not exist gives an error that says so.
    const auto missing = writeText (work.getChildFile ("no-folder").getChildFile ("x"), "new");
    EXPECT_TRUE (missing.getErrorMessage().contains ("does not exist"));
}
} // namespace
} // namespace Corvane
