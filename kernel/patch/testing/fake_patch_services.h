#pragma once
// Stand-ins for the kernel services, the event dispatcher and blocks in the
// patch-model tests. Datatype, domain and layout classes are the kernel's own,
// registered by (catalog id, class id).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/engine/block_run_state.h"
#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/object_impl.h"
#include "kernel/patch/block_impl_base.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelServices.h"
#include "qev/IPatch.h"
#include "qev/IPatchModelServices.h"

namespace Qev::testing {

// A class of the fake catalogs: datatype, domain or layout class, with the
// datatype interfaces it declares.
class FakeClass final : public FakeObjectClass<IDatatypeClass> {
public:
    FakeClass(std::string catalogID, std::string id)
        : FakeObjectClass(std::move(id), nullptr), m_catalogID(std::move(catalogID))
    {
    }
    IObjectClassReferenceCollection* GetInterfaces() override { return &m_interfaces; }
    const IObjectClassReferenceCollection* GetInterfaces() const override { return &m_interfaces; }
    const std::string& CatalogID() const { return m_catalogID; }

private:
    std::string m_catalogID;
    CObjectClassReferenceCollectionImpl m_interfaces;
};

// A block class that keeps pin texts by pin id; its catalog is "tests" unless
// it is given one.
class FakeBlockClass final : public IBlockClass {
public:
    explicit FakeBlockClass(std::string name, std::string catalogID = "tests")
        : m_name(std::move(name)), m_catalogID(std::move(catalogID))
    {
    }
    const std::string& CatalogID() const { return m_catalogID; }
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    const char* GetID() const override { return m_name.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return ""; }
    HBITMAP GetBitmap() const override { return nullptr; }
    ICatalog* GetCatalog() const override { return nullptr; }
    const char* GetDetails() const override { return ""; }
    const char* GetNotes() const override { return ""; }
    IObjectClassCollection<IObjectClass>* GetAuthors() override { return nullptr; }
    IObjectClass* GetCompany() override { return nullptr; }
    IObjectClass* GetLicence() override { return nullptr; }
    ICollection<ICategoryItemReference>* GetCategories() override { return nullptr; }
    void SetName(const char* text) override { m_name = text; }
    void SetDescription(const char*) override {}
    void SetDetails(const char*) override {}
    void SetNotes(const char*) override {}
    HBITMAP SetBitmap(HBITMAP) override { return nullptr; }

#define QEV_FAKE_PIN_TEXT(kind, table)                                                                       \
    void Set##kind(const char* pinID, const char* text) override { m_texts[table][pinID] = text; }          \
    const char* Get##kind(const char* pinID) const override { return Lookup(table, pinID); }
    QEV_FAKE_PIN_TEXT(InputName, 0)
    QEV_FAKE_PIN_TEXT(InputDescription, 1)
    QEV_FAKE_PIN_TEXT(OutputName, 2)
    QEV_FAKE_PIN_TEXT(OutputDescription, 3)
    QEV_FAKE_PIN_TEXT(ParameterName, 4)
    QEV_FAKE_PIN_TEXT(ParameterDescription, 5)
#undef QEV_FAKE_PIN_TEXT

private:
    const char* Lookup(int table, const char* pinID) const
    {
        const auto& texts = m_texts[table];
        const auto found = texts.find(pinID);
        return found == texts.end() ? nullptr : found->second.c_str();
    }
    std::string m_name;
    std::string m_catalogID;
    std::map<std::string, std::string> m_texts[6];
};

// Records what the patch model fires.
class FakeEvents final : public IEventDispatcher, public IPatchModelEvents {
public:
    struct ParameterChange {
        IObject* source;
        std::string parameterID;
        std::string value;
        IParameterValueChangedCallback* originator;
    };
    struct Message {
        IObject* source;
        std::int32_t level;
        std::string text;
    };

    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    // Device threads of blocks may post while the engine thread does.
    void FireMessage(IObject* source, std::int32_t level, const char* text) override
    {
        const std::lock_guard lock(m_messagesMutex);
        messages.push_back({source, level, text ? text : ""});
    }
    void FirePatchTopologyChanged(IObject* source) override { topologyChanges.push_back(source); }
    void FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter, IDatatype* value,
                                   IParameterValueChangedCallback* originator) override;
    void FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter, IDatatype* value) override
    {
        FireParameterValueChanged(source, parameter, value, nullptr);
    }
    void FireBlockSignatureChanged(IObject* source, IBlockSignature*) override { signatureChanges.push_back(source); }
    void FireBitmapChanged(IObject* source, IBlockLayout*) override { bitmapChanges.push_back(source); }

    // The texts posted with the level, in order.
    std::vector<std::string> TextsOfLevel(std::int32_t level) const
    {
        std::vector<std::string> texts;
        for (const Message& message : messages)
            if (message.level == level)
                texts.push_back(message.text);
        return texts;
    }

    std::vector<Message> messages;
    std::vector<IObject*> topologyChanges;
    std::vector<ParameterChange> parameterChanges;
    std::vector<IObject*> signatureChanges;
    std::vector<IObject*> bitmapChanges;

