#include "sdk/typed_access.h"

#include <gtest/gtest.h>

#include "qev/IException.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {
namespace typed_access_test {

// One int and one double output.
class OutputsBlock : public CCatalogBlockImplBase {
public:
    explicit OutputsBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}

protected:
    void InitSignature() override
    {
        RegisterOutput(pin_info("count").type_catalog_id("kernel").type_class_id("int"));
        RegisterOutput(pin_info("ratio").type_catalog_id("kernel").type_class_id("double"));
    }
};

using TypedAccessTest = CatalogBlockTest;

TEST_F(TypedAccessTest, ThrowingAndQuietConversions)
{
    EXPECT_THROW(interface_cast<IInt>(static_cast<IDatatype*>(nullptr)), ICastException);
    try {
        interface_cast<IInt>(NewDouble(1).get());
        ADD_FAILURE();
    } catch (const ICastException& e) {
        EXPECT_STREQ(e.GetDescription(), "Invalid type cast.\n");
    }

    const counted<IDatatype> number = NewInt(4);
    const counted<IInt> asInt = dynamic_interface_cast<IInt>(number);
    ASSERT_TRUE(asInt);
    EXPECT_EQ(asInt->GetValue(), 4);
    EXPECT_FALSE(dynamic_interface_cast<IDouble>(number));
    EXPECT_FALSE(dynamic_interface_cast<IInt>(counted<IDatatype>()));
}

TEST_F(TypedAccessTest, OutputAccessors)
{
    counted<OutputsBlock> block = MakeBlock<OutputsBlock>();
    // Outputs get their values when the patch is prepared; here the test gives them.
    block->FindOutputSignature("count")->SetDatatype(NewInt(1).get());
    block->FindOutputSignature("ratio")->SetDatatype(NewDouble(0.5).get());
    EXPECT_NE(block->GetOutputDatatype<IInt>("count"), nullptr);
    EXPECT_THROW(block->GetOutputDatatype<IInt>("ratio"), ICastException);
    EXPECT_EQ(block->FindOutputDatatype<IInt>("ratio"), nullptr);
    EXPECT_NE(block->FindOutputDatatype<IDouble>("ratio"), nullptr);
    EXPECT_EQ(block->FindOutputSignature("missing"), nullptr);
    EXPECT_EQ(block->FindOutputDatatype<IInt>("missing"), nullptr);
    EXPECT_STREQ(block->FindOutputSignature("count")->GetID(), "count");
    EXPECT_TRUE(services.events.messages.empty());
}

TEST_F(TypedAccessTest, CreationThroughTheKernelServices)
{
    EXPECT_TRUE(CreateDatatypeAs<IInt>(&services, "kernel", "int"));
    EXPECT_FALSE(CreateDatatypeAs<IInt>(&services, "kernel", "double"));
    const counted<IDatatype> prototype = NewDouble(2.5);
    EXPECT_FALSE(CreateDatatypeLike<IInt>(&services, prototype.get()));
    const counted<IDouble> like = CreateDatatypeLike<IDouble>(&services, prototype.get());
    ASSERT_TRUE(like);
    EXPECT_EQ(like->GetValue(), 0.0);  // a new value, not a copy
}

TEST_F(TypedAccessTest, CloneIsEqualAndKeepsTheTimes)
{
    const counted<IDatatype> source = NewDouble(0.75);
    source->SetCreationTime(100);
    source->SetPresentationTime(200);
    source->SetMediaTime(300);
    const counted<IDatatype> clone = CloneDatatypeCounted(&services, source.get());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), source.get());
    EXPECT_TRUE(clone->IsEqual(source.get()));
    EXPECT_EQ(clone->GetCreationTime(), 100);
    EXPECT_EQ(clone->GetPresentationTime(), 200);
    EXPECT_EQ(clone->GetMediaTime(), 300);
}

}  // namespace typed_access_test
}  // namespace Qev::testing
