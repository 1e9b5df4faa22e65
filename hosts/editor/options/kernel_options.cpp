#include "hosts/editor/options/kernel_options.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>

#include "common/text/time_span.h"
#include "kernel/core/counted_ref.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_strings.h"
#include "qev/ICatalog.h"
#include "qev/IDevice.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"

namespace qev::editor {

namespace {

std::string KernelString(const Qev::IProperty& property)
{
    const std::int32_t length = property.GetString(nullptr, 0);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    property.GetString(text.data(), length);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

const char* Text(const char* text) { return text ? text : ""; }

// The mapper's virtual-device entries: a collection of the caller's own, destroyed with the holder.
struct VirtualDevices {
    explicit VirtualDevices(Qev::IDeviceMapper& mapper) : entries(mapper.GetVirtualDevices()) {}
    VirtualDevices(const VirtualDevices&) = delete;
    VirtualDevices& operator=(const VirtualDevices&) = delete;
    ~VirtualDevices()
    {
        if (entries)
            entries->Destroy();
    }
    Qev::ICollection<Qev::IVirtualDeviceInfo>* entries;
};

}  // namespace

void FillKernelProperties(Qev::IPropertyCollection& kernel, CTQPropertySet& set)
{
    const std::int32_t count = kernel.GetSize();
    for (std::int32_t i = 0; i < count; ++i) {
        const Qev::IProperty* p = kernel.GetAt(i);
        if (!p)
            continue;
        const char* name = Text(p->GetName());
        // Each value read with its own type's getter: the kernel's property
        // holds exactly that type and refuses any other.
        switch (p->GetType()) {
        case Qev::PROPERTY_TYPE_INT:
            new CTQProperty_Integer(name, name, nullptr, nullptr, CTQValue(static_cast<long>(p->GetInt())), &set);
            break;
        case Qev::PROPERTY_TYPE_SHORT:
            new CTQProperty_Integer(name, name, nullptr, nullptr, CTQValue(static_cast<long>(p->GetShort())), &set);
            break;
        case Qev::PROPERTY_TYPE_BOOL:
            new CTQProperty_Boolean(name, name, nullptr, nullptr, CTQValue(p->GetBool()), &set);
            break;
        case Qev::PROPERTY_TYPE_DOUBLE:
            new CTQProperty_Real(name, name, nullptr, nullptr, CTQValue(p->GetDouble()), &set);
            break;
        case Qev::PROPERTY_TYPE_FLOAT:
            new CTQProperty_Real(name, name, nullptr, nullptr, CTQValue(static_cast<double>(p->GetFloat())), &set);
            break;
        case Qev::PROPERTY_TYPE_STRING:
            new CTQProperty_String(name, name, nullptr, nullptr, CTQValue(KernelString(*p).c_str()), &set);
            break;
        case Qev::PROPERTY_TYPE_CHAR: {
            const char c = p->GetChar();
            new CTQProperty_String(name, name, nullptr, nullptr, CTQValue(std::string(c ? 1 : 0, c).c_str()), &set);
            break;
        }
        case Qev::PROPERTY_TYPE_INT64:
            new CTQProperty_LongInteger(name, name, nullptr, nullptr,
                                        CTQValue(static_cast<long long>(p->GetInt64())), &set);
            break;
        case Qev::PROPERTY_TYPE_TIME: {
            auto* span = new CTQProperty_DateTimeSpan(name, name, nullptr, nullptr,
                                                      CTQValue(CTQTimeSpan(p->GetTime())), &set);
            span->SetFormat(2);
            break;
        }
        default:
            break;  // not shown
        }
    }
}

void WriteKernelProperties(const CTQPropertySet& set, Qev::IPropertyCollection& kernel)
{
    for (CTQProperty* edited : set.GetProperties()) {
        Qev::IProperty* p = kernel.GetProperty(edited->GetName());
        if (!p)
            continue;
        const CTQValue& v = edited->GetValue();
        switch (p->GetType()) {
        case Qev::PROPERTY_TYPE_INT:
            p->SetInt(v.GetInt());
            break;
        case Qev::PROPERTY_TYPE_SHORT:
            // A value beyond the short's range is held at its end, not wrapped.
            p->SetShort(static_cast<std::int16_t>(std::clamp<std::int32_t>(
                v.GetInt(), std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())));
            break;
        case Qev::PROPERTY_TYPE_BOOL:
            p->SetBool(v.GetBool());
            break;
        case Qev::PROPERTY_TYPE_DOUBLE:
            p->SetDouble(v.GetDouble());
            break;
        case Qev::PROPERTY_TYPE_FLOAT:
            p->SetFloat(static_cast<float>(v.GetDouble()));
            break;
        case Qev::PROPERTY_TYPE_STRING:
            p->SetString(v.GetString());
            break;
        case Qev::PROPERTY_TYPE_CHAR: {
            // The first byte of the text; an empty text is the zero character.
            const char* text = v.GetString();
            p->SetChar(text ? text[0] : '\0');
            break;
        }
        case Qev::PROPERTY_TYPE_INT64:
            p->SetInt64(v.GetLongInt());
            break;
        case Qev::PROPERTY_TYPE_TIME:
            p->SetTime(v.GetTime().GetTicks());
            break;
        default:
            break;
        }
    }
}

void DeleteKernelProperties(CTQPropertySet& set)
{
    std::vector<CTQProperty*> owned = set.GetProperties();
    set.RemoveAll();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        (*it)->DeleteTree();
}

bool ApplyKernelProperties(bool modified, Qev::IKernel& kernel, const CTQPropertySet& set, CConsole& console)
{
    if (!modified)
        return false;
    Qev::IKernelServices* services = kernel.GetKernelServices();
    if (Qev::IPropertyCollection* properties = services ? services->GetPropertySet("kernel") : nullptr)
        WriteKernelProperties(set, *properties);
    try {
        kernel.SaveKernelProperties(nullptr);
    } catch (const Qev::IException& e) {
        console.ErrorBoxWithReason(30150, e.GetDescription());
        return true;
    }
    console.WarningBox(30149);
    return true;
}

// ---- Device mapping ----------------------------------------------------------------------

SDeviceMapping ReadDeviceMapping(Qev::IKernel& kernel)
{
    SDeviceMapping out;
    Qev::IKernelServices* services = kernel.GetKernelServices();
    const auto* kernelCatalogs = dynamic_cast<const Qev::IKernelCatalogs*>(services);
    auto* catalogs = kernelCatalogs ? kernelCatalogs->GetCatalogs() : nullptr;
    Qev::IDeviceMapper* mapper = kernel.GetDeviceMapper();
    if (!catalogs || !mapper)
        return out;
    for (std::int32_t c = 0; c < catalogs->GetSize(); ++c) {
        Qev::ICatalog* catalog = catalogs->GetAt(c);
        auto* classes = catalog ? catalog->GetDeviceClasses() : nullptr;
        if (!classes)
            continue;
        const std::string catalogID = Text(catalog->GetID());
        const std::string catalogName = Text(catalog->GetName());
        const VirtualDevices held(*mapper);
        Qev::ICollection<Qev::IVirtualDeviceInfo>* entries = held.entries;
        for (std::int32_t k = 0; k < classes->GetSize(); ++k) {
            Qev::IDeviceClass* deviceClass = classes->GetAt(k);
            if (!deviceClass)
                continue;
            SDeviceClassEntry entry{catalogID, catalogName, Text(deviceClass->GetID()), Text(deviceClass->GetName()),
                                    {}, 0};
            try {
                // The holder keeps the new enumerator alive and lets it go after the class.
                const Qev::counted_ref<Qev::IDeviceEnumerator> devices(catalog->CreateDeviceEnumerator(deviceClass));
                if (!devices)
                    continue;
                for (std::int32_t d = 0; d < devices->GetDeviceCount(); ++d) {
                    SDeviceEntry device{Text(devices->GetDeviceID(d)), Text(devices->GetDeviceName(d)), {}};
                    for (std::int32_t v = 0; entries && v < entries->GetSize(); ++v) {
                        const Qev::IVirtualDeviceInfo* info = entries->GetAt(v);
                        if (info && catalogID == Text(info->GetCatalogID()) && entry.classID == Text(info->GetClassID())
                            && device.id == Text(info->GetPhysicalDeviceID())) {
                            if (!device.aliases.empty())
                                device.aliases += "; ";
                            device.aliases += Text(info->GetVirtualDeviceID());
                        }
                    }
                    entry.devices.push_back(std::move(device));
                }
                if (entry.devices.empty()) {
                    entry.absent = true;
                    entry.selected = -1;
                    out.classes.push_back(std::move(entry));
                    continue;
                }
                // A class whose devices came after the mapper looked (none
                // then) has no default of its own yet: its first device is.
                std::string def = entry.devices.front().id;
                try {
                    def = Text(mapper->GetDefaultPhysicalDevice(catalogID.c_str(), entry.classID.c_str()));
                } catch (const Qev::IException&) {
                }
                for (std::size_t d = 0; d < entry.devices.size(); ++d)
                    if (entry.devices[d].id == def) {
                        entry.selected = static_cast<int>(d);
                        break;
                    }
                out.classes.push_back(std::move(entry));
            } catch (const Qev::IException& e) {
                if (!out.errors.empty())
                    out.errors += "\n";
                out.errors += "Error while enumerating device class " + catalogName + "," + entry.className + " (id: "
                              + catalogID + "::" + entry.classID + "): " + Text(e.GetDescription());
                out.classes.push_back(std::move(entry));
            }
        }
    }
    return out;
}

std::vector<std::string> SplitAliases(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find(';', from);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(from, end - from);
        const auto first = piece.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            const auto last = piece.find_last_not_of(" \t\r\n");
            out.push_back(piece.substr(first, last - first + 1));
        }
        from = end + 1;
    }
    return out;
}