private:
    std::mutex m_messagesMutex;
};

// Records the lines written to the kernel log.
class FakeLogger final : public ILogger {
public:
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void DeleteInstance() override {}
    INST_ID GetInstanceID() const override { return 1; }
    IObjectClass* GetClass() override { return nullptr; }
    const IObjectClass* GetClass() const override { return nullptr; }
    IKernelServices* GetKernelServices() override { return nullptr; }
    const IKernelServices* GetKernelServices() const override { return nullptr; }
    bool IsEnabled() const override { return true; }
    void SetLogLevel(std::int32_t) override {}
    std::int32_t GetLogLevel() const override { return 0; }
    void Log(std::int32_t entryID, std::int32_t level, const char* text) override
    {
        lines.emplace_back(level, text ? text : "");
        entries.push_back(entryID);
    }
    std::int32_t Log(std::int32_t level, const char* text) override
    {
        lines.emplace_back(level, text ? text : "");
        entries.push_back(++m_lastEntry);
        return m_lastEntry;
    }
    void Clear()
    {
        lines.clear();
        entries.clear();
    }
    std::vector<std::pair<std::int32_t, std::string>> lines;
    // The entry each line belongs to.
    std::vector<std::int32_t> entries;

private:
    std::int32_t m_lastEntry = 0;
};

// Kernel properties kept by set and name, as texts.
class FakeProperties : public IKernelServices {
public:
    void SetKernelProperty(const std::string& name, const std::string& value) { m_values[name] = value; }

    void AddPropertySet(const char*) override {}
    std::int32_t GetPropertySetCount() const override { return 1; }
    IPropertyCollection* GetPropertySet(const char*) override { return nullptr; }
    IPropertyCollection* GetPropertySetAt(std::int32_t) override { return nullptr; }
    bool HasPropertySet(const char* set) const override { return std::string(set) == "kernel"; }
    bool HasProperty(const char* set, const char* name) const override
    {
        return HasPropertySet(set) && m_values.count(name) != 0;
    }
    std::int32_t GetPropertyValueAsText(const char*, const char*, char*, std::int32_t) override { return 0; }
    void SetProperty(const char*, const IProperty*) override {}
    void SetPropertyValueFromText(const char*, const char* name, const char* text) override
    {
        m_values[name] = text;
    }
    std::int32_t GetPropertyInt(const char*, const char* name) override { return std::stoi(Value(name)); }
    void SetPropertyInt(const char*, const char* name, std::int32_t value) override
    {
        m_values[name] = std::to_string(value);
    }
    bool GetPropertyBool(const char*, const char* name) override { return Value(name) == "1"; }
    void SetPropertyBool(const char*, const char* name, bool value) override { m_values[name] = value ? "1" : "0"; }
    double GetPropertyDouble(const char*, const char* name) override { return std::stod(Value(name)); }
    void SetPropertyDouble(const char*, const char*, double) override {}
    float GetPropertyFloat(const char*, const char*) override { return 0; }
    void SetPropertyFloat(const char*, const char*, float) override {}
    std::int32_t GetPropertyString(const char*, const char*, char*, std::int32_t) override { return 0; }
    void SetPropertyString(const char*, const char* name, const char* value) override { m_values[name] = value; }
    char GetPropertyChar(const char*, const char*) override { return 0; }
    void SetPropertyChar(const char*, const char*, char) override {}
    std::int16_t GetPropertyShort(const char*, const char*) override { return 0; }
    void SetPropertyShort(const char*, const char*, std::int16_t) override {}
    std::int64_t GetPropertyInt64(const char*, const char*) override { return 0; }
    void SetPropertyInt64(const char*, const char*, std::int64_t) override {}
    TIME GetPropertyTime(const char*, const char* name) override
    {
        return m_values.count(name) ? std::stoll(m_values[name]) : 0;
    }
    void SetPropertyTime(const char*, const char*, TIME) override {}
    void RemoveProperty(const char*, const char* name) override { m_values.erase(name); }
    void ClearPropertySet(const char*) override { m_values.clear(); }

private:
    std::string Value(const char* name)
    {
        const auto found = m_values.find(name);
        if (found == m_values.end())
            throw CLogicExceptionImpl("No such property.\n");
        return found->second;
    }
    std::map<std::string, std::string> m_values;
};

