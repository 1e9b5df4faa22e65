#include "hosts/mobile/core/settings/connection_params.h"

#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

juce::String ConnectionParams::toString() const
{
    return host + ":" + juce::String(port);
}

juce::String panelHostOf(const juce::String& host)
{
    return host == "127.0.0.1" ? juce::String(ConnectionParams::kDefaultHost) : host;
}

bool ConnectionParams::readFromXml(const juce::XmlElement& parent)
{
    const auto* element = findChild(parent, kElementName);
    if (element == nullptr)
        return false;
    readAttribute(*element, "host", host);
    readAttribute(*element, "port", port);
    return true;
}

void ConnectionParams::writeToXml(juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement(kElementName);
    writeAttribute(*element, "host", host);
    writeAttribute(*element, "port", port);
}

}  // namespace Qev::mobile
