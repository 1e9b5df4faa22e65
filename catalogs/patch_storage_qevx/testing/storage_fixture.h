#pragma once
// The patch model of the storage tests: the kernel's real patch object over the
// patch model's test services, with a kernel that makes patches, blocks of
// several catalogs (plain, display and subpatch blocks, the placeholder), and
// helpers that describe a patch as text.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/patch_storage_qevx/patch_storage_qevx_impl.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/testing/fake_kernel.h"
#include "kernel/patch/patch_storage_class_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IKernel.h"

namespace Qev::qevx::testing {

using Qev::testing::FakeBlock;
using Qev::testing::FakeBlockClass;
using Qev::testing::FakePatchServices;

// Kernel services whose blocks belong to named catalogs; everything else is
// the patch model's test services.
class StorageServices final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<Qev::testing::FakeProperties>>>,
      public IPatchModelServices {
public:
    // Refusing blocks throw from InitInstance when they are given a signature.
    enum class Kind { Plain, Display, Subpatch, Refusing, InputPin, OutputPin, ParameterPin };

    StorageServices();
    // Blocks of the class can be made from now on.
    void AddBlockClass(const std::string& catalogID, const std::string& classID, Kind kind = Kind::Plain);

    FakePatchServices inner;
    IKernel* kernel = nullptr;

    // IKernelServices
    INST_ID NewInstanceID() override { return inner.NewInstanceID(); }
    void DestroyObject(IObject* object) override { inner.DestroyObject(object); }
    IDatatype* CreateDatatype(const char* catalogID, const char* classID) override
    {
        return inner.CreateDatatype(catalogID, classID);
    }
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char* catalogID, const char* classID) override
    {
        return inner.CreateDatatypeInitInfo(catalogID, classID);
    }
    IDatatypeDomain* CreateDatatypeDomain(const char* catalogID, const char* classID) override
    {
        return inner.CreateDatatypeDomain(catalogID, classID);
    }
    IBlock* CreateBlock(const char* catalogID, const char* classID) override;
    IBlockSignature* CreateBlockSignature(IBlock* block) override { return inner.CreateBlockSignature(block); }
    IBlockLayout* CreateBlockLayout(IBlock* block) override { return inner.CreateBlockLayout(block); }

    // IPatchModelServices
    ILogger* GetLogger() override { return inner.GetLogger(); }
    IEventDispatcher* GetEventDispatcher() override { return inner.GetEventDispatcher(); }
    IDatatypeClass* GetDatatypeClass(const char* catalogID, const char* classID) override
    {
        return inner.GetDatatypeClass(catalogID, classID);
    }
    IDatatypeLayout* CreateDatatypeLayout(const char* catalogID, const char* classID) override
    {
        return inner.CreateDatatypeLayout(catalogID, classID);
    }
    IBlockSchedulingInfo* CreateBlockSchedulingInfo(IBlock* block) override
    {
        return inner.CreateBlockSchedulingInfo(block);
    }
    const char* GetBlockLabel(IBlock* block) override { return inner.GetBlockLabel(block); }
    const char* GetClassCatalogID(const IObjectClass* objectClass) override;
    bool CanConvert(const char* a, const char* b, const char* c, const char* d) override
    {
        return inner.CanConvert(a, b, c, d);
    }
    IPatchModelProfiler* GetProfiler() override { return inner.GetProfiler(); }
    IPatchStorage* CreatePatchStorage(const char* catalogID, const char* classID) override;
    IPatchStorageClass* GetPatchStorageClass(const char*, const char*) override { return &storageClass; }
    IPatchStorageClass* GetDefaultPatchStorageClass() override { return &storageClass; }
    IPatchStorage* FindPatchStorageForFile(const char* pathname) override;
    IPatchStorage* FindPatchStorageForText(const char* text) override;
    IPatchStorage* FindPatchStorageForBinary(const void*, std::int32_t) override { return nullptr; }
    std::int32_t GetDatatypeClassCount() override { return inner.GetDatatypeClassCount(); }
    IDatatypeClass* GetDatatypeClassAt(std::int32_t index) override { return inner.GetDatatypeClassAt(index); }

    CPatchStorageClassImpl storageClass{nullptr, "qevx", "Xml-based default patch format", "", "qevx",
                                        true, true, true};
    std::string kernelFolder;

private:
    struct BlockClass {
        std::string catalogID;
        Kind kind;
        std::unique_ptr<FakeBlockClass> objectClass;
    };
    std::map<std::pair<std::string, std::string>, BlockClass> m_blockClasses;
};

// A kernel that makes patches over the test services; its folder is the one
// the storage resolves relative paths against.
class FakeKernel final : public Qev::testing::FakeKernel {
public:
    explicit FakeKernel(StorageServices& services) : Qev::testing::FakeKernel(&services), m_services(services)
    {
        services.kernel = this;
    }
    void SetKernelFolder(const char* folder) override { m_services.kernelFolder = folder ? folder : ""; }
    const char* GetKernelFolder() const override { return m_services.kernelFolder.c_str(); }

private:
    StorageServices& m_services;
};

// The services, a kernel, a patch and a storage, with the kernel properties
// use_placeholder and use_relative_pathnames set.
class StorageTest {
public:
    StorageTest();
    ~StorageTest();

    // A new empty patch of the kernel.
    counted<CPatchImpl> NewPatch();
    // A block of the class (see AddBlockClass) added to the patch.
    IBlockOperations* AddBlock(IPatch* patch, const char* classID, const char* label);
    // The messages of the level, in order.
    std::vector<std::string> Messages(std::int32_t level) const;

    StorageServices services;
    FakeKernel kernel{services};
    counted<CPatchImpl> patch;
    counted<CPatchStorageQevxImpl> storage;
};

// A stable text of the patch: blocks (class, label, user parameter values,
// standard values), patch pins, custom objects and links, with property sets;
// nested patches indented.
std::string Describe(IPatch* patch);

// The document with every instance id replaced by its order of appearance.
std::string WithoutInstanceIDs(const std::string& document);

// The text of a fixture document of the source tree's test_data folder.
std::string FixturePath(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace Qev::qevx::testing
