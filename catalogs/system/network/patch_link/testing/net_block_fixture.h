#pragma once
// A network block of the patch link made in the test program over the patch
// model's test services, with the string datatype its filter needs and the
// steps of setting its parameters as a user does.
#include "kernel/datatypes/string_datatypes.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {

class NetBlockTest : public CatalogBlockTest {
protected:
    NetBlockTest() { services.RegisterDatatype<CStringImpl>("kernel", "string"); }
    static IBlockSignatureOperations& Pins(IBlockOperations& block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*block.GetSignature());
    }
    bool Set(IBlockOperations& block, const char* id, const counted<IDatatype>& value)
    {
        return block.SetParameterValue(Pins(block).GetParameters()->GetItem(id), value.get());
    }
    counted<IDatatype> NewBool(bool value)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", "bool"));
        dynamic_cast<IBool*>(datatype.get())->SetValue(value);
        return datatype;
    }
};

}  // namespace Qev::testing
