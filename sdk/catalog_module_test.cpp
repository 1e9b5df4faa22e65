// The catalog-side services every module compiles in, run in the test program:
// class creation functions and the property sets of a catalog block.
#include "sdk/catalog_module.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "common/text/string_table.h"
#include "kernel/objects/module.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IProperty.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {
namespace catalog_module_test {

class PlainBlock : public CCatalogBlockImplBase {
public:
    explicit PlainBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}
};

class FailingBlock : public PlainBlock {
public:
    explicit FailingBlock(const OBJECT_CREATIONCTX* context) : PlainBlock(context) { throw std::bad_alloc(); }
};

// "gain" has a validator that refuses negative values; "bias" has none.
class ValidatedBlock : public CCatalogBlockImplBase {
public:
    explicit ValidatedBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}
    using CCatalogBlockImplBase::NotifyParameterValueChanged;
    using CCatalogBlockImplBase::RemoveParameter;
    int changingCalls = 0;

protected:
    void InitSignature() override
    {
        RegisterParameter(pin_info("gain").type_catalog_id("kernel").type_class_id("int").add_validator(
            [](IDatatype* offered, IDatatype*) { return dynamic_cast<IInt&>(*offered).GetValue() >= 0; }));
        RegisterParameter(pin_info("bias").type_catalog_id("kernel").type_class_id("int"));
    }
    bool OnChangingParameter(const std::string&, IDatatype*) override
    {
        ++changingCalls;
        return true;
    }
};

// Declares with the explicit-argument forms: an output whose texts come from
// string ids, and the items of a combo set one at a time.
class ExplicitFormsBlock : public CCatalogBlockImplBase {
public:
    explicit ExplicitFormsBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}
    using CCatalogBlockImplBase::RegisterOutput;
    using CCatalogBlockImplBase::SetComboItem;

protected:
    void InitSignature() override
    {
        RegisterInput(pin_info("in").type_catalog_id("kernel").type_class_id("int"));
        pin_info mode("mode");
        mode.combo({"first", "second"}, true, true);
        RegisterParameter(mode);
        pin_info empty("empty");
        empty.combo(0, true, false);
        RegisterParameter(empty);
        RegisterParameter(pin_info("plain").type_catalog_id("kernel").type_class_id("int"));
    }
};

using CatalogModuleTest = CatalogBlockTest;

TEST_F(CatalogModuleTest, TheExplicitArgumentFormsDeclareAnOutputAndSetComboItems)
{
    const counted<ExplicitFormsBlock> block = MakeBlock<ExplicitFormsBlock>();
    // No string table in the test program: the texts are empty, the rest as given.
    IOutputPinSignature* output = block->RegisterOutput("out", 9001, 9002, "kernel", "int", "in", "in", 3);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->GetID(), "out");
    EXPECT_STREQ(output->GetName(), "");
    EXPECT_STREQ(output->GetInPlaceId(), "in");
    EXPECT_STREQ(output->GetInheritedId(), "in");
    EXPECT_EQ(output->GetGroupIndex(), 3);
    // The same id again is the same output.
    block->RegisterOutput("out", 9001, 9002, "kernel", "double");
    auto& pins = dynamic_cast<IBlockSignatureOperations&>(*block->GetSignature());
    EXPECT_EQ(pins.GetOutputs()->GetCount(), 1);

    IComboDatatypeLayout& combo =
        dynamic_cast<IComboDatatypeLayout&>(*dynamic_cast<IBlockLayoutOperations&>(*block->GetLayout()).GetParameterLayout("mode"));
    block->SetComboItem("mode", 0, std::string("changed"));  // below the count: that item only
    EXPECT_EQ(combo.GetItemCount(), 2);
    EXPECT_STREQ(combo.GetItem(0), "changed");
    EXPECT_STREQ(combo.GetItem(1), "second");
    block->SetComboItem("mode", 2, std::string("appended"));  // at the count: one more
    EXPECT_EQ(combo.GetItemCount(), 3);
    block->SetComboItem("mode", 5, std::string("far"));  // beyond it: the count grows, the items between empty
    EXPECT_EQ(combo.GetItemCount(), 6);
    EXPECT_STREQ(combo.GetItem(3), "");
    EXPECT_STREQ(combo.GetItem(5), "far");
    block->SetComboItem("mode", 1, 9003);  // a string id without a table: the empty text
    EXPECT_STREQ(combo.GetItem(1), "");
    EXPECT_EQ(combo.GetItemCount(), 6);
    // Index 3 of a combo without items: four items, the last holding the text.
    IComboDatatypeLayout& empty =
        dynamic_cast<IComboDatatypeLayout&>(*dynamic_cast<IBlockLayoutOperations&>(*block->GetLayout()).GetParameterLayout("empty"));
    ASSERT_EQ(empty.GetItemCount(), 0);
    block->SetComboItem("empty", 3, std::string("last"));
    ASSERT_EQ(empty.GetItemCount(), 4);
    EXPECT_STREQ(empty.GetItem(0), "");
    EXPECT_STREQ(empty.GetItem(2), "");
    EXPECT_STREQ(empty.GetItem(3), "last");
    try {
        block->SetComboItem("plain", 0, std::string("x"));
        ADD_FAILURE() << "a parameter without a combo layout";
    } catch (const ICastException& e) {
        EXPECT_STREQ(e.GetDescription(), "Invalid type cast.\n");
    }
}

