// A module that links the XML parser library, for the test of the curl
// stand-in (curl_on_demand_test.cpp): it parses the document at a URL and
// gives its root element's name.
#include <cstddef>
#include <cstring>
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#define QEV_EXPORT __attribute__((visibility("default")))

namespace {

using namespace xercesc;

std::string RootName(const char* url)
{
    XercesDOMParser parser;
    parser.setLoadExternalDTD(false);
    parser.parse(url);
    const DOMDocument* document = parser.getDocument();
    if (parser.getErrorCount() != 0 || !document || !document->getDocumentElement())
        return {};
    char* name = XMLString::transcode(document->getDocumentElement()->getTagName());
    std::string text = name ? name : "";
    XMLString::release(&name);
    return text;
}

}  // namespace

// The parser is started; true when it started.
extern "C" QEV_EXPORT bool ProbeStartParser()
{
    try {
        XMLPlatformUtils::Initialize();
        return true;
    } catch (...) {
        return false;
    }
}

// The root element's name of the document at the URL, in the buffer; empty
// when the document could not be read.
extern "C" QEV_EXPORT void ProbeRootName(const char* url, char* buffer, std::size_t size)
{
    std::string name;
    try {
        name = RootName(url);
    } catch (...) {
    }
    std::strncpy(buffer, name.c_str(), size - 1);
    buffer[size - 1] = '\0';
}

extern "C" QEV_EXPORT void ProbeStopParser() { XMLPlatformUtils::Terminate(); }
