#pragma once
// The sound endpoints the devices open: PortAudio's capture-capable or
// render-capable devices (its ALSA and JACK host APIs). An endpoint's id is
// a braced upper-case GUID text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// made from the host API's name and the device's name (a name-based GUID,
// version 5, SHA-1), so the same endpoint has the same id in every run; its
// name is the device's name, or the id when that is empty. Listings are
// taken with PortAudio initialised for them alone: an endpoint appears and
// goes with its server or card.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/text/guid.h"

namespace Qev::directx {

enum class EndpointKind { kCapture, kRender };

struct Endpoint {
    std::string id;
    std::string name;
    std::int32_t index = -1;  // PortAudio's device index in the listing
    std::int32_t channels = 0;  // most channels the endpoint takes
};

// The GUID text of the endpoint of the host API and device names.
std::string EndpointID(const std::string& hostName, const std::string& deviceName);

// Whether the text is a braced GUID text (digits of either case).
bool IsGuidText(const std::string& text);

// The lists an enumeration fills, ids and names of equal length.
struct EndpointLists {
    std::vector<std::string> ids;
    std::vector<std::string> names;
};

// What the enumeration does with each endpoint reported (the GUID, the
// description): nothing without lists or a GUID, or for the all-zero GUID;
// else the GUID's text goes to the ids and the description (the id again when
// there is none) to the names. Always true: the enumeration goes on.
bool AddReportedEndpoint(EndpointLists* lists, const GUID* guid, const char* description);

// Reports every endpoint of the kind, in PortAudio's order, to `report`
// (nothing when PortAudio cannot start).
using EndpointReport = bool (*)(EndpointLists* lists, const GUID* guid, const char* description);
void ReportEndpoints(EndpointKind kind, EndpointReport report, EndpointLists* lists);

// The endpoints of the kind, as an enumeration lists them.
std::vector<Endpoint> ListEndpoints(EndpointKind kind);

// The endpoint of the kind with that id, if present now.
std::optional<Endpoint> FindEndpoint(EndpointKind kind, const std::string& id);

}  // namespace Qev::directx
