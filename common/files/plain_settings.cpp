#include "common/files/plain_settings.h"

namespace tqc {

namespace {

constexpr std::string_view kKeyElement = "Key";
constexpr std::string_view kValueElement = "Value";
constexpr std::string_view kNameAttribute = "Name";

}  // namespace

const XmlElement* FindSettingsKey(const XmlElement* root, std::string_view path)
{
    const XmlElement* current = root;
    std::string_view::size_type start = 0;
    while (current) {
        const std::string_view::size_type end = path.find_first_of("\\/", start);
        const std::string_view head =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (head.empty())
            return current;
        const XmlElement* found = nullptr;
        for (const XmlElement* child = current->FirstChild(); child && !found; child = child->NextSibling())
            if (child->Is(kKeyElement) && child->Attribute(kNameAttribute) == head)
                found = child;
        current = found;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return current;
}

std::string SettingsStringValue(const XmlElement* key, std::string_view name)
{
    for (const XmlElement* child = key ? key->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->Is(kValueElement) && child->Attribute(kNameAttribute) == name)
            return child->Attribute("Type") == "String" ? std::string(child->Text()) : std::string();
    return {};
}

std::vector<std::string> SettingsSubKeyNames(const XmlElement* key)
{
    std::vector<std::string> names;
    for (const XmlElement* child = key ? key->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->Is(kKeyElement))
            names.emplace_back(child->Attribute(kNameAttribute));
    return names;
}

}  // namespace tqc
