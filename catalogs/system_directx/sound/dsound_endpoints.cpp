#include "catalogs/system_directx/sound/dsound_endpoints.h"

#include <portaudio.h>

#include <algorithm>
#include <cctype>

#include "catalogs/system/devices/port_audio_stream.h"
#include "catalogs/system_directx/name_guid.h"
#include "common/text/guid.h"

namespace Qev::directx {

namespace {

// The namespace of the endpoints' name-based GUIDs; never to change, since
// stored patches name endpoints by the GUIDs made in it.
constexpr boost::uuids::uuid kEndpointNamespace = {{0x5C, 0x2E, 0x8B, 0x41, 0x97, 0x3D, 0x4F, 0x06, 0xA1, 0x58,
                                                    0x2B, 0xE4, 0x70, 0xC9, 0x13, 0xD6}};

}  // namespace

std::string EndpointID(const std::string& hostName, const std::string& deviceName)
{
    return NameBasedGuidText(kEndpointNamespace, hostName + "\n" + deviceName);
}

bool IsGuidText(const std::string& text)
{
    GUID guid{};
    return text.size() == 38 && tqc::StringToGuid(text.c_str(), guid);
}

bool AddReportedEndpoint(EndpointLists* lists, const GUID* guid, const char* description)
{
    if (!lists || !guid)
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(guid);
    if (std::all_of(bytes, bytes + sizeof(GUID), [](unsigned char b) { return b == 0; }))
        return true;
    const std::string id(static_cast<const char*>(tqc::GuidToString(*guid)));
    lists->ids.push_back(id);
    lists->names.push_back(description ? description : id);
    return true;
}

namespace {

// Calls `visit` with each PortAudio device of the kind, its index, its
// endpoint GUID and its channels.
template <class Visit>
void VisitDevices(EndpointKind kind, Visit visit)
{
    system::WithPortAudio([&] {
        const PaDeviceIndex count = Pa_GetDeviceCount();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* device = Pa_GetDeviceInfo(i);
            if (!device)
                continue;
            const int channels = kind == EndpointKind::kCapture ? device->maxInputChannels : device->maxOutputChannels;
            if (channels <= 0 || system::IsOwnJackDevice(i))
                continue;
            const PaHostApiInfo* host = Pa_GetHostApiInfo(device->hostApi);
            GUID guid{};
            tqc::StringToGuid(EndpointID(host && host->name ? host->name : "", device->name ? device->name : "").c_str(),
                              guid);
            visit(i, guid, device->name && *device->name ? device->name : nullptr, channels);
        }
    });
}

bool SameGuid(const GUID& a, const GUID& b)
{
    return std::equal(reinterpret_cast<const unsigned char*>(&a), reinterpret_cast<const unsigned char*>(&a + 1),
                      reinterpret_cast<const unsigned char*>(&b));
}

}  // namespace

void ReportEndpoints(EndpointKind kind, EndpointReport report, EndpointLists* lists)
{
    bool going = true;
    VisitDevices(kind, [&](PaDeviceIndex, const GUID& guid, const char* name, int) {
        if (going)
            going = report(lists, &guid, name);
    });
}

std::vector<Endpoint> ListEndpoints(EndpointKind kind)
{
    std::vector<Endpoint> endpoints;
    VisitDevices(kind, [&](PaDeviceIndex index, const GUID& guid, const char* name, int channels) {
        EndpointLists lists;
        AddReportedEndpoint(&lists, &guid, name);
        endpoints.push_back({lists.ids.front(), lists.names.front(), index, channels});
    });
    return endpoints;
}

std::optional<Endpoint> FindEndpoint(EndpointKind kind, const std::string& id)
{
    GUID wanted{};
    if (!tqc::StringToGuid(id.c_str(), wanted))
        return std::nullopt;
    std::optional<Endpoint> found;
    VisitDevices(kind, [&](PaDeviceIndex index, const GUID& guid, const char* name, int channels) {
        if (!found && SameGuid(guid, wanted)) {
            EndpointLists lists;
            AddReportedEndpoint(&lists, &guid, name);
            found = Endpoint{lists.ids.front(), lists.names.front(), index, channels};
        }
    });
    return found;
}

}  // namespace Qev::directx
