#include "common/files/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "common/base/win32.h"
#include "common/system/normalised_path.h"

namespace tqc {

namespace {

int LastSeparator(const CTQString& path) noexcept
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsPathSeparator(path.GetString()[i]))
            return i;
    return -1;
}

bool EndsWithSeparator(const CTQString& path) noexcept
{
    const int length = path.GetLength();
    return length > 0 && IsPathSeparator(path.GetString()[length - 1]);
}

CTQString Trimmed(const CTQString& text)
{
    CTQString copy(text);
    copy.TrimLeft();
    copy.TrimRight();
    return copy;
}

// Writes the elements of a normalised path back as one text with '/' between names.
CTQString JoinElements(const std::list<std::string>& elements)
{
    std::string text;
    for (const std::string& element : elements) {
        const bool atSeparator = !text.empty() && text.back() == kPathSeparator;
        if (element == "/") {
            if (!atSeparator)
                text += kPathSeparator;
        } else {
            if (!text.empty() && !atSeparator)
                text += kPathSeparator;
            text += element;
        }
    }
    return CTQString(text.c_str());
}

}  // namespace

CTQString CombinePath(const CTQString& folder, const CTQString& relative)
{
    if (folder.IsEmpty())
        return relative;
    if (relative.IsEmpty())
        return folder;
    CTQString path(folder);
    if (!EndsWithSeparator(folder) && !IsPathSeparator(relative.GetString()[0]))
        path.Append(kPathSeparator);
    path.Append(relative);
    return path;
}

void SplitPath(const CTQString& path, CTQString& folder, CTQString& name)
{
    const int separator = LastSeparator(path);
    if (separator < 0) {
        name = path;
        folder = "";
        return;
    }
    CTQString head = path.Left(separator + 1);
    name = path.Mid(separator + 1);
    folder = head;
}

int SplitPathParts(const CTQString& path, CTQString& drive, CTQString& folder, CTQString& name,
                   CTQString& extension)
{
    CTQString fileName;
    SplitPath(path, folder, fileName);
    drive = "";
    const int dot = fileName.ReverseFind('.');
    if (dot < 0) {
        name = fileName;
        extension = "";
    } else {
        name = fileName.Left(dot);
        extension = fileName.Mid(dot);
    }
    return extension.GetLength();
}

CTQString RemoveTrailingSeparator(const CTQString& path)
{
    return EndsWithSeparator(path) ? path.Left(path.GetLength() - 1) : path;
}

bool IsAbsolutePath(const CTQString& path)
{
    const CTQString trimmed = Trimmed(path);
    return !trimmed.IsEmpty() && trimmed.GetString()[0] == kPathSeparator;
}

bool GetFullPath(const CTQString& relative, CTQString& full)
{
    std::string text(relative.GetString());
    for (char& c : text)
        if (c == '\\')
            c = kPathSeparator;
    try {
        full = JoinElements(SplitNormalisedPath(MakeAbsolutePath(boost::filesystem::path(text)), false));
        return true;
    } catch (const std::exception&) {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
}

bool GetFullPathRelativeTo(const CTQString& folder, const CTQString& relative, CTQString& full)
{
    struct stat info {};
    if (::stat(folder.GetString(), &info) != 0) {
        qev::SetLastErrorFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    return GetFullPath(IsAbsolutePath(relative) ? relative : CombinePath(folder, relative), full);
}

namespace {

bool SamePathIfExists(const CTQString& path, CTQString& out)
{
    struct stat info {};
    if (::stat(path.GetString(), &info) != 0) {
        qev::SetLastErrorFromErrno(errno);
        return false;
    }
    out = path;
    return true;
}

}  // namespace

bool GetLongPath(const CTQString& path, CTQString& longPath)
{
    return SamePathIfExists(path, longPath);
}

bool GetShortPath(const CTQString& path, CTQString& shortPath)
{
    return SamePathIfExists(path, shortPath);
}

bool GetRelativePath(const CTQString& base, const CTQString& target, CTQString& relative)
{
    const CTQString trimmedBase = Trimmed(base);
    CTQString trimmedTarget = Trimmed(target);
    relative = trimmedTarget;
    if (!IsAbsolutePath(trimmedBase) || trimmedTarget.IsEmpty())
        return false;
    if (!IsAbsolutePath(trimmedTarget) && !GetFullPath(trimmedTarget, trimmedTarget))
        return false;

    // Both lose their leading separator and a final one, then give up their
    // components pairwise while these are equal.
    CTQString baseRest = RemoveTrailingSeparator(trimmedBase.Mid(1));
    CTQString targetRest = RemoveTrailingSeparator(trimmedTarget.Mid(1));
    CTQString baseComponent;
    CTQString targetComponent;
    while (!baseRest.IsEmpty() && !targetRest.IsEmpty() && baseComponent == targetComponent) {
        CTQString::SplitAtAny(baseRest, baseComponent, baseRest, kPathSeparators);
        CTQString::SplitAtAny(targetRest, targetComponent, targetRest, kPathSeparators);
    }
    baseRest = CombinePath(baseComponent, baseRest);
    targetRest = CombinePath(targetComponent, targetRest);

    if (!baseRest.IsEmpty()) {
        CTQString up;
        for (int i = baseRest.CountAny(kPathSeparators) + 1; i > 0; --i)
            up.Append("../");
        up.Append(targetRest);
        relative = up;
    } else if (!targetRest.IsEmpty()) {
        relative = CTQString::Prepend("./", targetRest);
    } else {
        relative = ".";
    }
    return true;
}

CTQString StripFolderPrefix(const CTQString& path, const CTQString& folder)
{
    return folder.GetLength() >= path.GetLength() ? CTQString() : path.Mid(folder.GetLength());
}

CTQString MakeValidFileName(const CTQString& text)
{
    CTQString valid(text);
    char* bytes = valid.GetBuffer(text.GetLength());
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c >= 1 && c <= 31) || std::strchr("\"#*/:<>?\\|", c) != nullptr)
            bytes[i] = '_';
    }
    valid.ReleaseBuffer(text.GetLength());
    return valid;
}

}  // namespace tqc
