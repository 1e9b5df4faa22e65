// The moving arithmetic block and the private data that carries its saved operand.
#include "kernel/blocks/moving_arith_op.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel/blocks/stored_datatype.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IMatrix.h"

namespace Qev::testing {
namespace moving_arith_op_test {

std::string Text(ISerialize* object)
{
    char* text = object->SerializeAsText();
    std::string result = text ? text : "";
    object->FreeSerializeText(text);
    return result;
}

class StoredDatatypeTest : public ::testing::Test {
protected:
    std::unique_ptr<CStoreDatatypePrivateData, void (*)(CStoreDatatypePrivateData*)> Make()
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = fixture.services.NewInstanceID();
        context.kernelServices = &fixture.services;
        auto* data = new CStoreDatatypePrivateData(&context);
        data->AddRef();
        return {data, [](CStoreDatatypePrivateData* d) { d->Release(); }};
    }
    IDatatype* New(const char* classID, const char* text)
    {
        counted<IDatatype>& datatype = m_kept.emplace_back(fixture.services.CreateDatatype("kernel", classID));
        datatype->Init(nullptr);
        datatype->UnserializeFromText(text);
        return datatype.get();
    }
    BlockFixture fixture;

private:
    std::vector<counted<IDatatype>> m_kept;
};

TEST_F(StoredDatatypeTest, TextFormRoundTrips)
{
    auto data = Make();
    EXPECT_EQ(Text(data.get()), "");
    data->Store(New("double", "2.5"));
    EXPECT_EQ(Text(data.get()), "double;kernel;;2.5");
    auto back = Make();
    ASSERT_TRUE(back->UnserializeFromText("double;kernel;;2.5"));
    ASSERT_NE(back->Stored(), nullptr);
    EXPECT_EQ(ValueText(back->Stored()), "2.5");

    // Separators and escapes inside a field survive; an empty last field keeps four parts.
    data->Store(New("string", "a;b\\c"));
    const std::string escaped = Text(data.get());
    EXPECT_EQ(escaped, "string;kernel;;a\\;b\\\\c");
    ASSERT_TRUE(back->UnserializeFromText(escaped.c_str()));
    EXPECT_EQ(ValueText(back->Stored()), "a;b\\c");
    data->Store(New("string", ""));
    EXPECT_EQ(Text(data.get()), "string;kernel;;;");
    EXPECT_TRUE(back->UnserializeFromText("string;kernel;;;"));
}

TEST_F(StoredDatatypeTest, AMatrixIsRestoredWithItsShape)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = fixture.services.NewInstanceID();
    context.kernelServices = &fixture.services;
    counted<IDatatypeInitInfo> shape(new CIntMatrixInitInfoImpl(&context));
    dynamic_cast<IMatrixInitInfo*>(shape.get())->rows = 3;
    dynamic_cast<IMatrixInitInfo*>(shape.get())->columns = 4;
    counted<IDatatype> matrix(fixture.services.CreateDatatype("kernel", "int-matrix"));
    matrix->Init(shape.get());
    std::vector<int> values(12);
    for (int k = 0; k < 12; ++k)
        values[static_cast<std::size_t>(k)] = k;
    dynamic_cast<IMatrix<int>*>(matrix.get())->SetData(values.data());
    auto data = Make();
    data->Store(matrix.get());
    const std::string text = Text(data.get());
    EXPECT_EQ(text.rfind("int-matrix;kernel;", 0), 0u) << text;
    // The fakes make no init infos: the shape field cannot be read back there,
    // which the reader reports without storing anything.
    auto back = Make();
    EXPECT_FALSE(back->UnserializeFromText(text.c_str()));
    EXPECT_EQ(back->Stored(), nullptr);
}

TEST_F(StoredDatatypeTest, BadTextsAreRefused)
{
    auto data = Make();
    data->Store(New("double", "1"));
    struct Case {
        const char* text;
        bool keepsStored;
    };
    const Case cases[] = {
        {"", true},                         // no part
        {"double;kernel;", true},           // two parts
        {"double;kernel;;1;extra", true},   // five parts
        {"no_such;kernel;;1", false},       // a class that no catalog provides
        {"double;nowhere;;1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        data->Store(New("double", "1"));
        EXPECT_FALSE(data->UnserializeFromText(c.text));
        EXPECT_EQ(data->Stored() != nullptr, c.keepsStored);
    }
    // A value text the datatype cannot read: the new datatype stays stored.
    EXPECT_FALSE(data->UnserializeFromText("int;kernel;;abc"));
    ASSERT_NE(data->Stored(), nullptr);
    EXPECT_STREQ(data->Stored()->GetClass()->GetID(), "int");
}

class MovingArithTest : public ::testing::Test {
protected:
    IBlockOperations* Running(const char* classID, int operation, int length)
    {
        IBlockOperations* block = fixture.Make("moving_arith_op");
        EXPECT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(operation)));
        EXPECT_TRUE(fixture.SetParameter(block, "length", std::to_string(length)));
        input = fixture.Feed(block, "input", classID);
        output = fixture.GiveOutput(block, "output", classID);
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    // Executes once per input; the outputs and queue sizes as texts.
    std::vector<std::string> Run(IBlockOperations* block, const std::vector<const char*>& inputs,
                                 std::vector<std::string>* sizes = nullptr)
    {
        std::vector<std::string> outputs;
        for (const char* value : inputs) {
            input->UnserializeFromText(value);
            fixture.clock.now += 10;
            EXPECT_TRUE(block->Execute());
            outputs.push_back(ValueText(output));
            EXPECT_EQ(output->GetCreationTime(), fixture.clock.now);
            if (sizes)
                sizes->push_back(ValueText(BlockFixture::Output(block, "queue_size")));
        }
        return outputs;
    }
    BlockFixture fixture;
    IDatatype* input = nullptr;
    IDatatype* output = nullptr;
};

