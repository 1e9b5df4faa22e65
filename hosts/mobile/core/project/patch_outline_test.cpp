#include "hosts/mobile/core/project/patch_outline.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

namespace Qev::mobile {
namespace patch_outline_test {

using testing::parseXml;

// A project root holding one outline, with `blocks` and `pins` inside it.
juce::String outlineText(const juce::String& blocks,
                         const juce::String& pins = "<SubpatchParamPins/><SubpatchOutputPins/><SubpatchInputPins/>")
{
    return "<QevRADproject><PatchOutline imported_patch=\"show.qevx\"><Blocks>" + blocks + "</Blocks>" + pins +
           "</PatchOutline></QevRADproject>";
}

juce::String blockText(const juce::String& label, const juce::String& content = "<Parameters/><Outputs/><Inputs/>")
{
    return "<Block label=\"" + label + "\" catalog=\"kernel\" class_id=\"delay\">" + content + "</Block>";
}

// One parameter of a block with `children` (Datatype, Domain, Layout).
juce::String parameterText(const juce::String& children)
{
    return outlineText(blockText("b", "<Parameters><Parameter id=\"p\" name=\"P\" descr=\"a p\">" + children +
                                          "</Parameter></Parameters><Outputs/><Inputs/>"));
}

bool loads(const juce::String& text, ImportedPatchOutline& outline)
{
    const auto root = parseXml(text);
    return root != nullptr && outline.load(*root, 2);
}

const BlockParameterOutline& onlyParameter(const ImportedPatchOutline& outline)
{
    return *outline.blocks.at(0)->parameters.at(0);
}

TEST(PatchOutline, EveryListMustBeThereAndHoldOnlyItsEntries)
{
    struct Case { const char* what; juce::String text; bool loads; };
    const Case cases[] = {
        {"an empty outline", outlineText(""), true},
        {"no SubpatchParamPins", outlineText("", "<SubpatchOutputPins/><SubpatchInputPins/>"), false},
        {"SubpatchParameterPins for SubpatchParamPins",
         outlineText("", "<SubpatchParameterPins/><SubpatchOutputPins/><SubpatchInputPins/>"), false},
        {"no SubpatchOutputPins", outlineText("", "<SubpatchParamPins/><SubpatchInputPins/>"), false},
        {"no SubpatchInputPins", outlineText("", "<SubpatchParamPins/><SubpatchOutputPins/>"), false},
        {"a block without Inputs", outlineText(blockText("b", "<Parameters/><Outputs/>")), false},
        {"a block with an empty Inputs", outlineText(blockText("b")), true},
        {"an Output among the Parameters",
         outlineText(blockText("b", "<Parameters><Output id=\"o\"/></Parameters><Outputs/><Inputs/>")), false},
        {"a Parameter among the Inputs",
         outlineText(blockText("b", "<Parameters/><Outputs/><Inputs><Parameter id=\"i\"/></Inputs>")), false},
        {"a Pin among the Blocks", outlineText("<Pin/>"), false},
        {"a block in another case", outlineText("<block label=\"b\"><Parameters/><Outputs/><Inputs/></block>"), false},
        {"text among the blocks", outlineText("loose text" + blockText("b")), true},
        {"the lists in any order",
         "<R><PatchOutline><SubpatchInputPins/><Blocks/><SubpatchOutputPins/><SubpatchParamPins/></PatchOutline></R>",
         true},
        {"a wrong subpatch pin entry",
         outlineText("", "<SubpatchParamPins><SubpatchOutputPin id=\"x\"/></SubpatchParamPins>"
                         "<SubpatchOutputPins/><SubpatchInputPins/>"),
         false},
        {"no Blocks", "<R><PatchOutline><SubpatchParamPins/><SubpatchOutputPins/><SubpatchInputPins/></PatchOutline></R>",
         false},
        {"no PatchOutline", "<R><Outline/></R>", false},
        {"patchoutline in another case", "<R><patchoutline><Blocks/><SubpatchParamPins/><SubpatchOutputPins/>"
                                         "<SubpatchInputPins/></patchoutline></R>", false},
    };
    for (const auto& c : cases) {
        ImportedPatchOutline outline;
        EXPECT_EQ(loads(c.text, outline), c.loads) << c.what;
    }
}

TEST(PatchOutline, DomainsReadFourPartsInTheirOrder)
{
    struct Case { const char* element; bool hasDomain; int type; int lowerKind; double lower; int upperKind; double upper; };
    const Case cases[] = {
        {"<Domain type=\"0\">1; -10 ;1; 10</Domain>", true, 0, 1, -10, 1, 10},
        {"<Domain type=\"0\">1;-10;1</Domain>", false, 0, 0, 0, 0, 0},
        {"<Domain type=\"0\">1;;-10;1;10</Domain>", true, 0, 1, -10, 1, 10},
        {"<Domain type=\"0\">1; ;-10;1;10;</Domain>", true, 0, 1, -10, 1, 10},
        {"<Domain type=\"0\">1;-10;1;10;5</Domain>", false, 0, 0, 0, 0, 0},
        {"<Domain type=\"1\">2;-0.5;0;2.25</Domain>", true, 1, 2, -0.5, 0, 2.25},
        {"<Domain type=\"1\">1;abc;7;x</Domain>", true, 1, 1, 0, 7, 0},  // kinds as they stand, no number is 0
        {"<Domain type=\"0\">1;3.9;1;8</Domain>", true, 0, 1, 3, 1, 8},
        {"<Domain type=\"2\">1;0;1;8</Domain>", false, 0, 0, 0, 0, 0},
        {"<Domain>1;0;1;8</Domain>", false, 0, 0, 0, 0, 0},
        {"<domain type=\"0\">1;0;1;8</domain>", false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ImportedPatchOutline outline;
        ASSERT_TRUE(loads(parameterText(c.element), outline)) << c.element;  // the parameter loads either way
        const auto& domain = onlyParameter(outline).domain;
        ASSERT_EQ(domain != nullptr, c.hasDomain) << c.element;
        if (!c.hasDomain)
            continue;
        EXPECT_EQ(domain->getType(), c.type) << c.element;
        EXPECT_EQ(domain->lowerKind, c.lowerKind) << c.element;
        EXPECT_EQ(domain->upperKind, c.upperKind) << c.element;
        if (const auto* integer = dynamic_cast<const IntegerParameterDomain*>(domain.get())) {
            EXPECT_EQ(integer->lower, c.lower) << c.element;
            EXPECT_EQ(integer->upper, c.upper) << c.element;
        } else {
            const auto& real = dynamic_cast<const DoubleParameterDomain&>(*domain);
            EXPECT_EQ(real.lower, c.lower) << c.element;
            EXPECT_EQ(real.upper, c.upper) << c.element;
        }
    }
}

TEST(PatchOutline, TheOneLineDomainFormPutsValuesFirstAndChecksTheKinds)
{
    struct Case { const char* text; bool reads; int lower; int lowerKind; int upper; int upperKind; };
    const Case cases[] = {
        {"0;1;8;1", true, 0, 1, 8, 1},
        {" -5 ; 0 ; 5 ; 2 ", true, -5, 0, 5, 2},
        {"0;3;8;1", false, 0, kBoundNotRead, 8, 1},
        {"0;1;8;x", false, 0, 1, 8, kBoundNotRead},
        {"0;1;8", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        IntegerParameterDomain domain;
        const auto element = parseXml(juce::String("<Domain>") + c.text + "</Domain>");
        EXPECT_EQ(domain.readFromText(*element), c.reads) << c.text;
        EXPECT_EQ(domain.lower, c.lower) << c.text;
        EXPECT_EQ(domain.lowerKind, c.lowerKind) << c.text;
        EXPECT_EQ(domain.upper, c.upper) << c.text;
        EXPECT_EQ(domain.upperKind, c.upperKind) << c.text;
    }
}

TEST(PatchOutline, WrittenDomainsAndLayoutsReadBack)
{
    DoubleParameterDomain domain;
    domain.lowerKind = kInclusive;
    domain.lower = -0.25;
    domain.upperKind = kExclusive;
    domain.upper = 1000.5;
    ComboParameterLayout layout;
    layout.labels = {"A", "B & C", ""};
    juce::XmlElement parameter("Parameter");
    domain.writeToElement(parameter);
    layout.writeToElement(parameter);
    testing::expectSameElement(
        *parseXml("<Parameter><Domain type=\"1\">1;-0.25;2;1000.5</Domain>"
                  "<Layout type=\"0\"><Label>A</Label><Label>B &amp; C</Label><Label></Label></Layout></Parameter>"),
        parameter);

    DoubleParameterDomain domainRead;
    ComboParameterLayout layoutRead;
    ASSERT_TRUE(domainRead.readFromElement(*parameter.getChildByName("Domain"), 2));
    ASSERT_TRUE(layoutRead.readFromElement(*parameter.getChildByName("Layout"), 2));
    EXPECT_EQ(domainRead.lowerKind, kInclusive);
    EXPECT_EQ(domainRead.lower, -0.25);
    EXPECT_EQ(domainRead.upperKind, kExclusive);
    EXPECT_EQ(domainRead.upper, 1000.5);
    EXPECT_EQ(layoutRead.labels, layout.labels);

    ComboParameterLayout fromText;
    ASSERT_TRUE(fromText.readFromText(*parseXml("<Layout>Sum; Subtract ;;Max</Layout>")));
    EXPECT_EQ(fromText.labels, juce::StringArray({"Sum", "Subtract", "Max"}));
}

TEST(PatchOutline, DatatypesLayoutsAndPinsReadAsTheFileGivesThem)
{
    struct DatatypeCase { const char* element; int code; const char* catalog; const char* id; };
    const DatatypeCase datatypes[] = {
        {"<Datatype type=\"4\"/>", 4, "kernel", "int"},
        {"<Datatype type=\"0\"/>", 0, "kernel", "generic_datatype"},
        {"<Datatype type=\"6\"/>", 6, "base", "image"},
        {"<Datatype type=\"9\"/>", 9, "base", "pcm_audio_buffer"},
        {"<Datatype type=\"10\"/>", 10, "", ""},
        {"<Datatype type=\"11\"/>", -1, nullptr, nullptr},
        {"<Datatype/>", -1, nullptr, nullptr},
        {"", -1, nullptr, nullptr},
    };
    for (const auto& c : datatypes) {
        ImportedPatchOutline outline;
        ASSERT_TRUE(loads(parameterText(c.element), outline)) << c.element;
        const auto* datatype = onlyParameter(outline).datatype;
        if (c.code < 0) {
            EXPECT_EQ(datatype, nullptr) << c.element;
            continue;
        }
        ASSERT_NE(datatype, nullptr) << c.element;
        EXPECT_EQ(datatype->code, c.code);
        EXPECT_STREQ(datatype->catalogId, c.catalog);
        EXPECT_STREQ(datatype->datatypeId, c.id);
    }

    ImportedPatchOutline outline;
    ASSERT_TRUE(loads(parameterText("<Layout type=\"0\"><Label>A</Label><Label>B</Label><Label/></Layout>"), outline));
    const auto* combo = dynamic_cast<const ComboParameterLayout*>(onlyParameter(outline).layout.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->labels, juce::StringArray({"A", "B", ""}));
    ImportedPatchOutline otherLayout;
    ASSERT_TRUE(loads(parameterText("<Layout type=\"1\"><Label>A</Label></Layout>"), otherLayout));
    EXPECT_EQ(onlyParameter(otherLayout).layout, nullptr);

    ImportedPatchOutline full;
    ASSERT_TRUE(loads(outlineText(blockText("mixer",
                                            "<Parameters><Parameter id=\"gain\" name=\"Gain\" descr=\"The gain\" "
                                            "exported=\"1\"/><Parameter id=\"mute\"/></Parameters>"
                                            "<Outputs><Output id=\"out level\" name=\"Level\"/></Outputs>"
                                            "<Inputs><Input id=\"in\" descr=\"Input\"><Datatype type=\"9\"/></Input></Inputs>"),
                                  "<SubpatchParamPins><SubpatchParameterPin id=\"volume\" name=\"Volume\">"
                                  "<Datatype type=\"5\"/><Domain type=\"1\">1;0;1;1</Domain></SubpatchParameterPin>"
                                  "</SubpatchParamPins><SubpatchOutputPins><SubpatchOutputPin id=\"level out\"/>"
                                  "</SubpatchOutputPins><SubpatchInputPins><SubpatchInputPin id=\"audio\"/>"
                                  "</SubpatchInputPins>"),
                      full));
    EXPECT_EQ(full.importedPatch, "show.qevx");
    ASSERT_EQ(full.blocks.size(), 1u);
    const auto& block = *full.blocks[0];
    EXPECT_EQ(block.label, "mixer");
    EXPECT_EQ(block.catalogId, "kernel");
    EXPECT_EQ(block.classId, "delay");
    ASSERT_EQ(block.parameters.size(), 2u);
    EXPECT_EQ(block.parameters[0]->name, "Gain");
    EXPECT_EQ(block.parameters[0]->descr, "The gain");
    EXPECT_TRUE(block.parameters[0]->exported);
    EXPECT_FALSE(block.parameters[1]->exported);
    EXPECT_EQ(block.parameters[1]->name, "");  // missing attributes read as empty texts
    EXPECT_EQ(&block.parameters[0]->owner, &block);
    EXPECT_EQ(block.parameters[0]->getType(), 0);
    EXPECT_EQ(&block.outputs.at(0)->owner, &block);
    EXPECT_EQ(block.inputs.at(0)->datatype, findOutlineDatatype(9));
    ASSERT_EQ(full.subpatchParameterPins.size(), 1u);
    EXPECT_EQ(full.subpatchParameterPins[0]->getType(), 1);
    EXPECT_NE(full.subpatchParameterPins[0]->domain, nullptr);
    EXPECT_EQ(full.findSubpatchOutputPin("level out"), full.subpatchOutputPins.at(0).get());
    EXPECT_EQ(full.findSubpatchInputPin("audio"), full.subpatchInputPins.at(0).get());
    EXPECT_EQ(full.findSubpatchInputPin("Audio"), nullptr);
    EXPECT_EQ(block.findParameter("mute"), block.parameters[1].get());
    EXPECT_EQ(block.findOutput("out level"), block.outputs[0].get());
    EXPECT_EQ(block.findInput("out level"), nullptr);
}

TEST(PatchOutline, LookupsTakeTheFirstEntryInFileOrder)
{
    ImportedPatchOutline outline;
    ASSERT_TRUE(loads(outlineText(blockText("twin", "<Parameters><Parameter id=\"first\"/><Parameter id=\"p\"/>"
                                                    "<Parameter id=\"p\" name=\"second\"/></Parameters><Outputs/><Inputs/>") +
                                  blockText("twin") + blockText("Twin")),
                      outline));
    ASSERT_EQ(outline.blocks.size(), 3u);
    EXPECT_EQ(outline.findBlock("twin"), outline.blocks[0].get());
    EXPECT_EQ(outline.findBlock("Twin"), outline.blocks[2].get());
    EXPECT_EQ(outline.findBlock("twin ")  , nullptr);
    EXPECT_EQ(outline.findBlock("twin")->findParameter("p"), outline.blocks[0]->parameters[1].get());
}

TEST(PatchOutline, ALoadStartsTheBlockListAfresh)
{
    ImportedPatchOutline outline;
    ASSERT_TRUE(loads(outlineText(blockText("a") + blockText("b")), outline));
    ASSERT_TRUE(loads(outlineText(blockText("c")), outline));
    ASSERT_EQ(outline.blocks.size(), 1u);
    EXPECT_EQ(outline.blocks[0]->label, "c");
}

}  // namespace patch_outline_test
}  // namespace Qev::mobile