// The texts of the explicit-argument forms, as a module's table holds them.
const char* LookUpExplicitFormText(unsigned id, std::uint16_t)
{
    switch (id) {
    case 9101: return "Gain";
    case 9102: return "The gain applied to the input";
    case 9103: return "Signal";
    case 9104: return "The signal to scale";
    default: return nullptr;
    }
}

class ExplicitParameterAndInputBlock : public CCatalogBlockImplBase {
public:
    explicit ExplicitParameterAndInputBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}
    using CCatalogBlockImplBase::RegisterInput;
    using CCatalogBlockImplBase::RegisterParameter;
};

TEST_F(CatalogModuleTest, TheExplicitParameterAndInputFormsLoadTheirTextsFromTheModulesTable)
{
    tqc::RegisterStringTable(GetModuleInstance(), &LookUpExplicitFormText);
    struct Unregister {
        ~Unregister() { tqc::UnregisterStringTable(GetModuleInstance()); }
    } unregister;
    const counted<ExplicitParameterAndInputBlock> block = MakeBlock<ExplicitParameterAndInputBlock>();

    IParameterPinSignature* gain = block->RegisterParameter("gain", 9101, 9102, "kernel", "int", "kernel", "int-domain");
    ASSERT_NE(gain, nullptr);
    EXPECT_STREQ(gain->GetName(), "Gain");
    EXPECT_STREQ(gain->GetDescription(), "The gain applied to the input");
    EXPECT_NE(dynamic_cast<IInt*>(gain->GetDatatype()), nullptr);
    EXPECT_NE(dynamic_cast<IIntDomain*>(gain->GetDomain()), nullptr);
    IParameterPinSignature* plain = block->RegisterParameter("plain", 9199, 9198, "kernel", "double");
    EXPECT_STREQ(plain->GetName(), "");  // ids the table lacks: empty texts
    EXPECT_EQ(plain->GetDomain(), nullptr);
    // Declared again, the parameter takes the new texts.
    block->RegisterParameter("plain", 9103, 9104, "kernel", "double");
    EXPECT_STREQ(plain->GetName(), "Signal");

    IInputPinSignature* signal = block->RegisterInput("signal", 9103, 9104, "kernel", "double", false, true, 2);
    ASSERT_NE(signal, nullptr);
    EXPECT_STREQ(signal->GetName(), "Signal");
    EXPECT_STREQ(signal->GetDescription(), "The signal to scale");
    EXPECT_FALSE(signal->IsRequiredForInitialization());
    EXPECT_FALSE(signal->IsRequiredForExecution());
    EXPECT_TRUE(signal->IsReadWrite());
    IInputPinSignature* required = block->RegisterInput("required", 9101, 9102, "kernel", "int");
    EXPECT_TRUE(required->IsRequiredForInitialization());
    EXPECT_TRUE(required->IsRequiredForExecution());
    EXPECT_FALSE(required->IsReadWrite());
}

