#pragma once
// Catalog blocks made in the test program itself, over the patch model's test
// services: the blocks of a catalog module without the module.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/patch/counted.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::testing {

class CatalogBlockTest : public ::testing::Test {
protected:
    // A block of type B, with its pins declared.
    template <class B>
    counted<B> MakeBlock()
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.objectClass = &blockClass;
        context.kernelServices = &services;
        counted<B> block(new B(&context));
        block->InitInstance(nullptr, nullptr, nullptr);
        return block;
    }
    counted<IDatatype> NewInt(std::int32_t value)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt*>(datatype.get())->SetValue(value);
        return datatype;
    }
    counted<IDatatype> NewDouble(double value)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", "double"));
        dynamic_cast<IDouble*>(datatype.get())->SetValue(value);
        return datatype;
    }
    // The patch of the block runs (run time) or not (design time).
    static void SetRunning(IBlockOperations* block, bool running)
    {
        dynamic_cast<CBlockSchedulingInfoImpl&>(*block->GetSchedulingInfo()).SetRunState(running ? 1 : 0);
    }
    std::vector<std::string> Posted(std::int32_t level) const { return services.events.TextsOfLevel(level); }

    FakePatchServices services;
    FakeBlockClass blockClass{"sdk_block"};
};

}  // namespace Qev::testing
