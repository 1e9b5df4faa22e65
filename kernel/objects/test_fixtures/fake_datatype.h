#pragma once
// A datatype with an integer value and the six time attributes, and kernel
// services that make such datatypes and the matrix and labelled-set init infos,
// with a recording logger.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/labelled_set_init_info_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "qev/ILogger.h"
#include "qev/IPatchModelServices.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev::testing {

class FakeDatatype : public CObjectImpl<CSerializeImpl<IDatatype>, IObjectClass> {
public:
    explicit FakeDatatype(const OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}

    long long value = 0;
    bool failCopy = false;
    IDatatypeInitInfo* initInfo = nullptr;
    int initCalls = 0;

    char* SerializeAsText() override { return ::strdup(std::to_string(value).c_str()); }
    bool UnserializeFromText(const char* text) override
    {
        if (failCopy)
            throw CLogicExceptionImpl("copy refused");
        value = std::atoll(text);
        return true;
    }

    void Init(IDatatypeInitInfo* info) override
    {
        ++initCalls;
        initInfo = info;
    }
    void Done() override {}
    IDatatypeInitInfo* GetInitInfo() override { return initInfo; }
    void Swap(IDatatype* other) override { std::swap(value, CheckCastResult(dynamic_cast<FakeDatatype*>(other))->value); }

    TIME GetCreationTime() const override { return creation; }
    void SetCreationTime(TIME t) override { creation = t; }
    TIME GetPresentationTime() const override { return presentation; }
    void SetPresentationTime(TIME t) override { presentation = t; }
    TIME GetMediaTime() const override { return media; }
    void SetMediaTime(TIME t) override { media = t; }
    TIME GetDuration() const override { return duration; }
    void SetDuration(TIME t) override { duration = t; }
    TIME GetMediaDuration() const override { return mediaDuration; }
    void SetMediaDuration(TIME t) override { mediaDuration = t; }
    void SetReliability(double r) override { reliability = r; }
    double GetReliability() const override { return reliability; }

    TIME creation = TIME_UNKNOWN;
    TIME presentation = TIME_UNKNOWN;
    TIME media = TIME_UNKNOWN;
    TIME duration = TIME_UNKNOWN;
    TIME mediaDuration = TIME_UNKNOWN;
    double reliability = 1.0;
};

class RecordingLogger : public CObjectImpl<ILogger> {
public:
    struct line {
        std::int32_t entry;
        std::int32_t level;
        std::string text;
        bool operator==(const line&) const = default;
    };

    explicit RecordingLogger(const OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}

    bool IsEnabled() const override { return true; }
    void SetLogLevel(std::int32_t) override {}
    std::int32_t GetLogLevel() const override { return 0; }
    std::int32_t Log(std::int32_t level, const char* text) override
    {
        lines.push_back({++m_lastEntry, level, text});
        return m_lastEntry;
    }
    void Log(std::int32_t entryID, std::int32_t level, const char* text) override
    {
        lines.push_back({entryID, level, text});
    }

    std::vector<line> lines;

private:
    std::int32_t m_lastEntry = 0;
};

// Kernel services that make FakeDatatype for any class id, the init infos of
// the three ids below, and hand out a logger when one is set.
class ObjectModelServices : public FakeKernelServices, public IPatchModelServices {
public:
    ObjectModelServices()
    {
        for (auto* cls : {&intMatrixClass, &labelledSetClass, &valueClass})
            cls->AddRef();
    }

    IDatatype* CreateDatatype(const char*, const char*) override
    {
        ++datatypesCreated;
        return new FakeDatatype(Context(&valueClass));
    }

    IDatatypeInitInfo* CreateDatatypeInitInfo(const char* catalogID, const char* classID) override
    {
        requests.emplace_back(catalogID, classID);
        const std::string id = classID;
        if (id == "unknown")
            throw CCollectionExceptionImpl(classID);
        if (id == "int-matrix")
            return new CIntMatrixInitInfoImpl(Context(&intMatrixClass));
        if (id == "labeled_set")
            return new CLabelledSetInitInfoImpl(Context(&labelledSetClass));
        return nullptr;
    }

    ILogger* GetLogger() override { return logger; }
    const char* GetBlockLabel(IBlock* block) override { return block == labelledBlock ? "Block 1" : nullptr; }
    // The rest of the patch model's services are not used here.
    IEventDispatcher* GetEventDispatcher() override { return nullptr; }
    IDatatypeClass* GetDatatypeClass(const char*, const char*) override { return nullptr; }
    IDatatypeLayout* CreateDatatypeLayout(const char*, const char*) override { return nullptr; }
    IBlockSchedulingInfo* CreateBlockSchedulingInfo(IBlock*) override { return nullptr; }
    const char* GetClassCatalogID(const IObjectClass*) override { return ""; }
    bool CanConvert(const char*, const char*, const char*, const char*) override { return false; }
    IPatchModelProfiler* GetProfiler() override { return nullptr; }
    IPatchStorage* CreatePatchStorage(const char*, const char*) override { return nullptr; }
    IPatchStorageClass* GetPatchStorageClass(const char*, const char*) override { return nullptr; }
    IPatchStorageClass* GetDefaultPatchStorageClass() override { return nullptr; }
    IPatchStorage* FindPatchStorageForFile(const char*) override { return nullptr; }
    IPatchStorage* FindPatchStorageForText(const char*) override { return nullptr; }
    IPatchStorage* FindPatchStorageForBinary(const void*, std::int32_t) override { return nullptr; }
    std::int32_t GetDatatypeClassCount() override { return static_cast<std::int32_t>(datatypeClasses.size()); }
    IDatatypeClass* GetDatatypeClassAt(std::int32_t index) override
    {
        return datatypeClasses[static_cast<std::size_t>(index)];
    }
    std::vector<IDatatypeClass*> datatypeClasses;

    const OBJECT_CREATIONCTX* Context(IObjectClass* objectClass)
    {
        MakeCreationContext(&m_context, this, objectClass);
        return &m_context;
    }

    CPlainObjectClassImpl intMatrixClass{nullptr, "int-matrix", "Integer matrix", ""};
    CPlainObjectClassImpl labelledSetClass{nullptr, "labeled_set", "Labelled set", ""};
    CPlainObjectClassImpl valueClass{nullptr, "value", "Value", ""};
    ILogger* logger = nullptr;
    IBlock* labelledBlock = nullptr;
    int datatypesCreated = 0;
    std::vector<std::pair<std::string, std::string>> requests;

private:
    OBJECT_CREATIONCTX m_context;
};

}  // namespace Qev::testing