TEST_F(CatalogModuleTest, RemovingAParameterDropsItsValidators)
{
    const counted<ValidatedBlock> block = MakeBlock<ValidatedBlock>();
    EXPECT_FALSE(block->SetParameterValue(block->GetParameterSignature("gain"), NewInt(-1).get()));
    // A block with validators does not ask its hooks, for any parameter.
    EXPECT_TRUE(block->SetParameterValue(block->GetParameterSignature("bias"), NewInt(2).get()));
    EXPECT_EQ(block->changingCalls, 0);

    EXPECT_NE(block->RemoveParameter("gain"), nullptr);
    EXPECT_EQ(block->RemoveParameter("gain"), nullptr);
    EXPECT_TRUE(block->SetParameterValue(block->GetParameterSignature("bias"), NewInt(3).get()));
    EXPECT_EQ(block->changingCalls, 1);

    const counted<IDatatype> status = NewInt(9);
    block->NotifyParameterValueChanged("bias", status.get());
    ASSERT_EQ(services.events.parameterChanges.size(), 1u);
    EXPECT_EQ(services.events.parameterChanges[0].parameterID, "bias");
    EXPECT_EQ(services.events.parameterChanges[0].value, "9");
}

TEST_F(CatalogModuleTest, CreationFunctionsMakeTheClassOrThrowAKernelException)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &blockClass;
    context.kernelServices = &services;
    const counted<IObject> made(CreateClassInstance<PlainBlock>(&context));
    EXPECT_NE(dynamic_cast<PlainBlock*>(made.get()), nullptr);
    EXPECT_EQ(made->GetInstanceID(), context.instanceID);

    context.instanceID = services.NewInstanceID();
    try {
        CreateClassInstance<FailingBlock>(&context);
        ADD_FAILURE();
    } catch (const IException& e) {
        EXPECT_EQ(std::string(e.GetDescription()), std::bad_alloc().what());
    }
    // A bad creation context reaches the registrant as the object base's exception.
    context.instanceID = 0;
    EXPECT_THROW(CreateClassInstance<PlainBlock>(&context), ILogicException);
}

TEST(CatalogModule, ARefusedModuleAnswersNoSignature)
{
    // What the start-up of a module whose record was already taken leaves.
    sdk_detail::SetModuleRefused(true);
    EXPECT_EQ(GetModuleSignature(1033), nullptr);
    sdk_detail::SetModuleRefused(false);
}

TEST_F(CatalogModuleTest, PropertySetsOfABlock)
{
    const counted<PlainBlock> block = MakeBlock<PlainBlock>();
    // Typed setters make the set and the property they name.
    EXPECT_FALSE(block->HasPropertySet("gui"));
    block->SetPropertyInt("gui", "width", 320);
    EXPECT_TRUE(block->HasPropertySet("gui"));
    EXPECT_EQ(block->GetPropertyInt("gui", "width"), 320);
    block->AddPropertySet("gui");
    EXPECT_EQ(block->GetPropertySetCount(), 1);

    // A missing property set from a text is a string property.
    block->SetPropertyValueFromText("gui", "title", "Scale");
    IPropertyCollection* gui = block->GetPropertySet("gui");
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->GetCount(), 2);
    EXPECT_EQ(gui->GetAt(1)->GetType(), 4);  // string
    char text[16] = {};
    block->GetPropertyValueAsText("gui", "title", text, sizeof text);
    EXPECT_STREQ(text, "Scale");

    block->RemoveProperty("gui", "width");
    EXPECT_FALSE(block->HasProperty("gui", "width"));
    block->ClearPropertySet("gui");
    EXPECT_FALSE(block->HasProperty("gui", "title"));
    for (const auto& call : {std::function<void()>([&] { block->RemoveProperty("none", "x"); }),
                             std::function<void()>([&] { block->ClearPropertySet("none"); }),
                             std::function<void()>([&] { block->GetPropertySetAt(5); })}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), "Property set index is out of range.\n");
        }
    }
}

}  // namespace catalog_module_test
}  // namespace Qev::testing
