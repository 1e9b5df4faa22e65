#include "catalogs/system/devices/device_backends.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::system {

namespace {

struct Backends {
    std::mutex lock;
    bool scriptRead = false;
    std::map<std::string, std::shared_ptr<IIndexedDeviceBackend>> indexed;
    std::shared_ptr<IMixerBackend> mixers;
};

Backends& TheBackends()
{
    static Backends backends;
    return backends;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, separator);)
        items.push_back(item);
    return items;
}

// The backends the environment scripts, once.
void ReadScript(Backends& backends)
{
    if (backends.scriptRead)
        return;
    backends.scriptRead = true;
    if (const char* described = std::getenv("QEV_SYSTEM_SCRIPTED_MIXERS"); described && *described)
        backends.mixers = ReadScriptedMixers(described);
    const char* script = std::getenv("QEV_SYSTEM_SCRIPTED_DEVICES");
    if (!script)
        return;
    for (const std::string& entry : Split(script, ';')) {
        const std::size_t equal = entry.find('=');
        if (equal == std::string::npos)
            continue;
        const std::string classID = entry.substr(0, equal);
        const std::vector<std::string> products = Split(entry.substr(equal + 1), '|');
        if (classID == device_classes::kMixer) {
            std::vector<CScriptedMixerBackend::Mixer> mixers;
            for (const std::string& product : products) {
                const std::size_t colon = product.rfind(':');
                if (product.empty() || colon == std::string::npos) {
                    mixers.push_back({std::nullopt, 1});
                    continue;
                }
                mixers.push_back({MixerCapabilities{product.substr(0, colon),
                                                    static_cast<std::uint32_t>(std::strtoul(product.c_str() + colon + 1, nullptr, 10))},
                                  0});
            }
            backends.mixers = std::make_shared<CScriptedMixerBackend>(std::move(mixers));
        } else {
            std::vector<std::optional<std::string>> names;
            for (const std::string& product : products)
                names.push_back(product.empty() ? std::nullopt : std::optional<std::string>(product));
            backends.indexed[classID] = std::make_shared<CScriptedIndexedBackend>(std::move(names));
        }
    }
}

}  // namespace

std::shared_ptr<IIndexedDeviceBackend> IndexedBackend(const std::string& classID)
{
    Backends& backends = TheBackends();
    std::lock_guard guard(backends.lock);
    ReadScript(backends);
    const auto found = backends.indexed.find(classID);
    return found == backends.indexed.end() ? nullptr : found->second;
}

void SetIndexedBackend(const std::string& classID, std::shared_ptr<IIndexedDeviceBackend> backend)
{
    Backends& backends = TheBackends();
    std::lock_guard guard(backends.lock);
    backends.scriptRead = true;
    backends.indexed[classID] = std::move(backend);
}

std::shared_ptr<IIndexedDeviceBackend> ScriptedOr(const std::string& classID,
                                                  std::shared_ptr<IIndexedDeviceBackend> (*makeMachines)())
{
    if (std::shared_ptr<IIndexedDeviceBackend> scripted = IndexedBackend(classID))
        return scripted;
    return makeMachines();
}

std::shared_ptr<IMixerBackend> MixerBackend()
{
    Backends& backends = TheBackends();
    std::lock_guard guard(backends.lock);
    ReadScript(backends);
    if (!backends.mixers)
        backends.mixers = MakeAlsaMixers();
    return backends.mixers;
}

void SetMixerBackend(std::shared_ptr<IMixerBackend> backend)
{
    Backends& backends = TheBackends();
    std::lock_guard guard(backends.lock);
    backends.scriptRead = true;
    backends.mixers = std::move(backend);
}

DeviceList ListIndexedDevices(IIndexedDeviceBackend* backend)
{
    DeviceList list;
    if (!backend)
        return list;
    const std::int32_t count = backend->GetDeviceCount();
    for (std::int32_t index = 0; index < count; ++index) {
        // A device whose query fails is left out: ids need not be contiguous.
        if (std::optional<std::string> name = backend->GetProductName(index)) {
            list.ids.push_back(std::to_string(index));
            list.names.push_back(*name);
        }
    }
    return list;
}

std::string UniqueMixerID(const std::string& productName, const std::vector<std::string>& taken)
{
    const auto isTaken = [&](const std::string& id) {
        for (const std::string& other : taken)
            if (other == id)
                return true;
        return false;
    };
    std::string id = productName;
    for (int counter = 1; isTaken(id); ++counter)
        id = productName + " [" + std::to_string(counter) + "]";
    return id;
}

void VisitMixers(IMixerBackend* backend, const MixerVisitor& visit)
{
    if (!backend)
        return;
    std::vector<std::string> ids;
    const std::int32_t count = backend->GetMixerCount();
    for (std::int32_t index = 0; index < count; ++index) {
        MixerCapabilities capabilities;
        std::uint32_t error = 0;
        if (!backend->GetCapabilities(index, capabilities, error))
            throw CLogicExceptionImpl(LoadResourceString(IDS_MIXER_CAPABILITIES_FAILED).c_str(),
                                      static_cast<unsigned>(index), static_cast<unsigned>(error));
        ids.push_back(UniqueMixerID(capabilities.productName, ids));
        if (!visit(index, ids.back(), capabilities))
            return;
    }
}

DeviceList ListMixers(IMixerBackend* backend)
{
    DeviceList list;
    VisitMixers(backend, [&](std::int32_t, const std::string& id, const MixerCapabilities& capabilities) {
        list.ids.push_back(id);
        list.names.push_back(capabilities.productName + " [" + std::to_string(capabilities.destinations) + "]");
        return true;
    });
    return list;
}

DeviceList ListSerialPorts()
{
    DeviceList list;
    for (int port = 1; port <= 40; ++port) {
        list.ids.push_back("COM" + std::to_string(port));
        list.names.push_back(list.ids.back());
    }
    return list;
}

}  // namespace Qev::system
