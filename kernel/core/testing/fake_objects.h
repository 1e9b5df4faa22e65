#pragma once
// Small counted objects for the tests of the kernel's services: they record
// their references and their deletion, and nothing else.
#include <atomic>
#include <cstdint>
#include <string>

#include "kernel/objects/module.h"
#include "qev/IBlock.h"
#include "qev/IException.h"

namespace Qev::testing {

// Counts the objects alive.
struct LiveCount {
    std::atomic<int> alive{0};
};

template <class I>
class FakeObject : public I {
public:
    explicit FakeObject(LiveCount* live = nullptr) : m_live(live)
    {
        if (m_live)
            ++m_live->alive;
    }
    virtual ~FakeObject()
    {
        if (m_live)
            --m_live->alive;
    }
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    void Destroy() override { delete this; }
    std::int32_t AddRef() override { return ++m_count; }
    std::int32_t Release() override
    {
        const std::int32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    void DeleteInstance() override { delete this; }
    INST_ID GetInstanceID() const override { return instanceID; }
    IObjectClass* GetClass() override { return nullptr; }
    const IObjectClass* GetClass() const override { return nullptr; }
    IKernelServices* GetKernelServices() override { return nullptr; }
    const IKernelServices* GetKernelServices() const override { return nullptr; }

    std::int32_t GetCount() const { return m_count; }

    // Another id stands for another object made at this one's address.
    INST_ID instanceID = 1;

private:
    std::atomic<std::int32_t> m_count{0};
    LiveCount* m_live;
};

using FakeSource = FakeObject<IObject>;
using FakeBlockSignature = FakeObject<IBlockSignature>;
using FakeBlockLayout = FakeObject<IBlockLayout>;

// A creation context of the services for objects made by a test.
inline OBJECT_CREATIONCTX ContextOf(IKernelServices& services)
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, &services, nullptr);
    return context;
}

// The description of the Qev exception that f throws, or "<none>".
template <class F>
std::string ExceptionText(F&& f)
{
    try {
        f();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "<none>";
}

}  // namespace Qev::testing
