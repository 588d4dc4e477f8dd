/*
 * Writes files by replacing them whole. resolve decides which path a write lands on and refuses
 * anything but a regular file, a new path in an existing folder, or a link that leads to a regular
 * file. replace writes into a temporary file in the resolved file's folder and renames it over
 * that file. describeSpecialFile and kindOf name what was refused.
 */
#include "services/SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
juce::String kindOf (mode_t mode)
{
    if (S_ISFIFO (mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR (mode))
        return "a character device";
    if (S_ISBLK (mode))
        return "a block device";
    if (S_ISDIR (mode))
        return "a directory";
    if (S_ISSOCK (mode))
        return "a socket";
    if (S_ISLNK (mode))
        return "a symbolic link";
    // An empty string marks a regular file, and callers read empty as nothing to refuse.
    if (S_ISREG (mode))
        return {};
    return "not a regular file";
}

juce::String refusal (const juce::File& file, const juce::String& what)
{
    return file.getFullPathName() + " is " + what + ", not a regular file; Corvane writes only to regular files";
}
} // namespace

juce::String SafeFileWriter::describeSpecialFile (const juce::File& file)
{
    struct stat info
    {};
    // lstat examines the link itself; a path that cannot be examined, such as one that does not
    // exist, gives empty.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    if (! S_ISLNK (info.st_mode))
        return kindOf (info.st_mode);

    // stat follows the link: failing with ELOOP means a cycle, and any other failure is reported
    // as a link to nothing.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ELOOP ? "a symbolic link that loops" : "a symbolic link to nothing";

    const auto target = kindOf (info.st_mode);
    return target.isEmpty() ? juce::String() : "a symbolic link to " + target;
}

SafeFileWriter::Target SafeFileWriter::resolve (const juce::File& target)
{
    if (target == juce::File())
        return { {}, "no file was chosen" };

    const auto path = target.getFullPathName();
    struct stat info
    {};

    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        // Only a missing path counts as a new file; other errors, such as a denied permission, are
        // reported with the system's text.
        if (errno != ENOENT)
            return { target, "cannot look at " + path + ": " + juce::String (std::strerror (errno)) };

        if (! target.getParentDirectory().isDirectory())
            return { target, "the folder " + target.getParentDirectory().getFullPathName() + " does not exist" };

        return { target, {} };
    }

    if (S_ISREG (info.st_mode))
        return { target, {} };

    if (! S_ISLNK (info.st_mode))
        return { target, refusal (target, kindOf (info.st_mode)) };

    // A link: the file it leads to is replaced, so that the link itself stays.
    const auto what = describeSpecialFile (target);
    if (what.isNotEmpty())
        return { target, refusal (target, what) };

    char resolved[PATH_MAX];
    // realpath resolves every link in the chain, so the temporary file and the rename land beside
    // the regular file itself and the link is left in place.
    if (::realpath (path.toRawUTF8(), resolved) == nullptr)
        return { target, refusal (target, "a symbolic link that cannot be followed") };

    return { juce::File (juce::CharPointer_UTF8 (resolved)), {} };
}

juce::Result SafeFileWriter::replace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const auto destination = resolve (target);
    if (destination.problem.isNotEmpty())
        return juce::Result::fail (destination.problem);

    const auto& file = destination.file;
    // juce::TemporaryFile deletes its file when it goes out of scope, so every early return below
    // leaves no stray file.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return juce::Result::fail ("cannot write in " + file.getParentDirectory().getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());

        if (! write (out))
            return juce::Result::fail ("nothing to write");

        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }

    const auto from = temporary.getFile().getFullPathName();
    const auto to = file.getFullPathName();

    struct stat old
    {};
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type; a new
    // path keeps the temporary file's own mode.
    if (::stat (to.toRawUTF8(), &old) == 0)
        ::chmod (from.toRawUTF8(), old.st_mode & 07777);

    // One rename: whoever reads the file sees the old one or the new one, never a part.
    if (std::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
        return juce::Result::fail ("cannot replace " + to + ": " + juce::String (std::strerror (errno)));

    return juce::Result::ok();
}

juce::Result SafeFileWriter::replaceWithXml (const juce::File& target, const juce::XmlElement& xml)
{
    // The writer always returns true, so this path never fails with "nothing to write".
    return replace (target, [&] (juce::OutputStream& out)
    {
        xml.writeTo (out);
        return true;
    });
}
} // namespace Corvane
