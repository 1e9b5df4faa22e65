// The pin sections of the text and LaTeX writers on instantiated blocks of
// the patch model's test services, with the pins of the writers' worked
// examples.
#include <functional>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kernel/patch/counted.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "tools/query/latex_formatter.h"
#include "tools/query/text_formatter.h"

namespace Qev::query {
namespace pin_sections_test {

using Qev::testing::FakeBlock;
using Qev::testing::FakeBlockClass;
using Qev::testing::FakePatchServices;
using ::testing::HasSubstr;
using ::testing::Not;

// A block whose pins the test declares.
class ExampleBlock final : public FakeBlock {
public:
    using Pins = std::function<void(IBlockSignatureOperations&)>;
    ExampleBlock(FakePatchServices& services, FakeBlockClass& blockClass, Pins pins)
        : FakeBlock(services, blockClass), m_pins(std::move(pins))
    {
    }

protected:
    void InitSignature() override { m_pins(Signature()); }

private:
    Pins m_pins;
};

class PinSections : public ::testing::Test {
protected:
    PinSections() { services.AddRef(); }

    IBlock* Make(ExampleBlock::Pins pins)
    {
        m_block = counted<ExampleBlock>(new ExampleBlock(services, blockClass, std::move(pins)));
        m_block->InitInstance(nullptr, nullptr, nullptr);
        return m_block.get();
    }
    static class_descriptor Descriptor()
    {
        class_descriptor descriptor;
        descriptor.kind = KIND_BLOCK;
        descriptor.catalogID = "tests";
        descriptor.classID = "example";
        descriptor.className = "Example";
        return descriptor;
    }
    template <class Writer>
    std::string Written(IBlock* block)
    {
        std::ostringstream console;
        Writer writer(console);
        writer.begin();
        const std::size_t start = console.str().size();
        writer.visit_block(block, Descriptor());
        writer.end();
        return console.str().substr(start);
    }

    FakePatchServices services;
    FakeBlockClass blockClass{"example"};

private:
    counted<ExampleBlock> m_block;
};

// One input used in place by out1 and inherited by out1 and out2.
void SharedInput(IBlockSignatureOperations& signature)
{
    signature.AddInput("in", "kernel", "int", false, false, false, 0);
    signature.AddInput("both", "kernel", "int", true, true, false, 0);
    signature.AddOutput("out1", "kernel", "int", "in", "in", 0);
    signature.AddOutput("out2", "kernel", "int", nullptr, "in", 0);
}

TEST_F(PinSections, TextInputRecordsNameTheirRequirementAndTheOutputsThatShareThem)
{
    const std::string text = Written<text_formatter>(Make(&SharedInput));
    EXPECT_THAT(text, HasSubstr("Inputs:\nid=\"in\", name=\"\"\n"));
    EXPECT_THAT(text, HasSubstr("required=no\nread_only/read_write=read_write\nreferred as inplace=out1\n"
                                "referred as inherited=out1, out2\ndescription=\n\n"));
    EXPECT_THAT(text, HasSubstr("required=required_for_initialization/required_for_execution\n"
                                "read_only/read_write=read_only\nreferred as inplace=*no*\n"
                                "referred as inherited=*no*\n"));
    EXPECT_THAT(text, HasSubstr("Outputs:\nid=\"out1\""));
    EXPECT_THAT(text, HasSubstr("inplace_id=in\ninherited_id=in\ndescription=\n\n"));
    EXPECT_THAT(text, HasSubstr("inplace_id=*no*\ninherited_id=in\n"));
}

TEST_F(PinSections, ABlockWithInputsOnlyWritesOnlyItsInputSection)
{
    const std::string text = Written<text_formatter>(
        Make([](IBlockSignatureOperations& s) { s.AddInput("only", "kernel", "int", false, false, false, 0); }));
    EXPECT_THAT(text, HasSubstr("Inputs:\n"));
    EXPECT_THAT(text, Not(HasSubstr("Outputs:")));
    EXPECT_THAT(text, Not(HasSubstr("Parameters:")));
}

TEST_F(PinSections, LatexShowsTheLastOutputInPlaceAndBothRequirementsInANestedTable)
{
    const std::string latex = Written<latex_formatter>(Make([](IBlockSignatureOperations& s) {
        s.AddInput("in", "kernel", "int", true, true, false, 0);
        s.AddOutput("first", "kernel", "int", "in", nullptr, 0);
        s.AddOutput("second", "kernel", "int", "in", nullptr, 0);
    }));
    const std::size_t cell = latex.find("\treferred as inplace & ");
    ASSERT_NE(cell, std::string::npos) << latex;
    const std::string inPlace = latex.substr(cell, latex.find('\n', cell) - cell);
    EXPECT_THAT(inPlace, HasSubstr(":output:second]"));
    EXPECT_THAT(inPlace, Not(HasSubstr(":output:first]")));
    EXPECT_THAT(latex, HasSubstr("\trequired & \\begin{tabular}{l}\nrequired\\_for\\_initialization\\tabularnewline\n"
                                 "required\\_for\\_execution\\tabularnewline\n\\end{tabular}\n"));
}

}  // namespace pin_sections_test
}  // namespace Qev::query
