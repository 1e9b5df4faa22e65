#pragma once
// The kernel's device mapper: physical devices reported by the catalogs'
// device enumerators, a default physical device per device class, and the map
// from virtual devices to physical ones, which persists in "device_map.qevl".
//
// The file is a Boost.Serialization XML archive; archives written by older
// versions of the library (version 10 among them) are read, and a save writes
// the version of the library in use. The legacy layout is read by the
// settings store, whose XML part loads then. A save goes to a temporary file
// beside the target that then replaces it, so that a failed save leaves the
// old file.
//
// The devices of a class are enumerated when the class is first looked up, not
// when it is registered: an enumerator may start a device layer (a sound
// library, a driver) that a process which never uses the class should not pay
// for. The outcome is the one of an enumeration at registration: the class's
// first device becomes its default unless a default was set for the class,
// or a loaded file replaced the defaults, after the registration. Looking up
// the default of a class, or a virtual device that is not mapped, enumerates
// the class; a save enumerates the classes whose default would come from
// their enumerator; a clear forgets the classes not yet enumerated.
//
// A map read from a file may come from another machine: an entry of it (a
// virtual device's, or a class default) that names a device the class's
// enumerator does not report is passed over, once said to the warning sink:
// the virtual device id itself is used when it is one of the class's
// devices (a patch that names a physical device), else the class default
// (the enumerator's first device, for a default passed over). Entries set
// through the interface are used as they are.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "qev/IDeviceMapper.h"

namespace Qev {

// What a device enumerator reports: its physical devices, the default first.
class CDeviceEnumeration {
public:
    virtual ~CDeviceEnumeration() = default;
    virtual std::int32_t GetDeviceCount() = 0;
    virtual std::string GetDeviceID(std::int32_t index) = 0;
};

class CDeviceMapperImpl final : public tqc::reference_counted_class_impl<IDeviceMapper> {
public:
    struct device_id {
        std::string catalog_id;
        std::string class_id;
        std::string id;

        bool operator<(const device_id& other) const
        {
            return std::tie(catalog_id, class_id, id) < std::tie(other.catalog_id, other.class_id, other.id);
        }
        template <class Archive>
        void serialize(Archive& archive, unsigned int version);
    };
    struct device_map {
        std::map<device_id, std::string> _virtualDeviceMap;
        std::map<std::pair<std::string, std::string>, std::string> _defaultPhysicalDevices;

        template <class Archive>
        void serialize(Archive& archive, unsigned int version);
    };
    // Creates the enumerator of one device class, or gives null.
    using EnumeratorFactory = std::function<std::unique_ptr<CDeviceEnumeration>()>;

    void Destroy() override { delete this; }
    void AddPhysicalDevice(const char* catalogID, const char* classID, const char* deviceID) override;
    void SetDefaultPhysicalDevice(const char* catalogID, const char* classID, const char* deviceID) override;
    const char* GetDefaultPhysicalDevice(const char* catalogID, const char* classID) override;
    void RemoveVirtualDevice(const char* catalogID, const char* classID, const char* virtualDeviceID) override;
    void MapVirtualDevice(const char* catalogID, const char* classID, const char* physicalDeviceID,
                          const char* virtualDeviceID) override;
    const char* GetPhysicalDevice(const char* catalogID, const char* classID, const char* virtualDeviceID) override;
    void Save(const char* path) override;
    void Load(const char* path) override;
    ICollection<IVirtualDeviceInfo>* GetVirtualDevices() override;
    // Whether the virtual device is in the map (GetPhysicalDevice gives the
    // class default for one that is not).
    bool IsMapped(const char* catalogID, const char* classID, const char* virtualDeviceID);

    // Registers one device class, enumerated on its first lookup: every device
    // the enumerator reports, the first as the class default. A failure of the
    // enumerator leaves the class as far as it got.
    void RegisterDeviceClass(const char* catalogID, const char* classID, EnumeratorFactory create);
    void Clear();
    // Where the entries passed over are said (the kernel's log).
    void SetWarningSink(std::function<void(const std::string&)> sink);

private:
    using ClassKey = std::pair<std::string, std::string>;
    struct PendingClass {
        EnumeratorFactory create;
        bool setsDefault = true;  // its first device is to become the class default
    };

    void LoadLegacy(const char* path, const std::string& archiveError);
    // Enumerates the class when it is still pending.
    void Enumerate(const ClassKey& key);
    // Whether the class (enumerated) reports the device, or has no
    // enumerator that could tell.
    bool HasDevice(const ClassKey& key, const std::string& device);
    // A file's entry passed over, said once.
    void PassOver(const std::string& text);

    // Guards everything below: a lookup may enumerate, and devices are made
    // on the engines' threads.
    std::recursive_mutex m_lock;
    std::map<ClassKey, PendingClass> m_pending;
    std::set<device_id> _physicalDevices;
    device_map m_map;
    // The entries read from a file, until set again through the interface.
    std::set<device_id> m_readEntries;
    std::set<ClassKey> m_readDefaults;
    // The first device each enumerator reported, and the classes whose
    // enumerators told all their devices.
    std::map<ClassKey, std::string> m_firstDevices;
    std::set<ClassKey> m_enumerated;
    std::set<std::string> m_passedOver;
    std::function<void(const std::string&)> m_warn;
};

}  // namespace Qev
