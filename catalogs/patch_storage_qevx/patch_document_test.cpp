// Patch documents through the storage's text operations: what the writer
// produces, what the readers of every version make of hand-written documents,
// and round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "catalogs/patch_storage_qevx/xml_io.h"
#include "common/files/testing/xml_tree_describe.h"
#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/patch_object_kinds.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::qevx::testing {
namespace patch_document_test {

using Qev::testing::KindsOf;
using Qev::testing::ThrownText;

class PatchDocumentTest : public ::testing::Test, public StorageTest {
protected:
    std::string SaveText(IPatch* source, IPatchObjectCollection* selection = nullptr)
    {
        char* text = storage->SavePatchToText(source, selection);
        std::string copy = text ? text : "";
        storage->FreeTextBuffer(text);
        return copy;
    }
    // The document loaded into a new patch, described.
    std::string LoadDescribed(const std::string& document)
    {
        counted<CPatchImpl> loaded = NewPatch();
        storage->LoadPatchFromText(loaded.get(), document.c_str(), nullptr);
        return Describe(loaded.get());
    }
    static void SetInt(IBlockOperations* block, const char* id, std::int32_t value)
    {
        dynamic_cast<IInt*>(SignatureOf(block).GetParameter(id)->GetDatatype())->SetValue(value);
    }

    // Two adders, a display block, a patch pin and a custom object, linked, with
    // property sets and changed values.
    void BuildSample()
    {
        IBlockOperations* first = AddBlock(patch.get(), "adder", "first");
        IBlockOperations* second = AddBlock(patch.get(), "adder", "second");
        IBlockOperations* display = AddBlock(patch.get(), "display", "screen");
        SetInt(first, "gain", 7);
        SetInt(second, "fixed", -3);
        dynamic_cast<IBool*>(SignatureOf(second).GetActiveStatusParameter()->GetDatatype())->SetValue(false);
        SetInt(second, "kernel::log_level", 4);
        PropertiesOf(first).SetPropertyValueFromText("gui-mdi", "Private.Position", "10;20");
        patch->SetPropertyValueFromText("gui-mdi", "Zoom", "1.5");
        IPatchPin* pin = patch->AddPatchPin();
        pin->SetName("in");
        patch->AddCustomObject()->SetPropertyValueFromText("gui-mdi", "Text", "a note <&> \"quoted\"");
        auto pinOf = [](IBlockOperations* block, const char* kind, const char* id) -> IPin* {
            IBlockSignatureOperations& signature = SignatureOf(block);
            if (std::string(kind) == "out")
                return signature.GetOutputs()->GetItem(id)->GetPin();
            if (std::string(kind) == "in")
                return signature.GetInputs()->GetItem(id)->GetPin();
            return signature.GetParameter(id)->GetPin();
        };
        ILink* link = patch->Link(pinOf(first, "out", "out"), pinOf(second, "in", "a"));
        ASSERT_NE(link, nullptr);
        link->SetPropertyValueFromText("gui-mdi", "Private.SrcPinDelta", "1;2");
        ASSERT_NE(patch->Link(pinOf(first, "out", "out"), pinOf(second, "param", "gain")), nullptr);
        ASSERT_NE(patch->Link(pinOf(second, "out", "real"), pinOf(display, "in", "b")), nullptr);
        ASSERT_NE(patch->Link(pin, pinOf(first, "in", "a")), nullptr);
    }
};

TEST_F(PatchDocumentTest, AnEmptyPatchWritesEveryListElement)
{
    EXPECT_EQ(SaveText(patch.get()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
              "<MainPatch version=\"6\">\n\n"
              "  <Patch>\n"
              "    <Properties/>\n"
              "    <Blocks/>\n"
              "    <PatchPins/>\n"
              "    <CustomObjects/>\n"
              "    <Links/>\n"
              "  </Patch>\n\n"
              "</MainPatch>\n");
}

TEST_F(PatchDocumentTest, ASavedPatchLoadsEqualAndSavesTheSameDocument)
{
    BuildSample();
    const std::string first = SaveText(patch.get());
    if (std::getenv("QEVX_PRINT_SAMPLE"))
        std::printf("%s\n%s\n", first.c_str(), Describe(patch.get()).c_str());
    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatchFromText(loaded.get(), first.c_str(), nullptr);
    EXPECT_EQ(Describe(loaded.get()), Describe(patch.get()));
    const std::string second = SaveText(loaded.get());
    // Ids are the instance ids of the objects, new in every patch.
    EXPECT_NE(second, first);
    EXPECT_EQ(WithoutInstanceIDs(second), WithoutInstanceIDs(first));
    EXPECT_TRUE(Messages(2).empty());
}

}  // namespace patch_document_test
}  // namespace Qev::qevx::testing

