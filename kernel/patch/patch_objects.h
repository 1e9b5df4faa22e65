#pragma once
// The small objects of a patch: links, patch pins, custom objects and patch
// storage classes.
#include <cstdint>
#include <string>

#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/property_container_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_storage_class_impl.h"
#include "qev/IPatch.h"

namespace Qev {

class CPatchImpl;

// A link holds both pins and sits in the source's outgoing and the target's
// incoming links until it is disconnected.
class CLinkImpl : public CObjectImpl<CPropertyContainerImpl<ILink>, IObjectClass> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    CLinkImpl(IKernelServices* services, IPin* source, IPin* target);

    IPin* GetSourcePin() override { return m_source.get(); }
    const IPin* GetSourcePin() const override { return m_source.get(); }
    IPin* GetTargetPin() override { return m_target.get(); }
    const IPin* GetTargetPin() const override { return m_target.get(); }
    void Disconnect() override;

private:
    counted<IPin> m_source;
    counted<IPin> m_target;
};

class CPatchPinImpl : public CPinImpl<IPatchPin> {
public:
    CPatchPinImpl(IKernelServices* services, CPatchImpl* patch);

    // Patch pins link only to patch pins; the patch looks through them.
    bool CanLinkTo(IPin* target) override { return dynamic_cast<CPatchPinImpl*>(target) != nullptr; }
    bool CanBeLinkedFrom(IPin* source) override { return dynamic_cast<CPatchPinImpl*>(source) != nullptr; }
    void SetName(const char* name) override;
    const char* GetName() const override { return m_name.c_str(); }
    CPatchImpl* GetPatch() const { return m_patch; }

private:
    std::string m_name;
    CPatchImpl* m_patch;
};

class CCustomObjectImpl : public CObjectImpl<CPropertyContainerImpl<ICustomObject>, IObjectClass> {
public:
    explicit CCustomObjectImpl(IKernelServices* services) : CObjectImpl(services, nullptr) {}
};


}  // namespace Qev
