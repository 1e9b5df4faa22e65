#include "catalogs/patch_storage_qevx/xml_io.h"

namespace Qev::qevx {

XmlElement* FirstElementFrom(XmlElement* start, std::string_view name)
{
    for (XmlElement* element = start; element; element = element->NextSibling())
        if (element->Is(name))
            return element;
    return nullptr;
}

XmlElement* FirstChildElement(const XmlElement* parent, std::string_view name)
{
    return parent ? FirstElementFrom(parent->FirstChild(), name) : nullptr;
}

XmlElement* NextSiblingElement(const XmlElement* element, std::string_view name)
{
    return element ? FirstElementFrom(element->NextSibling(), name) : nullptr;
}

}  // namespace Qev::qevx