// Records the profiling infos asked for, as "class/name" per object; with a
// profiler to stand on, it gets or creates them there.
class FakeProfiler final : public IPatchModelProfiler {
public:
    IProfilingInfo* CreateProfilingInfo(IObject* object, const char* className, const char* infoName) override
    {
        infos[object].insert(std::string(className) + "/" + infoName);
        IObjectClass* infoClass = real ? real->GetProfilingInfoClass(className) : nullptr;
        return infoClass ? real->GetProfilingInfo(object, infoClass, infoName) : nullptr;
    }
    bool HasProfilingInfo(IObject* object, const char* className, const char* infoName) override
    {
        return infos[object].count(std::string(className) + "/" + infoName) != 0;
    }
    void RemoveProfilingInfo(IObject* object, const char* className, const char* infoName) override
    {
        infos[object].erase(std::string(className) + "/" + infoName);
    }
    std::map<IObject*, std::set<std::string>> infos;
    IProfiler* real = nullptr;
};

class FakePatchServices final : public tqc::default_destroy<tqc::default_delete<
                                    tqc::reference_counted_class_impl<FakeProperties>>>,
                                public IPatchModelServices,
                                public IConverterChainFactory {
public:
    // Registers the kernel datatypes, domains and layouts; ("kernel", "string")
    // stands in with a value-less datatype.
    FakePatchServices();

    template <class T>
    FakeClass& RegisterDatatype(const std::string& catalogID, const std::string& classID)
    {
        return Register(m_datatypes, catalogID, classID,
                        [](const OBJECT_CREATIONCTX* context) -> IObject* { return new T(context); });
    }
    template <class T>
    FakeClass& RegisterDomain(const std::string& catalogID, const std::string& classID)
    {
        return Register(m_domains, catalogID, classID,
                        [](const OBJECT_CREATIONCTX* context) -> IObject* { return new T(context); });
    }
    template <class T>
    FakeClass& RegisterLayout(const std::string& catalogID, const std::string& classID)
    {
        return Register(m_layouts, catalogID, classID,
                        [](const OBJECT_CREATIONCTX* context) -> IObject* { return new T(context); });
    }
    // One registered converter step from the source class to the target class.
    void AddConverter(const std::string& source, const std::string& target) { m_converters.insert({source, target}); }

    FakeEvents events;
    FakeLogger logger;
    bool makeLayouts = true;
    FakeProfiler profiler;
    // Patch storage classes by (catalog id, class id), searched in this order.
    struct StorageEntry {
        std::string catalogID;
        std::string classID;
        counted<IPatchStorageClass> storageClass;
        std::function<IPatchStorage*(const OBJECT_CREATIONCTX*)> create;
    };
    std::vector<StorageEntry> storages;
    std::string defaultStorageCatalogID = "base";
    std::string defaultStorageClassID = "qevx";
    // Blocks that CreateBlock makes, by class id.
    std::map<std::string, FakeBlockClass*> blockClasses;
    std::map<IBlock*, std::string> labels;

    // IKernelServices
    INST_ID NewInstanceID() override { return m_next.fetch_add(1); }
    void DestroyObject(IObject* object) override
    {
        if (object)
            object->DeleteInstance();
    }
    IDatatype* CreateDatatype(const char* catalogID, const char* classID) override;
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char*, const char*) override { return nullptr; }
    IDatatypeDomain* CreateDatatypeDomain(const char* catalogID, const char* classID) override;
    IBlock* CreateBlock(const char* catalogID, const char* classID) override;
    IBlockSignature* CreateBlockSignature(IBlock* block) override;
    IBlockLayout* CreateBlockLayout(IBlock* block) override;
    HWND GetHostWindow() const override { return hostWindow; }
    // The window a host gave the kernel, none by default.
    HWND hostWindow = nullptr;
    // Converter chains as the test's factory makes them; none by default.
    Chain CreateConverterChain(const char* sourceCatalogID, const char* sourceClassID, const char* targetCatalogID,
                               const char* targetClassID) override
    {
        return converterChains
                   ? converterChains->CreateConverterChain(sourceCatalogID, sourceClassID, targetCatalogID, targetClassID)
                   : Chain{};
    }
    IConverterChainFactory* converterChains = nullptr;

    // IPatchModelServices
    IEventDispatcher* GetEventDispatcher() override { return &events; }
    IDatatypeClass* GetDatatypeClass(const char* catalogID, const char* classID) override;
    IDatatypeLayout* CreateDatatypeLayout(const char* catalogID, const char* classID) override;
    IBlockSchedulingInfo* CreateBlockSchedulingInfo(IBlock* block) override;
    const char* GetBlockLabel(IBlock* block) override
    {
        const auto found = labels.find(block);
        return found == labels.end() ? nullptr : found->second.c_str();
    }
    ILogger* GetLogger() override { return &logger; }
    const char* GetClassCatalogID(const IObjectClass* objectClass) override;
    bool CanConvert(const char* sourceCatalogID, const char* sourceClassID, const char* targetCatalogID,
                    const char* targetClassID) override;
    IPatchModelProfiler* GetProfiler() override { return &profiler; }
    IPatchStorage* CreatePatchStorage(const char* catalogID, const char* classID) override;
    IPatchStorageClass* GetPatchStorageClass(const char* catalogID, const char* classID) override;
    IPatchStorageClass* GetDefaultPatchStorageClass() override
    {
        return GetPatchStorageClass(defaultStorageCatalogID.c_str(), defaultStorageClassID.c_str());
    }
    IPatchStorage* FindPatchStorageForFile(const char* pathname) override;
    IPatchStorage* FindPatchStorageForText(const char* text) override;
    IPatchStorage* FindPatchStorageForBinary(const void* buffer, std::int32_t size) override;
    std::int32_t GetDatatypeClassCount() override { return static_cast<std::int32_t>(m_order.size()); }
    IDatatypeClass* GetDatatypeClassAt(std::int32_t index) override
    {
        return m_order[static_cast<std::size_t>(index)];
    }

