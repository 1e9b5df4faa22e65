#include "hosts/controls/logic/file_paths.h"

#include "hosts/controls/model/property_kinds.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace tqc {

namespace {

constexpr const char* kSpace = " \t\r\n\f\v";

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WorkingFolder()
{
    std::string buffer(4096, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return "/";
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string TrimRight(std::string text)
{
    const std::size_t end = text.find_last_not_of(kSpace);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The next entry from `at`: leading ";" and white space skipped, cut at the next
// ";", trailing white space removed. False when nothing is left.
bool NextEntry(const std::string& text, std::size_t& at, std::string& entry)
{
    at = text.find_first_not_of(std::string(";") + kSpace, at);
    if (at == std::string::npos)
        return false;
    std::size_t end = text.find(';', at);
    if (end == std::string::npos)
        end = text.size();
    entry = TrimRight(text.substr(at, end - at));
    at = end;
    return true;
}

}  // namespace

bool IsValidFileEditMode(unsigned flags) noexcept
{
    const unsigned mode = flags & (kFileEditOpen | kFileEditSave | kFileEditFolder);
    return mode == kFileEditOpen || mode == kFileEditSave || mode == kFileEditFolder;
}

std::string MakeFullPath(const std::string& path, const std::string& cwd)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/')
        whole = (cwd.empty() ? WorkingFolder() : cwd) + "/" + whole;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos)
            end = whole.size();
        const std::string part = whole.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    if (full.empty())
        return "/";
    if (whole.back() == '/')
        full += '/';
    return full;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void FileEditPaths::Parse(const std::string& text, unsigned flags, const std::string& cwd)
{
    m_base.clear();
    m_entries.clear();
    std::size_t at = 0;
    std::string entry;
    if (!NextEntry(text, at, entry))
        return;
    if ((flags & kFileEditFolder) != 0) {
        std::string folder = MakeFullPath(entry, cwd);
        if ((flags & kFileEditTrailingSlash) != 0) {
            if (folder.back() != '/')
                folder += '/';
        } else if (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        AddPath(folder);
        return;
    }
    m_base = FolderOf(entry);
    AddPathPattern(NameOf(entry), flags, cwd);
    if ((flags & kFileEditMultiple) == 0)
        return;
    while (NextEntry(text, at, entry))
        AddPathPattern(entry, flags, cwd);
}

void FileEditPaths::AddPathPattern(const std::string& entry, unsigned flags, const std::string& cwd)
{
    if ((flags & kFileEditWildcards) == 0 || entry.find_first_of("*?") == std::string::npos) {
        AddPath(entry);
        return;
    }
    const std::string pattern = MakeFullPath(entry[0] == '/' ? entry : m_base + entry, cwd);
    glob_t found{};
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            const std::string match = found.gl_pathv[i];
            if (IsFolder(match))
                continue;
            AddPath(match);
            if ((flags & kFileEditMultiple) == 0)
                break;
        }
    }
    ::globfree(&found);
}

void FileEditPaths::AddPath(const std::string& path)
{
    if (!m_base.empty() && path.compare(0, m_base.size(), m_base) == 0)
        m_entries.push_back(path.substr(m_base.size()));
    else
        m_entries.push_back(path);
}

std::string FileEditPaths::FullPath(const std::string& entry, const std::string& cwd) const
{
    if (entry.empty())
        return MakeFullPath(m_base.empty() ? "." : m_base, cwd);
    return MakeFullPath(entry[0] == '/' ? entry : m_base + entry, cwd);
}

std::string DroppedFilesText(const std::vector<std::string>& files, unsigned flags)
{
    std::size_t taken = files.size();
    if ((flags & kFileEditFolder) != 0 || ((flags & kFileEditOpen) != 0 && (flags & kFileEditMultiple) == 0))
        taken = std::min<std::size_t>(taken, 1);
    std::string text;
    std::size_t folderLength = 0;
    for (std::size_t i = 0; i < taken; ++i) {
        std::string file = files[i];
        if (i == 0) {
            folderLength = FolderOf(file).size();
        } else {
            if (file.size() >= folderLength && text.compare(0, folderLength, file, 0, folderLength) == 0)
                file.erase(0, folderLength);
            text += "; ";
        }
        text += file;
    }
    return text;
}

std::string ChosenFilesText(const std::vector<std::string>& files)
{
    std::string text;
    for (std::size_t i = 0; i < files.size(); ++i)
        text += i == 0 ? files[i] : "; " + NameOf(files[i]);
    return text;
}

std::string FindExistingFolder(const std::string& path)
{
    std::string folder = path;
    while (!folder.empty()) {
        if (IsFolder(folder))
            return folder.back() == '/' ? folder : folder + '/';
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos || folder == "/")
            return {};
        folder.erase(slash == 0 ? 1 : slash);
    }
    return {};
}

std::vector<std::string> FileDialogNameFilters(const std::string& filter)
{
    std::vector<std::string> filters;
    for (const CTQFileFilterPart& part : SplitFileFilter(filter)) {
        std::string patterns;
        for (const std::string& pattern : part.patterns)
            patterns += (patterns.empty() ? "" : " ") + (pattern == "*.*" ? std::string("*") : pattern);
        filters.push_back(part.description + " (" + patterns + ")");
    }
    return filters;
}

std::vector<std::string> FileDialogSuffixes(const std::string& filter)
{
    std::vector<std::string> suffixes;
    for (const CTQFileFilterPart& part : SplitFileFilter(filter)) {
        const std::string first = part.patterns.empty() ? std::string() : part.patterns.front();
        const bool plain = first.starts_with("*.") && first.size() > 2 &&
                           first.find_first_of("*?[", 2) == std::string::npos;
        suffixes.push_back(plain ? first.substr(2) : std::string());
    }
    return suffixes;
}

}  // namespace tqc
