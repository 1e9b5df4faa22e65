#pragma once
// A patch object of the patch model's test services, with blocks of any class
// made from the services' creation context.
#include <utility>

#include "kernel/patch/patch_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {

class PatchFixture {
protected:
    // The kernel is only carried by the patch.
    static IKernel* Kernel()
    {
        static int kernel = 0;
        return reinterpret_cast<IKernel*>(&kernel);
    }
    OBJECT_CREATIONCTX Context(IObjectClass* objectClass)
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.objectClass = objectClass;
        context.kernelServices = &services;
        return context;
    }
    // Makes the block, declares its pins and adds it under the label.
    template <class B, class... Args>
    B* AddBlock(const char* label, Args&&... args)
    {
        counted<B> block(new B(std::forward<Args>(args)...));
        block->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), label);
        return block.get();
    }

    FakePatchServices services;
    counted<CPatchImpl> patch{new CPatchImpl(&services, Kernel())};
};

}  // namespace Qev::testing
