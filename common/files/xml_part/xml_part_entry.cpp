// The XML part's entry point (common/files/xml_part.h): QevXml.so exports
// QevXml_GetPart alone, which gives the part's calls. The part starts the XML
// library when it is loaded and keeps it started to the end of the process:
// the part is never unloaded, and documents and stores it made may be
// released by the process's last static destructors.
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "common/base/export.h"
#include "common/files/xml_part/xerces_guard.h"
#include "common/files/xml_part/xerces_part.h"

namespace tqc::xml_part {

namespace {

class XercesPart final : public XmlPart {
public:
    XercesPart() { xercesc::XMLPlatformUtils::Initialize(); }

    void StartLibrary() const override
    {
        Guarded([] { xercesc::XMLPlatformUtils::Initialize(); });
    }
    void StopLibrary() const override { xercesc::XMLPlatformUtils::Terminate(); }

    void ParseText(const char* text, std::size_t length, const std::string& what,
                   XmlParseEvents& events) const override
    {
        ParseTextEvents(text, length, what, events);
    }
    void ParseFile(const std::string& path, XmlParseEvents& events) const override { ParseFileEvents(path, events); }

    std::unique_ptr<XmlSettingsStore> MakeSettingsStore(const char* storeName) const override
    {
        return MakeXercesSettingsStore(storeName);
    }
    const XmlDom& Dom() const override { return XercesDom(); }
};

// Made at the first call, after the library's own statics; never destroyed.
const XmlPart* ThePart()
{
    static const XmlPart* part = new XercesPart();
    return part;
}

}  // namespace

}  // namespace tqc::xml_part

// The part's calls; the library is started by the first. A library that
// cannot start makes the part unavailable, with the library's text.
QEV_EXTERN_C const tqc::XmlPart* QevXml_GetPart()
{
    try {
        return tqc::xml_part::ThePart();
    } catch (const xercesc::XMLException& e) {
        throw tqc::XmlPartUnavailable("The XML library cannot start: " + tqc::XmlToUtf8(e.getMessage()));
    }
}