private:
    using Key = std::pair<std::string, std::string>;
    struct Entry {
        std::unique_ptr<FakeClass> objectClass;
        std::function<IObject*(const OBJECT_CREATIONCTX*)> create;
    };
    FakeClass& Register(std::map<Key, Entry>& registry, const std::string& catalogID, const std::string& classID,
                        std::function<IObject*(const OBJECT_CREATIONCTX*)> create);
    IObject* Create(std::map<Key, Entry>& registry, const char* catalogID, const char* classID);

    std::map<Key, Entry> m_datatypes;
    std::map<Key, Entry> m_domains;
    std::map<Key, Entry> m_layouts;
    std::vector<IDatatypeClass*> m_order;
    std::set<std::pair<std::string, std::string>> m_converters;  // "catalog:class" steps
    std::atomic<INST_ID> m_next{1};
};

// A block of the tests, over the block base.
class FakeBlock : public CBlockImplBase<IBlockOperations> {
public:
    FakeBlock(FakePatchServices& services, FakeBlockClass& blockClass, bool ownerDrawn = false,
              bool ownerDrawnFlag = true);

    // Run by the parameter hook after each accepted change of "gain".
    std::function<void()> afterGainChanged;

protected:
    // Inputs "a" (int), "b" (double), "any" (generic), "follow" (generic, which
    // output "same" takes in place), outputs "out" (int), "real" (double),
    // "same", parameters "gain" (int, run time) and "fixed" (int, design time).
    void InitSignature() override;
    void OnChangedParameter(const std::string& id) override;
};

// The description of the Qev exception that f throws, or "" when it throws none.
template <class F>
std::string ThrownText(F&& f)
{
    try {
        f();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return {};
}

// The text form of a datatype's value.
std::string ValueText(IDatatype* datatype);

}  // namespace Qev::testing
