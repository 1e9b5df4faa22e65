// The device mapper and its "device_map.qevl" file.
#include "kernel/engine/device_mapper.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>

#include "common/files/files.h"
#include "common/files/xml_settings.h"
#include "kernel/engine/engine_messages.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

std::string Text(const char* text) { return text ? text : ""; }

class CVirtualDeviceInfoImpl final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IVirtualDeviceInfo>>> {
public:
    CVirtualDeviceInfoImpl(std::string catalogID, std::string classID, std::string physicalID, std::string virtualID)
        : m_catalogID(std::move(catalogID)),
          m_classID(std::move(classID)),
          m_physicalID(std::move(physicalID)),
          m_virtualID(std::move(virtualID))
    {
    }
    const char* GetCatalogID() const override { return m_catalogID.c_str(); }
    const char* GetClassID() const override { return m_classID.c_str(); }
    const char* GetVirtualDeviceID() const override { return m_virtualID.c_str(); }
    const char* GetPhysicalDeviceID() const override { return m_physicalID.c_str(); }

private:
    std::string m_catalogID, m_classID, m_physicalID, m_virtualID;
};

using VirtualDeviceCollection = CCollectionImpl<ICollection<IVirtualDeviceInfo>>;

constexpr const char* kLegacyRoot = "Qevra_Device_Map";

}  // namespace

template <class Archive>
void CDeviceMapperImpl::device_id::serialize(Archive& archive, unsigned int)
{
    archive& BOOST_SERIALIZATION_NVP(catalog_id);
    archive& BOOST_SERIALIZATION_NVP(class_id);
    archive& BOOST_SERIALIZATION_NVP(id);
}

template <class Archive>
void CDeviceMapperImpl::device_map::serialize(Archive& archive, unsigned int)
{
    archive& BOOST_SERIALIZATION_NVP(_virtualDeviceMap);
    archive& BOOST_SERIALIZATION_NVP(_defaultPhysicalDevices);
}

void CDeviceMapperImpl::AddPhysicalDevice(const char* catalogID, const char* classID, const char* deviceID)
{
    std::lock_guard guard(m_lock);
    _physicalDevices.insert({Text(catalogID), Text(classID), Text(deviceID)});
}

void CDeviceMapperImpl::SetDefaultPhysicalDevice(const char* catalogID, const char* classID, const char* deviceID)
{
    std::lock_guard guard(m_lock);
    const ClassKey key{Text(catalogID), Text(classID)};
    m_map._defaultPhysicalDevices[key] = Text(deviceID);
    m_readDefaults.erase(key);
    // The enumeration comes later but was asked for first: this default stands.
    if (const auto pending = m_pending.find(key); pending != m_pending.end())
        pending->second.setsDefault = false;
}

const char* CDeviceMapperImpl::GetDefaultPhysicalDevice(const char* catalogID, const char* classID)
{
    std::lock_guard guard(m_lock);
    const std::string catalog = Text(catalogID);
    const std::string deviceClass = Text(classID);
    const ClassKey key{catalog, deviceClass};
    Enumerate(key);
    const auto found = m_map._defaultPhysicalDevices.find(key);
    if (found != m_map._defaultPhysicalDevices.end()) {
        if (!m_readDefaults.count(key) || HasDevice(key, found->second))
            return found->second.c_str();
        // A default of another machine: the enumerator's own.
        const auto first = m_firstDevices.find(key);
        PassOver("The device map names \"" + found->second + "\" as the default device of (" + catalog + ", " +
                 deviceClass + "), a device this machine does not have; " +
                 (first != m_firstDevices.end() ? "\"" + first->second + "\" is used instead"
                                                : std::string("the class has no device")));
        if (first != m_firstDevices.end())
            return first->second.c_str();
    }
    // The smallest id of the class: the first element at or after (C, K, "").
    const auto first = _physicalDevices.lower_bound({catalog, deviceClass, std::string()});
    if (first != _physicalDevices.end() && first->catalog_id == catalog && first->class_id == deviceClass)
        return first->id.c_str();
    throw CLogicExceptionImpl(engine_messages::kDeviceNotFound, catalog.c_str(), deviceClass.c_str());
}

void CDeviceMapperImpl::RemoveVirtualDevice(const char* catalogID, const char* classID, const char* virtualDeviceID)
{
    std::lock_guard guard(m_lock);
    m_map._virtualDeviceMap.erase({Text(catalogID), Text(classID), Text(virtualDeviceID)});
    m_readEntries.erase({Text(catalogID), Text(classID), Text(virtualDeviceID)});
}

void CDeviceMapperImpl::MapVirtualDevice(const char* catalogID, const char* classID, const char* physicalDeviceID,
                                         const char* virtualDeviceID)
{
    std::lock_guard guard(m_lock);
    m_map._virtualDeviceMap[{Text(catalogID), Text(classID), Text(virtualDeviceID)}] = Text(physicalDeviceID);
    m_readEntries.erase({Text(catalogID), Text(classID), Text(virtualDeviceID)});
}