namespace Qev::qevx::testing {
namespace patch_document_test {

TEST_F(PatchDocumentTest, FixtureDocumentsOfEveryVersionLoad)
{
    struct Case {
        const char* file;
        std::size_t warnings;  // links that cannot be made, blocks held by placeholders
        const char* patch;
    };
    // v1: a parameter's own text is its value, "yes" keeps a flag, a Value child
    //     gives no text, "active" is not read, a link to a standard parameter
    //     is left out; v2: patch pins, custom objects, no required interfaces;
    //     v3: required interfaces, a legacy end without its pin block;
    //     v4/v5: "active" and "log_info" read from version 5 on; v6: groups in
    //     any order, "required" for both flags, "2.9" truncated, "abc" zoom 0,
    //     window attributes of a display block, sync pins; a placeholder for a
    //     missing catalog; a nested patch that reuses an outer id.
    const Case cases[] = {
        {"v1_patch.qevx", 1,
         "block first tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  parameter gain = 42 [d-e]\n"
         "  parameter boxed = 0 [dre]\n"
         "  input a [---]\n"
         "  output out\n"
         "block second tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  parameter gain = 1 [dre]\n"
         "  input a [---]\n"
         "link first.out -> second.a\n"
         "link first.out -> second.gain\n"},
        {"v2_patch.qevx", 0,
         "block first tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  parameter gain = 8 [dre]\n"
         "  input a [ix-]\n"
         "patch pin feed\n"
         "custom object\n"
         "link @feed -> first.a\n"},
        {"v3_patch.qevx", 1,
         "block first tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  input picture [-x-] base:rgb\n"
         "  output out\n"},
        {"v4_patch.qevx", 0,
         "block quiet tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  parameter gain = 5 [dre]\n"},
        {"v5_patch.qevx", 0,
         "block quiet tests:adder kernel::active_status=0 kernel::run_level=1 kernel::log_level=3\n"
         "  parameter gain = 5 [dre]\n"},
        {"v6_patch.qevx", 0,
         "  property gui-mdi/Zoom = 2\n"
         "block source tests:adder kernel::active_status=1 kernel::run_level=3 kernel::log_level=5\n"
         "  property gui-mdi/Private.Position = 10;20\n"
         "  parameter gain = 12 [dre]\n"
         "  input a [ix-]\n"
         "  output out\n"
         "block target tests:adder kernel::active_status=0 kernel::run_level=2 kernel::log_level=1\n"
         "  parameter gain = -4 [-re]\n"
         "  input a [ix-]\n"
         "block screen tests:display kernel::active_status=1 kernel::run_level=1 kernel::log_level=2 kernel::window_title=View kernel::window_zoom=0 kernel::window_rect_x=-5 kernel::window_refresh_rate_min_interval=250000\n"
         "patch pin feed\n"
         "custom object\n"
         "  property gui-mdi/Text = note\n"
         "link source.out -> target.a\n"
         "  property gui-mdi/Private.SrcPinDelta = 3;4\n"
         "link source.out -> target.gain\n"
         "link target.kernel::sync_out -> screen.kernel::sync_in\n"
         "link @feed -> source.a\n"},
        {"v6_placeholder.qevx", 1,
         "block camera kernel:block_placeholder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  property kernel/original-catalog-id = vendor\n"
         "  property kernel/original-class-id = camera\n"
         "  property gui-mdi/Private.Position = 1;2\n"
         "  parameter exposure = 33 [dre]\n"
         "  output frames\n"
         "block sum tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  input a [ix-]\n"
         "link camera.frames -> sum.a\n"},
        {"v6_subpatch.qevx", 0,
         "block outer tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "  output out\n"
         "block group kernel:subpatch kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "    block inner tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "      input a [---]\n"
         "      output out\n"
         "    block inner2 tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
         "      input a [---]\n"
         "    link inner.out -> inner2.a\n"},
    };
    for (const Case& c : cases) {
        services.inner.events.messages.clear();
        EXPECT_EQ(LoadDescribed(ReadFile(FixturePath(c.file))), c.patch) << c.file;
        EXPECT_EQ(Messages(2).size(), c.warnings) << c.file;
    }
}

TEST_F(PatchDocumentTest, Versions3To5ReadTheListsOfSubpatchPinBlocks)
{
    const std::string v3 = ReadFile(FixturePath("v3_subpatch_pins.qevx"));
    counted<CObjectCollectionImpl<IObject>> created(new CObjectCollectionImpl<IObject>());
    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatchFromText(loaded.get(), v3.c_str(), created.get());
    // Only the first list of a kind counts; catalog and class ids of a pin
    // element are not used; the pin blocks are labelled with their pin ids.
    EXPECT_EQ(Describe(loaded.get()),
              "block work tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "  parameter gain = 2 [dre]\n"
              "  input a [---]\n"
              "  output out\n"
              "block in kernel:subpatch_input_pin kernel::active_status=1 kernel::run_level=1 kernel::log_level=2 "
              "pin in/In/The input\n"
              "  property gui-mdi/Private.Position = 5;5\n"
              "  output output\n"
              "block out kernel:subpatch_output_pin kernel::active_status=1 kernel::run_level=1 kernel::log_level=2 "
              "pin out/Out/\n"
              "  input input [---]\n"
              "block level kernel:subpatch_parameter_pin kernel::active_status=1 kernel::run_level=1 "
              "kernel::log_level=2 pin level/Level/d\n"
              "  output output\n"
              "link in.output -> work.a\n"
              "  property gui-mdi/Private.SrcPinDelta = 0;0\n"  // the source came through a legacy attribute
              "  property gui-mdi/Private.DstPinDelta = 0;0\n"
              "link work.out -> out.input\n"
              "  property gui-mdi/Private.SrcPinDelta = 1;1\n"  // only the target did
              "link level.output -> work.gain\n");
    EXPECT_EQ(KindsOf(created.get()), "block block block block link link link");
    EXPECT_TRUE(Messages(2).empty());

    // Version 6 ignores the lists, and the links through them go.
    std::string v6 = v3;
    v6.replace(v6.find("version=\"3\""), 11, "version=\"6\"");
    EXPECT_EQ(LoadDescribed(v6),
              "block work tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "  parameter gain = 2 [dre]\n"
              "  input a [---]\n"
              "  output out\n");
    EXPECT_EQ(Messages(2).size(), 3u);
}

TEST_F(PatchDocumentTest, OlderDocumentsAreSavedAsVersion6)
{
    for (const char* name : {"v1_patch.qevx", "v2_patch.qevx", "v3_patch.qevx", "v4_patch.qevx", "v5_patch.qevx"}) {
        counted<CPatchImpl> loaded = NewPatch();
        storage->LoadPatchFromText(loaded.get(), ReadFile(FixturePath(name)).c_str(), nullptr);
        const std::string saved = SaveText(loaded.get());
        EXPECT_NE(saved.find("<MainPatch version=\"6\">"), std::string::npos) << name;
        EXPECT_EQ(LoadDescribed(saved), Describe(loaded.get())) << name;
    }
}

TEST_F(PatchDocumentTest, PlaceholdersSaveBackUnderTheMissingClass)
{
    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatchFromText(loaded.get(), ReadFile(FixturePath("v6_placeholder.qevx")).c_str(), nullptr);
    // The user is told which block stands as a placeholder, and why.
    const std::vector<std::string> warnings = Messages(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("a placeholder keeps its place"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("catalog=vendor; class-id=camera"), std::string::npos) << warnings[0];
    const std::string saved = SaveText(loaded.get());
    EXPECT_NE(saved.find("catalog=\"vendor\" class-id=\"camera\""), std::string::npos);
    EXPECT_EQ(saved.find("block_placeholder"), std::string::npos);
    // Loading the saved document again gives the same placeholder and the same document.
    counted<CPatchImpl> again = NewPatch();
    storage->LoadPatchFromText(again.get(), saved.c_str(), nullptr);
    EXPECT_EQ(Describe(again.get()), Describe(loaded.get()));
    EXPECT_EQ(WithoutInstanceIDs(SaveText(again.get())), WithoutInstanceIDs(saved));
}

// A block of a missing catalog whose stored pin names a datatype class of that
// catalog cannot be held by a placeholder: the read ends, and what it says is
// what happened (no placeholder is promised) and what to load for the patch to open.
TEST_F(PatchDocumentTest, APlaceholderThatCannotHoldAStoredPinsClassEndsTheLoadSayingWhatToLoad)
{
    AddBlock(patch.get(), "adder", "kept");
    const std::string before = Describe(patch.get());
    std::string text = ReadFile(FixturePath("v6_placeholder.qevx"));
    const std::string frames = "catalog=\"kernel\" class-id=\"int\" id=\"frames\"";
    ASSERT_NE(text.find(frames), std::string::npos);
    text.replace(text.find(frames), frames.size(), "catalog=\"vendor\" class-id=\"raw-frame\" id=\"frames\"");
    const std::string thrown = ThrownText([&] { storage->LoadPatchFromText(patch.get(), text.c_str(), nullptr); });
    for (const char* said : {"The block \"camera\" cannot be made while loading patch, and no placeholder can keep its "
                             "place: its stored output \"frames\" names the datatype class (vendor, raw-frame)",
                             "(a catalog of simulated components loads them with QEV_VENDOR_SIMULATED=1)",
                             "catalog=vendor; class-id=camera", "\"camera\""})
        EXPECT_NE(thrown.find(said), std::string::npos) << said << "\n" << thrown;
    for (const std::string& warning : Messages(2))
        EXPECT_EQ(warning.find("a placeholder keeps its place"), std::string::npos) << warning;
    EXPECT_EQ(Describe(patch.get()), before);
}

TEST_F(PatchDocumentTest, WithoutPlaceholdersAMissingClassFailsTheLoad)
{
    services.SetKernelProperty("use_placeholder", "0");
    AddBlock(patch.get(), "adder", "kept");
    const std::string before = Describe(patch.get());
    EXPECT_EQ(ThrownText([&] {
                  storage->LoadPatchFromText(patch.get(), ReadFile(FixturePath("v6_placeholder.qevx")).c_str(),
                                             nullptr);
              }),
              "The item specified was not found in the collection.\nClass identifier (ClassID) of the searched item "
              "was \"camera\".\n");
    EXPECT_EQ(Describe(patch.get()), before);
}

// A block with one int parameter "gain" whose Block element carries the attributes.
std::string DocumentWithBlock(const std::string& attributes, const std::string& value = "1")
{
    return "<MainPatch version=\"6\"><Patch><Blocks>"
           "<Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"a\"><Parameters/></Block>"
           "<Block id=\"2\" catalog=\"tests\" class-id=\"display\" label=\"b\" " +
           attributes +
           "><Parameters><Parameter catalog=\"kernel\" class-id=\"int\" id=\"gain\"><Value>" + value +
           "</Value></Parameter></Parameters></Block></Blocks></Patch></MainPatch>";
}

TEST_F(PatchDocumentTest, MalformedDocumentsFailAndLeaveThePatchAsItWas)
{
    struct Case {
        std::string document;
        const char* error;
    };
    const std::string v6 = ReadFile(FixturePath("v6_patch.qevx"));
    const Case cases[] = {
        {v6.substr(0, v6.size() / 2), "ILogicException"},                    // truncated: not well formed
        {"", "ILogicException"},                                             //
        {"<Other version=\"6\"><Patch/></Other>", "Unknown patch version."},  // not a patch
        {"<MainPatch><Patch/></MainPatch>", "Unknown patch version."},        // no version
        {"<MainPatch version=\"7\"><Patch/></MainPatch>", "Unknown patch version."},
        {"<MainPatch version=\" 6\"><Patch/></MainPatch>", "Unknown patch version."},
        {"<MainPatch version=\"2\"><Patch/></MainPatch>", "Unknown patch version."},  // no Patch of version 2
        {"<Patch version=\"4\"/>", "Unknown patch version."},                         // no MainPatch
        {DocumentWithBlock("active=\"yes\""), "Invalid value \"yes\" for the standard parameter kernel::active_status.\n"},
        {DocumentWithBlock("run_level=\"abc\""), "Invalid value \"abc\" for the standard parameter kernel::run_level.\n"},
        {DocumentWithBlock("window_refresh_rate_min_interval=\"1.5\""),
         "Invalid value \"1.5\" for the standard parameter kernel::window_refresh_rate_min_interval.\n"},
        {"<MainPatch version=\"6\"><Patch><Blocks><Block catalog=\"tests\" class-id=\"adder\"><Parameters>"
         "<Parameter catalog=\"kernel\" class-id=\"int\" id=\"kernel::run_level\"/></Parameters></Block>"
         "</Blocks></Patch></MainPatch>",
         "Reserved id"},
    };
    AddBlock(patch.get(), "adder", "kept");
    patch->AddPatchPin()->SetName("pin");
    patch->SetPropertyValueFromText("gui-mdi", "Zoom", "3");
    const std::string before = Describe(patch.get());
    for (const Case& c : cases) {
        EXPECT_EQ(ThrownText([&] { storage->LoadPatchFromText(patch.get(), c.document.c_str(), nullptr); }), c.error)
            << c.document;
        EXPECT_EQ(Describe(patch.get()), before) << c.document;
    }
}

TEST_F(PatchDocumentTest, RefusedValuesAndImpossibleLinksAreReported)
{
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks>"
        "<Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"first\"><Parameters>"
        "<Parameter catalog=\"kernel\" class-id=\"int\" id=\"gain\"><Value>many</Value></Parameter>"
        "</Parameters><Outputs><Output catalog=\"kernel\" class-id=\"int\" id=\"out\"/></Outputs></Block>"
        "</Blocks><Links>"
        "<Link><Pin type=\"source\" block=\"1\" id=\"missing\"/><Pin type=\"target\" block=\"1\" id=\"a\"/></Link>"
        "<Link><Pin type=\"source\" block=\"1\" id=\"out\"/></Link>"
        "</Links></Patch></MainPatch>";
    EXPECT_EQ(LoadDescribed(document),
              "block first tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "  parameter gain = 0 [dre]\n"
              "  output out\n");
    EXPECT_EQ(Messages(2),
              (std::vector<std::string>{
                  "The stored value of parameter \"gain\" of block \"first\" was refused and is not kept: \"many\"; "
                  "\"0\" is used instead.\n",
                  "A stored link cannot be established and is not kept: source 1:missing -> target 1:a: the block "
                  "\"first\" has no output \"missing\" (its outputs: \"out\"); the block \"first\" has no input \"a\" "
                  "(its inputs: none).\n",
                  "A stored link cannot be established and is not kept: source 1:out: the link names no target.\n"}));
}

// A stored value outside the stored domain (a patch file written elsewhere, or
// edited) is refused as a set would refuse it, with a warning: the parameter
// keeps its default. A stored parameter of another class than the class
// declares is the block's to read.
TEST_F(PatchDocumentTest, StoredValuesOutsideTheirDomainsAreRefused)
{
    struct Case {
        const char* type;
        const char* value;
        const char* domain;  // kernel int-domain or double-domain text
        const char* kept;
        bool warned;
    };
    const Case cases[] = {
        {"int", "7", "1;1;0;0", "7", false},
        {"int", "0", "1;1;0;0", "0", true},  // at least 1: the default 0 kept
        {"int", "2147483647", "1;1;65536;1", "0", true},
        {"int", "5", "0;1;5;2", "0", true},  // the exclusive bound itself
        {"int", "3", "0;1;5;2", "3", false},
        {"double", "nan", "0.5;1;2;1", "nan", false},  // not of the class's own "gain"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value + " in " + c.domain);
        services.inner.events.messages.clear();
        const std::string document =
            std::string("<MainPatch version=\"6\"><Patch><Blocks>"
                        "<Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"first\"><Parameters>"
                        "<Parameter catalog=\"kernel\" class-id=\"") +
            c.type + "\" id=\"gain\"><Value>" + c.value + "</Value><Domain catalog=\"kernel\" class-id=\"" + c.type +
            "-domain\">" + c.domain + "</Domain></Parameter></Parameters></Block></Blocks></Patch></MainPatch>";
        const std::string described = LoadDescribed(document);
        EXPECT_NE(described.find(std::string("parameter gain = ") + c.kept + " "), std::string::npos) << described;
        const std::vector<std::string> warned = Messages(2);
        EXPECT_EQ(warned.size(), c.warned ? 1u : 0u);
        if (c.warned && !warned.empty()) {
            EXPECT_EQ(warned[0], std::string("The stored value of parameter \"gain\" of block \"first\" lies outside "
                                             "its domain and is not kept: \"") +
                                     c.value + "\"; \"" + c.kept + "\" is used instead.\n");
        }
    }
}

TEST_F(PatchDocumentTest, ABlockThatRefusesItsSignatureIsReportedFromVersion3On)
{
    struct Case {
        const char* version;
        bool warned;
    };
    const Case cases[] = {{"2", false}, {"3", true}, {"6", true}};
    for (const Case& c : cases) {
        services.inner.events.messages.clear();
        const std::string block = "<Block id=\"4\" catalog=\"tests\" class-id=\"refusing\" label=\"r\"/>";
        const std::string document =
            std::string(c.version) == "2"
                ? "<Patch version=\"2\"><Blocks>" + block + "</Blocks></Patch>"
                : "<MainPatch version=\"" + std::string(c.version) + "\"><Patch><Blocks>" + block +
                      "</Blocks></Patch></MainPatch>";
        EXPECT_EQ(ThrownText([&] { LoadDescribed(document); }), "The signature is refused.") << c.version;
        const std::vector<std::string> expected = {
            c.version == std::string("3")
                ? "Error initializing block while loading patch. The block was described as:\n"
                  "catalog=tests; class-id=refusing; id=4; label=r.\nThe following error occurred: The signature is "
                  "refused..\n"
                : "Error initializing block while loading patch. The block was described as:\n"
                  "active=; catalog=tests; class-id=refusing; id=4; label=r; log_info=; run_level=; sync-in_mode=; "
                  "window_docked=; window_fit_mode=; window_full_screen=; window_full_screen_monitor_index=; "
                  "window_horizontal_scroll_pos=; window_keep_aspect_ratio=; window_rect_height=; window_rect_width=; "
                  "window_rect_x=; window_rect_y=; window_refresh_rate_max_frequency=; "
                  "window_refresh_rate_min_interval=; window_refresh_rate_mode=; window_title=; "
                  "window_title_bar_visible=; window_vertical_scroll_pos=; window_zoom=.\nThe following error "
                  "occurred: The signature is refused..\n"};
        EXPECT_EQ(Messages(2), c.warned ? expected : std::vector<std::string>{}) << c.version;
    }
}

TEST_F(PatchDocumentTest, WindowAttributesBelongToDisplayBlocks)
{
    AddBlock(patch.get(), "adder", "plain");
    AddBlock(patch.get(), "display", "screen");
    const std::string saved = SaveText(patch.get());
    const std::size_t plain = saved.find("label=\"plain\"");
    const std::size_t screen = saved.find("label=\"screen\"");
    ASSERT_NE(plain, std::string::npos);
    ASSERT_NE(screen, std::string::npos);
    auto lineAt = [&](std::size_t at) {
        const std::size_t begin = saved.rfind('\n', at) + 1;
        return saved.substr(begin, saved.find('\n', at) - begin);
    };
    auto count = [](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = line.find(" window_"); at != std::string::npos; at = line.find(" window_", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(lineAt(plain)), 0u);
    EXPECT_EQ(count(lineAt(screen)), 17u);

    // Read on the same condition: a plain block ignores them, even unreadable ones.
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"x\" "
        "window_refresh_rate_min_interval=\"soon\"/></Blocks></Patch></MainPatch>";
    EXPECT_EQ(LoadDescribed(document),
              "block x tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n");
}

// The standard parameters and sync pins of a block that were made, by id.
std::string MadeStandardPins(IBlock* block)
{
    const CBlockSignatureImpl* signature = ExactBlockSignature(BlockOperations(block).GetSignature());
    if (!signature)
        return "not the kernel's signature";
    std::string ids;
    const CBlockSignatureImpl::KernelParameters& standard = *signature->GetKernelParameters();
    for (std::int32_t i = 0; i < standard.GetCount(); ++i)
        if (const IParameterPinSignature* parameter = standard.MadeAt(i))
            ids += std::string(parameter->GetID()) + " ";
    if (signature->MadeSyncInSignature())
        ids += "kernel::sync_in ";
    if (signature->MadeSyncOutSignature())
        ids += "kernel::sync_out ";
    return ids;
}

// A block's stored standard values are held by its signature: the patch gives
// them to the scheduling info and a save writes them back without making the
// parameters; the first ask through the interfaces makes them with those
// values, and from then on they hold the values.
TEST_F(PatchDocumentTest, StoredStandardValuesAreHeldUntilTheParametersAreAskedFor)
{
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"x\" "
        "active=\"0\" sync-in_mode=\"2\" run_level=\"0\" log_info=\"5\"/></Blocks></Patch></MainPatch>";
    counted<CPatchImpl> loaded = NewPatch();
    loaded->LoadPatchFromText(document.c_str(), nullptr, nullptr, nullptr);
    ASSERT_EQ(loaded->GetBlocks()->GetCount(), 1);
    IBlock* block = loaded->GetBlocks()->GetAt(0);
    EXPECT_EQ(MadeStandardPins(block), "");
    auto& scheduling = *dynamic_cast<CBlockSchedulingInfoImpl*>(BlockOperations(block).GetSchedulingInfo());
    EXPECT_FALSE(scheduling.IsActive());
    EXPECT_EQ(scheduling.GetSyncInMode(), 2);
    EXPECT_EQ(scheduling.GetRunLevel(), 0);
    EXPECT_EQ(dynamic_cast<FakeBlock&>(*block).GetLogLevel(), 5);

    const std::string held = SaveText(loaded.get());
    EXPECT_NE(held.find("<Block active=\"0\" catalog=\"tests\" class-id=\"adder\" id=\"" +
                        std::to_string(block->GetInstanceID()) +
                        "\" label=\"x\" log_info=\"5\" run_level=\"0\" sync-in_mode=\"2\">"),
              std::string::npos)
        << held;
    EXPECT_EQ(MadeStandardPins(block), "");

    IBlockSignatureOperations& signature = SignatureOf(block);
    EXPECT_FALSE(dynamic_cast<IBool*>(signature.GetActiveStatusParameter()->GetDatatype())->GetValue());
    EXPECT_EQ(MadeStandardPins(block), "kernel::active_status ");
    EXPECT_EQ(Describe(loaded.get()),
              "block x tests:adder kernel::active_status=0 kernel::run_level=0 kernel::log_level=5\n");
    EXPECT_EQ(Qev::testing::ValueText(signature.GetParameter("kernel::sync_in_mode")->GetDatatype()), "2");
    EXPECT_EQ(SaveText(loaded.get()), held);

    SetInt(&BlockOperations(block), "kernel::log_level", 4);
    EXPECT_EQ(dynamic_cast<FakeBlock&>(*block).GetLogLevel(), 4);
    EXPECT_NE(SaveText(loaded.get()).find("log_info=\"4\""), std::string::npos);
}

// A link to the active trigger pin of a block whose standard parameters were
// never asked for is made, saved and read back; reading it makes only that pin.
TEST_F(PatchDocumentTest, ALinkToTheActiveTriggerOfAFreshBlockIsSavedAndReadBack)
{
    IBlockOperations* source = AddBlock(patch.get(), "adder", "source");
    IBlockOperations* target = AddBlock(patch.get(), "adder", "target");
    ASSERT_EQ(MadeStandardPins(target), "");
    IPin* trigger = SignatureOf(target).GetActiveTriggerParameter()->GetPin();
    ASSERT_NE(patch->Link(SignatureOf(source).GetOutputs()->GetItem("out")->GetPin(), trigger), nullptr);
    EXPECT_EQ(MadeStandardPins(target), "kernel::active_trigger ");
    const std::string saved = SaveText(patch.get());

    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatchFromText(loaded.get(), saved.c_str(), nullptr);
    ASSERT_EQ(loaded->GetLinks()->GetCount(), 1);
    ILink* link = loaded->GetLinks()->GetAt(0);
    EXPECT_STREQ(dynamic_cast<IBlockPin*>(link->GetTargetPin())->GetPinSignature()->GetID(), "kernel::active_trigger");
    IBlock* loadedTarget = dynamic_cast<IBlockPin*>(link->GetTargetPin())->GetBlock();
    EXPECT_EQ(MadeStandardPins(loadedTarget), "kernel::active_trigger ");
    EXPECT_EQ(WithoutInstanceIDs(SaveText(loaded.get())), WithoutInstanceIDs(saved));
}

TEST_F(PatchDocumentTest, ASelectionWritesItsBlocksAndTheirSelectedLinks)
{
    BuildSample();
    counted<CObjectCollectionImpl<IObject>> selection(new CObjectCollectionImpl<IObject>());
    selection->Add(patch->GetBlock("first"));
    selection->Add(patch->GetBlock("second"));
    const std::string saved = SaveText(patch.get(), selection.get());
    EXPECT_EQ(LoadDescribed(saved),
              "  property gui-mdi/Zoom = 1.5\n"
              "block first tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "  property gui-mdi/Private.Position = 10;20\n"
              "  parameter gain = 7 [dre]\n"
              "  parameter fixed = 0 [d-e]\n"
              "  input a [ix-]\n  input b [---]\n  input any [---]\n  input follow [---]\n"
              "  output out\n  output real\n  output same\n"
              "block second tests:adder kernel::active_status=0 kernel::run_level=1 kernel::log_level=4\n"
              "  parameter gain = 0 [dre]\n"
              "  parameter fixed = -3 [d-e]\n"
              "  input a [ix-]\n  input b [---]\n  input any [---]\n  input follow [---]\n"
              "  output out\n  output real\n  output same\n");

    counted<CObjectCollectionImpl<IObject>> none(new CObjectCollectionImpl<IObject>());
    // The patch's own property sets and empty lists.
    EXPECT_EQ(LoadDescribed(SaveText(patch.get(), none.get())), "  property gui-mdi/Zoom = 1.5\n");
}

// The elements of the objects that a document holds, in document order:
// "Block Block PatchPin CustomObject Link".
std::string ElementsOf(const std::string& document)
{
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const char* element : {"<Block ", "<PatchPin ", "<CustomObject>", "<Link>"})
        for (std::size_t at = document.find(element); at != std::string::npos; at = document.find(element, at + 1))
            found.emplace_back(at, std::string(element + 1, std::strlen(element) - 2));
    std::sort(found.begin(), found.end());
    std::string names;
    for (const auto& [at, name] : found)
        names += (names.empty() ? "" : " ") + name;
    return names;
}

TEST_F(PatchDocumentTest, SelectionsOfEveryKindOfObjectCopyAndPasteWhole)
{
    BuildSample();
    IPatchPin* pinIn = patch->GetPatchPins()->GetAt(0);
    IPatchPin* pinOut = patch->AddPatchPin();
    pinOut->SetName("out");
    IBlock* first = patch->GetBlock("first");
    IBlock* second = patch->GetBlock("second");
    IBlock* screen = patch->GetBlock("screen");
    ASSERT_NE(patch->Link(SignatureOf(second).GetOutputs()->GetItem("out")->GetPin(), pinOut), nullptr);
    ILinkCollection* links = patch->GetLinks();
    // first.out -> second.a, first.out -> second.gain, second.real -> screen.b,
    // in -> first.a, second.out -> out
    ILink* toSecond = links->GetAt(0);
    ILink* toGain = links->GetAt(1);
    ILink* toScreen = links->GetAt(2);
    ILink* fromPinIn = links->GetAt(3);
    ILink* toPinOut = links->GetAt(4);
    ICustomObject* note = patch->GetCustomObjects()->GetAt(0);

    struct Case {
        const char* name;
        std::vector<IObject*> selection;
        const char* elements;  // of the text
        const char* created;   // when the text is loaded into another patch
        bool whole;            // every link end is in the text
    };
    const Case cases[] = {
        {"blocks only", {first, second}, "Block Block", "block block", true},
        {"blocks with their links", {first, second, toSecond, toGain}, "Block Block Link Link",
         "block block link link", true},
        {"the link of two selected blocks, not selected", {second, screen}, "Block Block", "block block", true},
        {"a patch pin and its link into a selected block", {pinIn, fromPinIn, first}, "Block PatchPin Link",
         "block pin link", true},
        // The link's block is not in the other patch: the link is dropped there.
        {"a patch pin and its link from a block not selected", {toPinOut, pinOut}, "PatchPin Link", "pin", false},
        {"a custom object", {note}, "CustomObject", "custom", true},
        {"a link whose target block is not selected", {first, toSecond}, "Block", "block", true},
        {"a link alone", {toScreen}, "", "", true},
        {"the whole level", {first, second, screen, pinIn, pinOut, note, toSecond, toGain, toScreen, fromPinIn,
                             toPinOut},
         "Block Block Block PatchPin PatchPin CustomObject Link Link Link Link Link",
         "block block block pin pin custom link link link link link", true},
    };
    for (const Case& c : cases) {
        counted<CObjectCollectionImpl<IObject>> selection(new CObjectCollectionImpl<IObject>());
        for (IObject* object : c.selection)
            selection->Add(object);
        const std::string text = SaveText(patch.get(), selection.get());
        EXPECT_EQ(ElementsOf(text), c.elements) << c.name;

        services.inner.events.messages.clear();
        counted<CPatchImpl> other = NewPatch();
        counted<CObjectCollectionImpl<IObject>> created(new CObjectCollectionImpl<IObject>());
        storage->LoadPatchFromText(other.get(), text.c_str(), created.get());
        EXPECT_EQ(KindsOf(created.get()), c.created) << c.name;
        EXPECT_EQ(Messages(2).size(), c.whole ? 0u : 1u) << c.name;
        if (c.whole) {
            EXPECT_EQ(WithoutInstanceIDs(SaveText(other.get(), created.get())), WithoutInstanceIDs(text)) << c.name;
        }
    }

    // Pasted into its own patch, the link reaches the block there by its id.
    counted<CObjectCollectionImpl<IObject>> selection(new CObjectCollectionImpl<IObject>());
    selection->Add(pinOut);
    selection->Add(toPinOut);
    const std::string text = SaveText(patch.get(), selection.get());
    counted<CObjectCollectionImpl<IObject>> created(new CObjectCollectionImpl<IObject>());
    storage->LoadPatchFromText(patch.get(), text.c_str(), created.get());
    ASSERT_EQ(KindsOf(created.get()), "pin link");
    EXPECT_EQ(dynamic_cast<IBlockPin*>(dynamic_cast<ILink*>(created->GetAt(1))->GetSourcePin())->GetBlock(), second);
    EXPECT_EQ(WithoutInstanceIDs(SaveText(patch.get(), created.get())), WithoutInstanceIDs(text));
}

TEST_F(PatchDocumentTest, ASelectionThatHoldsNoIDOfThePatchGivesTheEmptyDocument)
{
    BuildSample();
    counted<CPatchImpl> other = NewPatch();
    AddBlock(other.get(), "adder", "elsewhere");
    const std::string empty = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                              "<MainPatch version=\"6\">\n\n"
                              "  <Patch>\n"
                              "    <Properties>\n"
                              "      <PropertySet name=\"gui-mdi\">\n"
                              "        <Property name=\"Zoom\">1.5</Property>\n"
                              "      </PropertySet>\n"
                              "    </Properties>\n"
                              "    <Blocks/>\n"
                              "    <PatchPins/>\n"
                              "    <CustomObjects/>\n"
                              "    <Links/>\n"
                              "  </Patch>\n\n"
                              "</MainPatch>\n";
    counted<CObjectCollectionImpl<IObject>> none(new CObjectCollectionImpl<IObject>());
    EXPECT_EQ(SaveText(patch.get(), none.get()), empty);
    none->Add(other->GetBlock("elsewhere"));  // an object of another patch
    EXPECT_EQ(SaveText(patch.get(), none.get()), empty);
}

TEST_F(PatchDocumentTest, AFailedPasteLeavesTheCollectionOfCreatedObjectsAsItWas)
{
    BuildSample();
    counted<CObjectCollectionImpl<IObject>> created(new CObjectCollectionImpl<IObject>());
    created->Add(patch->GetBlock("screen"));  // what the caller held before
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks>"
        "<Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"made\"/>"
        "<Block id=\"2\" catalog=\"tests\" class-id=\"refusing\" label=\"refused\"/>"
        "</Blocks></Patch></MainPatch>";
    const std::string before = Describe(patch.get());
    EXPECT_EQ(ThrownText([&] { storage->LoadPatchFromText(patch.get(), document.c_str(), created.get()); }),
              "The signature is refused.");
    ASSERT_EQ(created->GetCount(), 1);
    EXPECT_EQ(created->GetAt(0), static_cast<IObject*>(patch->GetBlock("screen")));
    EXPECT_EQ(Describe(patch.get()), before);
}

TEST_F(PatchDocumentTest, PastedTextLinksToBlocksOfThePatchByInstanceID)
{
    IBlockOperations* existing = AddBlock(patch.get(), "adder", "existing");
    const std::string id = std::to_string(existing->GetInstanceID());
    const std::string document =
        "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"900\" catalog=\"tests\" class-id=\"adder\" "
        "label=\"pasted\"><Inputs><Input catalog=\"kernel\" class-id=\"int\" id=\"a\"/></Inputs></Block></Blocks>"
        "<Links><Link><Pin type=\"source\" block=\"" + id + "\" id=\"out\"/><Pin type=\"target\" block=\"900\" "
        "id=\"a\"/></Link></Links></Patch></MainPatch>";
    counted<CObjectCollectionImpl<IObject>> created(new CObjectCollectionImpl<IObject>());
    storage->LoadPatchFromText(patch.get(), document.c_str(), created.get());
    ASSERT_EQ(KindsOf(created.get()), "block link");
    EXPECT_EQ(std::string(patch->GetBlockLabel(dynamic_cast<IBlock*>(created->GetAt(0)))), "pasted");
    ASSERT_EQ(patch->GetLinks()->GetCount(), 1);
    EXPECT_EQ(patch->GetBlocks()->GetCount(), 2);
}

TEST_F(PatchDocumentTest, NestedPatchesAreWrittenWhole)
{
    counted<CPatchImpl> loaded = NewPatch();
    storage->LoadPatchFromText(loaded.get(), ReadFile(FixturePath("v6_subpatch.qevx")).c_str(), nullptr);
    counted<CObjectCollectionImpl<IObject>> selection(new CObjectCollectionImpl<IObject>());
    selection->Add(loaded->GetBlock("group"));
    const std::string saved = SaveText(loaded.get(), selection.get());
    EXPECT_EQ(LoadDescribed(saved),
              "block group kernel:subpatch kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "    block inner tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "      input a [---]\n"
              "      output out\n"
              "    block inner2 tests:adder kernel::active_status=1 kernel::run_level=1 kernel::log_level=2\n"
              "      input a [---]\n"
              "    link inner.out -> inner2.a\n");
}

// Subpatches nested the given number of times around one adder.
std::string NestedDocument(int levels)
{
    std::string document = "<MainPatch version=\"6\"><Patch><Blocks>";
    for (int level = 0; level < levels; ++level)
        document += "<Block id=\"1\" catalog=\"kernel\" class-id=\"subpatch\" label=\"level" + std::to_string(level + 1) +
                    "\"><Patch><Blocks>";
    document += "<Block id=\"1\" catalog=\"tests\" class-id=\"adder\" label=\"core\"/>";
    for (int level = 0; level < levels; ++level)
        document += "</Blocks></Patch></Block>";
    return document + "</Blocks></Patch></MainPatch>";
}

TEST_F(PatchDocumentTest, SubpatchesNestAsDeepAsTheBoundAndADeeperDocumentIsRefused)
{
    counted<CPatchImpl> deepest = NewPatch();
    storage->LoadPatchFromText(deepest.get(), NestedDocument(kMaxSubpatchNesting).c_str(), nullptr);
    const std::string saved = SaveText(deepest.get());
    EXPECT_NE(saved.find("label=\"core\""), std::string::npos);

    const std::string refused = "The subpatch \"level257\" nests deeper than 256 subpatch levels, more than a "
                                "patch file may hold.\n";
    for (const int levels : {kMaxSubpatchNesting + 1, 30000}) {
        counted<CPatchImpl> target = NewPatch();
        EXPECT_EQ(ThrownText([&] { storage->LoadPatchFromText(target.get(), NestedDocument(levels).c_str(), nullptr); }),
                  refused)
            << levels;
        EXPECT_EQ(Describe(target.get()), "") << levels;
    }

    // A patch nested deeper in memory is not written either.
    IBlock* innermost = deepest->GetBlock("level1");
    for (int level = 1; level < kMaxSubpatchNesting; ++level)
        innermost = MustCast<ISubpatchBlockOperations>(innermost)->GetPatch()->GetBlock(
            ("level" + std::to_string(level + 1)).c_str());
    IPatch* inner = MustCast<ISubpatchBlockOperations>(innermost)->GetPatch();
    IBlockOperations* added = AddBlock(inner, "subpatch", "level257");
    counted<CPatchImpl> below = NewPatch();
    MustCast<ISubpatchBlockOperations>(dynamic_cast<IBlock*>(added))->SetPatch(below.get());
    services.inner.events.messages.clear();
    EXPECT_EQ(storage->SavePatchToText(deepest.get(), nullptr), nullptr);
    EXPECT_EQ(Messages(0), std::vector<std::string>{refused});
}

// The stored patches of every version are plain documents: the element
// reader reads them without the XML library, to the library's own tree.
TEST(StoredPatchFiles, AreReadByThePlainReaderAsTheLibraryReadsThem)
{
    EXPECT_GE(tqc::testing::ExpectPatchFilesReadPlainAsTheLibraryReadsThem(QEVX_TEST_DATA_DIR), 9);
}

}  // namespace patch_document_test
}  // namespace Qev::qevx::testing