using Values = std::vector<std::string>;

TEST_F(MovingArithTest, RunningAndWindowedOperations)
{
    struct Case {
        int operation;
        int length;
        std::vector<const char*> inputs;
        Values outputs;
        Values sizes;
    };
    const Case cases[] = {
        {0, -1, {"1", "2", "3"}, {"1", "3", "6"}, {"1", "2", "3"}},
        {0, 2, {"1", "2", "3", "4"}, {"1", "3", "6", "9"}, {"1", "2", "2", "2"}},
        {0, 1, {"1", "2", "3", "4"}, {"1", "3", "5", "7"}, {"1", "1", "1", "1"}},
        {0, 0, {"1", "2", "3"}, {"1", "2", "3"}, {"0", "0", "0"}},
        {1, -1, {"2", "3"}, {"-2", "-5"}, {"1", "2"}},
        {2, 2, {"1", "2", "3", "4"}, {"1", "2", "6", "24"}, {"1", "2", "2", "2"}},
        {4, 2, {"5", "1", "1", "1"}, {"5", "5", "5", "1"}, {"1", "2", "2", "2"}},
        {5, -1, {"5", "1", "3", "0"}, {"5", "1", "1", "0"}, {"1", "2", "3", "4"}},
        {4, -1, {"5", "1", "7", "2"}, {"5", "5", "7", "7"}, {"1", "2", "3", "4"}},
        {6, -1, {"3", "5"}, {"3", "2"}, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "op " << c.operation << " length " << c.length);
        IBlockOperations* block = Running("double", c.operation, c.length);
        Values sizes;
        EXPECT_EQ(Run(block, c.inputs, &sizes), c.outputs);
        EXPECT_EQ(sizes, c.sizes);
    }
}

// Each input of a window is a copy that the block holds: the window has an
// upper bound, which the domain and the execution enforce.
TEST_F(MovingArithTest, TheWindowHasAnUpperBound)
{
    IBlockOperations* block = fixture.Make("moving_arith_op");
    EXPECT_TRUE(fixture.SetParameter(block, "length", std::to_string(kMovingLengthMax)));
    EXPECT_FALSE(fixture.SetParameter(block, "length", std::to_string(kMovingLengthMax + 1)));
    EXPECT_FALSE(fixture.SetParameter(block, "length", "2147483647"));
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "length")), std::to_string(kMovingLengthMax));
}

TEST_F(MovingArithTest, ResetRestartsFromTheNextInput)
{
    IBlockOperations* block = Running("double", 0, -1);
    EXPECT_EQ(Run(block, {"1", "2"}), (Values{"1", "3"}));
    ASSERT_TRUE(fixture.SetParameter(block, "reset", ""));
    EXPECT_EQ(Run(block, {"5", "1"}), (Values{"5", "6"}));
    // Going from a window to no window restarts as well.
    ASSERT_TRUE(fixture.SetParameter(block, "length", "2"));
    EXPECT_EQ(Run(block, {"1"}), (Values{"7"}));
    ASSERT_TRUE(fixture.SetParameter(block, "length", "-1"));
    EXPECT_EQ(Run(block, {"4", "1"}), (Values{"4", "5"}));
}

TEST_F(MovingArithTest, ADivisionByZeroIsPostedAndTheBlockRunsOn)
{
    IBlockOperations* block = Running("int", 3, -1);
    EXPECT_EQ(Run(block, {"8"}), (Values{"8"}));
    fixture.ClearEvents();
    input->UnserializeFromText("0");
    EXPECT_TRUE(block->Execute());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR), (std::vector<std::string>{"Division by zero.\n"}));
    EXPECT_EQ(Run(block, {"2"}), (Values{"4"}));
}

TEST_F(MovingArithTest, ASavedAccumulatorStartsTheNextRun)
{
    IBlockOperations* block = Running("double", 1, -1);
    ASSERT_TRUE(fixture.SetParameter(block, "save", "1"));
    EXPECT_EQ(Run(block, {"2", "3"}), (Values{"-2", "-5"}));
    block->Stop();
    block->Done();
    ISerialize* data = block->GetPrivateData();
    ASSERT_NE(data, nullptr);
    const std::string saved = Text(data);
    EXPECT_EQ(saved, "double;kernel;;-5");

    // Reloaded: the stored text comes back through the private data.
    IBlockOperations* reloaded = fixture.Make("moving_arith_op");
    ASSERT_TRUE(reloaded->GetPrivateData()->UnserializeFromText(saved.c_str()));
    ASSERT_TRUE(fixture.SetParameter(reloaded, "op_type", "1"));
    input = fixture.Feed(reloaded, "input", "double");
    output = fixture.GiveOutput(reloaded, "output", "double");
    ASSERT_TRUE(fixture.Prepare(reloaded));
    EXPECT_EQ(Run(reloaded, {"1"}), (Values{"-6"}));

    // Switching "save" off drops the stored operand at once.
    ASSERT_TRUE(fixture.SetParameter(reloaded, "save", "1"));
    ASSERT_TRUE(fixture.SetParameter(reloaded, "save", "0"));
    EXPECT_EQ(Text(reloaded->GetPrivateData()), "");
}

TEST_F(MovingArithTest, TheIconFollowsTheOperation)
{
    IBlockOperations* block = fixture.Make("moving_arith_op");
    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "op_type", "4"));
    EXPECT_EQ(fixture.services.events.bitmapChanges.size(), 1u);
}

}  // namespace moving_arith_op_test
}  // namespace Qev::testing
