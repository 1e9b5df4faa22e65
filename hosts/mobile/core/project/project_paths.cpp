#include "hosts/mobile/core/project/project_paths.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace Qev::mobile {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const juce::String& text)
{
    return fs::path(text.toStdString());
}

juce::String fromPath(const fs::path& path)
{
    return juce::String::fromUTF8(path.string().c_str());
}

// A stored path as this system reads it: '\' separators are '/'.
juce::String storedForm(const juce::String& text)
{
    return text.replaceCharacter('\\', '/');
}

fs::path folderOf(const juce::String& projectFile)
{
    return toPath(storedForm(projectFile)).parent_path();
}

// The path's elements below its root, without the empty and "." elements that
// trailing or doubled separators leave.
std::vector<fs::path> elementsOf(const fs::path& path)
{
    std::vector<fs::path> elements;
    for (const auto& element : path.relative_path())
        if (!element.empty() && element != ".")
            elements.push_back(element);
    return elements;
}

fs::path absoluteOf(const fs::path& path)
{
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

}  // namespace

juce::String makeProjectRelativePath(const juce::String& path, const juce::String& projectFile)
{
    if (path.isEmpty() || projectFile.isEmpty())
        return path;
    if (toPath(path).is_absolute())
        return makeFolderRelativePath(path, projectFile);
    return kWorkingDirectoryPrefix + path;
}

juce::String resolveProjectRelativePath(const juce::String& storedPath, const juce::String& projectFile)
{
    const auto stored = storedForm(storedPath);
    if (stored.startsWith(kWorkingDirectoryPrefix))
        return stored.substring(juce::String(kWorkingDirectoryPrefix).length());
    return resolveFolderRelativePath(stored, projectFile);
}

juce::String resolveFolderRelativePath(const juce::String& storedPath, const juce::String& projectFile)
{
    const auto stored = storedForm(storedPath);
    if (stored.isEmpty() || projectFile.isEmpty() || toPath(stored).is_absolute())
        return stored;
    return fromPath(absoluteOf(folderOf(projectFile) / toPath(stored)).lexically_normal());
}

juce::String makeFolderRelativePath(const juce::String& path, const juce::String& projectFile)
{
    if (path.isEmpty() || projectFile.isEmpty())
        return path;
    return relativePath(path, fromPath(folderOf(projectFile)));
}

juce::String relativePath(const juce::String& target, const juce::String& baseFolder)
{
    const auto absoluteTarget = absoluteOf(toPath(target));
    const auto absoluteBase = absoluteOf(toPath(baseFolder));
    if (absoluteTarget.root_name() != absoluteBase.root_name())
        return fromPath(absoluteTarget);

    const auto targetElements = elementsOf(absoluteTarget);
    const auto baseElements = elementsOf(absoluteBase);
    auto targetPartial = absoluteTarget.root_path();
    auto basePartial = absoluteBase.root_path();
    std::size_t shared = 0;
    while (shared < targetElements.size() && shared < baseElements.size()) {
        targetPartial /= targetElements[shared];
        basePartial /= baseElements[shared];
        std::error_code error;
        if (!fs::is_directory(basePartial, error) || !fs::equivalent(targetPartial, basePartial, error) || error)
            break;
        ++shared;
    }

    fs::path result;
    for (std::size_t i = shared; i < baseElements.size(); ++i)
        result /= "..";
    for (std::size_t i = shared; i < targetElements.size(); ++i)
        result /= targetElements[i];
    return fromPath(result);
}

}  // namespace Qev::mobile