const char* CDeviceMapperImpl::GetPhysicalDevice(const char* catalogID, const char* classID,
                                                 const char* virtualDeviceID)
{
    std::lock_guard guard(m_lock);
    const ClassKey key{Text(catalogID), Text(classID)};
    const device_id entry{key.first, key.second, Text(virtualDeviceID)};
    const auto found = m_map._virtualDeviceMap.find(entry);
    if (found != m_map._virtualDeviceMap.end() && !m_readEntries.count(entry))
        return found->second.c_str();
    Enumerate(key);
    if (found != m_map._virtualDeviceMap.end() && HasDevice(key, found->second))
        return found->second.c_str();
    // A patch that names one of the class's devices gets that device.
    const auto named = _physicalDevices.find(entry);
    const char* chosen = named != _physicalDevices.end() ? named->id.c_str() : nullptr;
    // An entry of another machine passed over: the device this machine's
    // enumerator gives first (its own default: the JACK server of its
    // environment, not whichever of several runs sorts first).
    if (!chosen && found != m_map._virtualDeviceMap.end()) {
        const auto first = m_firstDevices.find(key);
        if (first != m_firstDevices.end() && HasDevice(key, first->second))
            chosen = first->second.c_str();
    }
    if (found != m_map._virtualDeviceMap.end()) {
        std::string instead;
        try {
            instead = chosen ? chosen : GetDefaultPhysicalDevice(catalogID, classID);
        } catch (const IException&) {
            instead.clear();
        }
        PassOver("The device map names \"" + found->second + "\" for the device \"" + entry.id + "\" of (" +
                 key.first + ", " + key.second + "), a device this machine does not have; " +
                 (instead.empty() ? std::string("the class has no device") : "\"" + instead + "\" is used instead"));
    }
    return chosen ? chosen : GetDefaultPhysicalDevice(catalogID, classID);
}

bool CDeviceMapperImpl::HasDevice(const ClassKey& key, const std::string& device)
{
    if (_physicalDevices.count({key.first, key.second, device}) != 0)
        return true;
    // A class that no enumerator has told of (none registered, or one that
    // failed) may have the device: the entry stands.
    if (m_enumerated.count(key))
        return false;
    const auto first = _physicalDevices.lower_bound({key.first, key.second, std::string()});
    return first == _physicalDevices.end() || first->catalog_id != key.first || first->class_id != key.second;
}

void CDeviceMapperImpl::PassOver(const std::string& text)
{
    if (!m_passedOver.insert(text).second)
        return;
    if (m_warn)
        m_warn(text);
}

void CDeviceMapperImpl::SetWarningSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard guard(m_lock);
    m_warn = std::move(sink);
}

bool CDeviceMapperImpl::IsMapped(const char* catalogID, const char* classID, const char* virtualDeviceID)
{
    std::lock_guard guard(m_lock);
    return m_map._virtualDeviceMap.count({Text(catalogID), Text(classID), Text(virtualDeviceID)}) != 0;
}

void CDeviceMapperImpl::Save(const char* path)
{
    std::lock_guard guard(m_lock);
    // The defaults the file would hold had every class been enumerated at once.
    std::vector<ClassKey> defaulting;
    for (const auto& [key, pending] : m_pending)
        if (pending.setsDefault)
            defaulting.push_back(key);
    for (const ClassKey& key : defaulting)
        Enumerate(key);
    const std::string target = Text(path);
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::out | std::ios::trunc);
        if (!file)
            throw std::runtime_error(engine_messages::Fill(engine_messages::kCannotOpenOutput, target));
        try {
            // The archive writes its trailer when it ends, before the file closes.
            boost::archive::xml_oarchive archive(file);
            const device_map& map = m_map;
            archive << boost::serialization::make_nvp("deviceMap", map);
        } catch (...) {
            file.close();
            std::remove(temporary.c_str());
            throw;
        }
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            throw std::runtime_error(engine_messages::Fill(engine_messages::kCannotOpenOutput, target));
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error(engine_messages::Fill(engine_messages::kCannotOpenOutput, target));
    }
}

namespace {

// The largest device map read: a map of every device of a machine is
// kilobytes.
constexpr std::uint64_t kMostDeviceMapBytes = 16u * 1024u * 1024u;

}  // namespace

