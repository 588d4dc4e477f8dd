#include "services/FileRotation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/stat.h>

namespace Corvane
{
namespace
{
bool exists (const juce::File& file)
{
    // A dangling link or a FIFO at a numbered name is still something in the way.
    return file.exists() || file.isSymbolicLink();
}

bool renameFile (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

/** A regular file itself, not a link: only such a file is read to see whose it is (opening a
    named pipe to read it would wait for a writer forever). */
bool isRegularFile (const juce::File& file)
{
    struct stat info
    {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool isOwnRegularFile (const juce::File& file, const FileRotation::Recogniser& isOwn)
{
    return isRegularFile (file) && isOwn (file);
}

/** Frees a numbered name: Corvane's own file there is deleted, anything else moved aside. */
bool vacate (const juce::File& file, const FileRotation::Recogniser& isOwn)
{
    if (! exists (file))
        return true;

    if (isOwnRegularFile (file, isOwn))
        return file.deleteFile();

    return FileRotation::moveForeignAside (file) != juce::File();
}
} // namespace

juce::File FileRotation::numbered (const juce::File& file, int index)
{
    if (index <= 0)
        return file;

    const auto ext = file.getFileExtension();
    return file.getSiblingFile (file.getFileNameWithoutExtension() + "." + juce::String (index) + ext);
}

bool FileRotation::startsWith (const juce::File& file, const char* prefix)
{
    const auto length = std::strlen (prefix);
    if (! isRegularFile (file))
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    std::string head (length, '\0');
    return in.read (head.data(), static_cast<int> (length)) == static_cast<int> (length) && std::memcmp (head.data(), prefix, length) == 0;
}

juce::File FileRotation::moveForeignAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + ".foreign-" + stamp + file.getFileExtension()).getNonexistentSibling();

    if (! renameFile (file, aside))
    {
        std::cerr << "Corvane: " << file.getFullPathName() << " is not a file Corvane wrote and could not be moved aside ("
                  << std::strerror (errno) << "); it is left as it is." << std::endl;
        return {};
    }

    std::cerr << "Corvane: " << file.getFullPathName() << " is not a file Corvane wrote; it was moved to " << aside.getFileName()
              << " instead of being replaced." << std::endl;
    return aside;
}

bool FileRotation::rotate (const juce::File& file, int keep, const Recogniser& isOwn)
{
    keep = juce::jlimit (0, maxKeep, keep);

    // What a larger keep left behind goes first; foreign files up there are not in the way.
    for (int i = keep + 1; i <= maxKeep; ++i)
        if (const auto old = numbered (file, i); isOwnRegularFile (old, isOwn))
            old.deleteFile();

    if (keep == 0)
        return ! exists (file) || file.deleteFile();

    if (! vacate (numbered (file, keep), isOwn))
        return false;

    for (int i = keep - 1; i >= 1; --i)
    {
        const auto from = numbered (file, i);
        if (! exists (from))
            continue;

        // A foreign file never takes a place in the history: it is moved aside instead.
        if (! isOwnRegularFile (from, isOwn))
        {
            if (moveForeignAside (from) == juce::File())
                return false;
            continue;
        }

        if (! renameFile (from, numbered (file, i + 1)))
            return false;
    }

    return ! exists (file) || renameFile (file, numbered (file, 1));
}
} // namespace Corvane
