#pragma once
// Stand-ins for the kernel's services in the object model's tests: an instance
// counter, the two kernel properties every object reads, and a catalog that ends
// objects through their own module's code.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/property_container_impl.h"
#include "qev/IEventDispatcher.h"
#include "qev/IKernelServices.h"

namespace Qev::testing {

class FakeKernelServices
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<CPropertyContainerImpl<IKernelServices>>>> {
public:
    FakeKernelServices()
    {
        SetPropertyTime("kernel", "abort_timeout", 50000000);
        SetPropertyTime("kernel", "clock_period", 100000);
    }

    INST_ID NewInstanceID() override { return m_next.fetch_add(1); }
    void DestroyObject(IObject* object) override
    {
        ++destroyed;
        if (object)
            object->DeleteInstance();
    }
    IDatatype* CreateDatatype(const char*, const char*) override { return nullptr; }
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char*, const char*) override { return nullptr; }
    IDatatypeDomain* CreateDatatypeDomain(const char*, const char*) override { return nullptr; }
    IBlock* CreateBlock(const char*, const char*) override { return createdBlock; }
    IBlockSignature* CreateBlockSignature(IBlock*) override { return nullptr; }
    IBlockLayout* CreateBlockLayout(IBlock*) override { return nullptr; }

    int destroyed = 0;
    IBlock* createdBlock = nullptr;

private:
    std::atomic<INST_ID> m_next{1};
};

// Records the messages fired at it.
class RecordingDispatcher
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IEventDispatcher>>> {
public:
    void FireMessage(IObject* source, std::int32_t level, const char* text) override
    {
        if (throwOnFire)
            throw std::runtime_error("dispatcher failure");
        messages.emplace_back(level, text);
        sources.push_back(source);
    }

    bool throwOnFire = false;
    std::vector<std::pair<std::int32_t, std::string>> messages;
    std::vector<IObject*> sources;
};

}  // namespace Qev::testing