void ApplyDeviceMapping(const SDeviceMapping& mapping, Qev::IKernel& kernel, CConsole& console,
                        IMessagePresenter& presenter)
{
    Qev::IDeviceMapper* mapper = kernel.GetDeviceMapper();
    if (!mapper)
        return;
    // Only the entries of the classes shown are replaced: the aliases of
    // classes whose catalog is not loaded (or cannot enumerate) are kept.
    std::set<std::pair<std::string, std::string>> shown;
    for (const SDeviceClassEntry& c : mapping.classes)
        if (!c.absent)
            shown.insert({c.catalogID, c.classID});
    std::vector<std::array<std::string, 3>> replaced;
    const VirtualDevices held(*mapper);
    if (Qev::ICollection<Qev::IVirtualDeviceInfo>* entries = held.entries)
        for (std::int32_t v = 0; v < entries->GetSize(); ++v)
            if (const Qev::IVirtualDeviceInfo* info = entries->GetAt(v))
                if (shown.count({Text(info->GetCatalogID()), Text(info->GetClassID())}))
                    replaced.push_back({Text(info->GetCatalogID()), Text(info->GetClassID()),
                                        Text(info->GetVirtualDeviceID())});
    for (const auto& r : replaced)
        mapper->RemoveVirtualDevice(r[0].c_str(), r[1].c_str(), r[2].c_str());

    for (const SDeviceClassEntry& c : mapping.classes) {
        if (c.absent)
            continue;
        try {
            if (c.selected < 0 || c.selected >= static_cast<int>(c.devices.size()))
                throw std::runtime_error("The device class " + c.catalogID + "::" + c.classID
                                         + " has no device to take as its default.");
            mapper->SetDefaultPhysicalDevice(c.catalogID.c_str(), c.classID.c_str(),
                                             c.devices[static_cast<std::size_t>(c.selected)].id.c_str());
            for (const SDeviceEntry& d : c.devices)
                for (const std::string& alias : SplitAliases(d.aliases))
                    mapper->MapVirtualDevice(c.catalogID.c_str(), c.classID.c_str(), d.id.c_str(), alias.c_str());
        } catch (const Qev::IException& e) {
            presenter.ShowMessageBox(Text(e.GetDescription()), {}, MB_OK);
        } catch (const std::exception& e) {
            presenter.ShowMessageBox(e.what(), {}, MB_OK);
        }
    }
    try {
        kernel.SaveDeviceMap();
    } catch (const Qev::IException& e) {
        console.ErrorBoxWithReason(30165, e.GetDescription());
    }
}

}  // namespace qev::editor