void CDeviceMapperImpl::Load(const char* path)
{
    std::lock_guard guard(m_lock);
    // Read through the regular-file rule: a FIFO or a folder of the map's
    // name is passed over, never waited on, and said.
    std::string bytes;
    if (!tqc::ReadRegularFile(Text(path).c_str(), bytes, kMostDeviceMapBytes)) {
        // No map is no fault; one there that cannot be read is said.
        if (const std::string why = tqc::FileReadRefusal(Text(path)); !why.empty() && why != std::strerror(ENOENT))
            PassOver("The device map \"" + Text(path) + "\" is passed over: " + why + "; no device of it is mapped");
        return;
    }
    std::istringstream file(bytes);
    std::string archiveError;
    try {
        device_map read;
        {
            boost::archive::xml_iarchive archive(file);
            archive >> boost::serialization::make_nvp("deviceMap", read);
        }
        m_map = std::move(read);
        m_readEntries.clear();
        for (const auto& [entry, physical] : m_map._virtualDeviceMap)
            m_readEntries.insert(entry);
        m_readDefaults.clear();
        for (const auto& [key, physical] : m_map._defaultPhysicalDevices)
            m_readDefaults.insert(key);
        // The defaults the classes not yet enumerated would have set are replaced too.
        for (auto& [key, pending] : m_pending)
            pending.setsDefault = false;
        return;
    } catch (const std::exception& e) {
        archiveError = e.what();
    }
    LoadLegacy(path, archiveError);
}

// The settings-store layout of older kernels: root "Qevra_Device_Map", a key
// per catalog id, under it a key per class id, under it one value per virtual
// device whose text is the physical device id.
void CDeviceMapperImpl::LoadLegacy(const char* path, const std::string& archiveError)
{
    // The legacy reading starts from an empty map, so that a file of neither
    // format leaves no virtual device (the class defaults stay).
    m_map._virtualDeviceMap.clear();
    CTQXmlSettings store(kLegacyRoot);
    try {
        store.Load(path);
    } catch (const CTQXmlException& e) {
        // A file of neither format: said, and nothing of it mapped.
        PassOver("The device map \"" + Text(path) + "\" cannot be read (" +
                 (archiveError.empty() ? std::string(e.GetText() ? e.GetText() : "") : archiveError) +
                 "): no device of it is mapped");
        return;
    } catch (const std::exception&) {
        throw CLogicExceptionImpl("%s", archiveError.c_str());
    }
    std::map<device_id, std::string> read;
    try {
        std::list<CTQString> catalogs;
        store.GetSubKeyNames("", catalogs);
        for (const CTQString& catalog : catalogs) {
            std::list<CTQString> classes;
            store.GetSubKeyNames(catalog.GetString(), classes);
            for (const CTQString& deviceClass : classes) {
                const std::string key = std::string(catalog.GetString()) + "\\" + deviceClass.GetString();
                std::list<CTQString> names;
                store.GetValueNames(key.c_str(), names);
                for (const CTQString& name : names)
                    read[{catalog.GetString(), deviceClass.GetString(), name.GetString()}] =
                        store.ReadString(key.c_str(), name.GetString(), "").GetString();
            }
        }
    } catch (const CTQXmlException&) {
        // What was read so far stays.
    }
    m_map._virtualDeviceMap = std::move(read);
    m_readEntries.clear();
    for (const auto& [entry, physical] : m_map._virtualDeviceMap)
        m_readEntries.insert(entry);
}

ICollection<IVirtualDeviceInfo>* CDeviceMapperImpl::GetVirtualDevices()
{
    std::lock_guard guard(m_lock);
    auto* devices = new VirtualDeviceCollection();
    try {
        for (const auto& [key, physical] : m_map._virtualDeviceMap)
            devices->Add(new CVirtualDeviceInfoImpl(key.catalog_id, key.class_id, physical, key.id));
    } catch (...) {
        devices->Destroy();
        throw;
    }
    return devices;
}

void CDeviceMapperImpl::RegisterDeviceClass(const char* catalogID, const char* classID, EnumeratorFactory create)
{
    std::lock_guard guard(m_lock);
    m_pending[{Text(catalogID), Text(classID)}] = PendingClass{std::move(create), true};
}

void CDeviceMapperImpl::Enumerate(const ClassKey& key)
{
    const auto found = m_pending.find(key);
    if (found == m_pending.end())
        return;
    // Once only, whatever the enumerator does.
    const PendingClass pending = std::move(found->second);
    m_pending.erase(found);
    try {
        const std::unique_ptr<CDeviceEnumeration> enumerator = pending.create ? pending.create() : nullptr;
        if (!enumerator)
            return;
        const std::int32_t count = enumerator->GetDeviceCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::string device = enumerator->GetDeviceID(i);
            if (i == 0 && pending.setsDefault)
                m_map._defaultPhysicalDevices[key] = device;
            if (i == 0)
                m_firstDevices[key] = device;
            _physicalDevices.insert({key.first, key.second, std::move(device)});
        }
        m_enumerated.insert(key);
    } catch (const IException&) {
        // A disabled catalog or a failed enumerator: the class stays as far as it got.
    }
}

void CDeviceMapperImpl::Clear()
{
    std::lock_guard guard(m_lock);
    m_pending.clear();
    _physicalDevices.clear();
    m_map._virtualDeviceMap.clear();
    m_map._defaultPhysicalDevices.clear();
    m_readEntries.clear();
    m_readDefaults.clear();
    m_firstDevices.clear();
    m_enumerated.clear();
    m_passedOver.clear();
}

}  // namespace Qev
