#pragma once
// The fixture of the graph blocks' tests over the patch model's test
// services: the kernel datatypes that the appearance parameters and the
// matrix input are made of, and parameters set as a user sets them (the
// block's answer).
#include <cstdint>

#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/datatypes/user_interface_datatypes.h"
#include "kernel/objects/init_info_impl.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {

class GraphBlocksTest : public CatalogBlockTest {
protected:
    GraphBlocksTest()
    {
        services.RegisterDatatype<CStringImpl>("kernel", "string");
        services.RegisterDatatype<CFontImpl>("kernel", "font");
        services.RegisterDatatype<CRGBColorImpl>("kernel", "rgbcolor");
        services.RegisterDatatype<CDoubleMatrixImpl>("kernel", "double-matrix");
    }
    IParameterPinSignature* Parameter(CCatalogBlockImplBase& block, const char* id)
    {
        return block.Signature().GetParameters()->GetItem(id);
    }
    bool SetInt(CCatalogBlockImplBase& block, const char* id, std::int32_t value)
    {
        return block.SetParameterValue(Parameter(block, id), NewInt(value).get());
    }
    bool SetDouble(CCatalogBlockImplBase& block, const char* id, double value)
    {
        return block.SetParameterValue(Parameter(block, id), NewDouble(value).get());
    }
    // The init info of a double matrix of that shape.
    counted<IDatatypeInitInfo> MatrixShape(std::int32_t rows, std::int32_t columns)
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.kernelServices = &services;
        counted<IDatatypeInitInfo> shape(new CDoubleMatrixInitInfoImpl(&context));
        dynamic_cast<IMatrixInitInfo&>(*shape).rows = rows;
        dynamic_cast<IMatrixInitInfo&>(*shape).columns = columns;
        return shape;
    }
};

}  // namespace Qev::testing
