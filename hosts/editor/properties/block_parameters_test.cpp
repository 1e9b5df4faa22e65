// The parameter items of real blocks of the kernel and of the base catalogs,
// loaded through the kernel in a kernel folder of the test's own, edited
// through the property control's logic (no display) and followed as the
// kernel notifies.
#include "hosts/editor/properties/block_parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/base/exceptions.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/proptree/prop_tree_rows.h"
#include "hosts/controls/proptree/property_linker.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/properties/testing_block_view.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IGeometric3D.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace qev::editor {
namespace {

using namespace testing;

// ---- Without the kernel ------------------------------------------------------------------

TEST(ParameterKeys, AKeyGivesItsIdBackAndAnotherCategoryThrows)
{
    EXPECT_EQ(ParameterPropertyKey("kernel::active_status"), "Settings.kernel::active_status");
    EXPECT_EQ(ParameterIdFromKey(ParameterPropertyKey("value")), "value");
    EXPECT_THROW(ParameterIdFromKey("Signature.Label"), CTQLogicException);
    EXPECT_THROW(ParameterIdFromKey("Settings"), CTQLogicException);
}

TEST(ParameterKeys, CategoriesOfTheKernelParameters)
{
    const std::pair<const char*, const char*> rows[] = {
        {"kernel::active_status", "Scheduling"}, {"kernel::active_trigger", "Scheduling"},
        {"kernel::run_level", "Scheduling"},     {"kernel::sync_in_mode", "Scheduling"},
        {"kernel::log_level", "Logging"},        {"kernel::window_title", "Display"},
        {"kernel::fit_mode", "Display"},         {"value", "Settings"},
    };
    for (const auto& [id, category] : rows)
        EXPECT_STREQ(CategoryOfParameter(id).GetName().GetString(), category) << id;
    EXPECT_TRUE(IsParameterCategory(&SettingsCategory()));
    EXPECT_FALSE(IsParameterCategory(&SignatureCategory()));
}

std::vector<std::string> PartNames(const char* datatypeID)
{
    std::vector<std::string> names;
    if (const CompositeParts* parts = CompositePartsOf(datatypeID))
        for (const CompositePart& part : parts->parts)
            names.push_back(std::string(part.name) + (std::string(part.name) == part.caption ? "" : "|" + std::string(part.caption)));
    return names;
}

// One set of part names per datatype for building, showing and applying; the
// 3D size is "XSize", "YSize", "ZSize" everywhere.
TEST(CompositeParts, TheNamesAndCaptionsOfEveryGeometricDatatype)
{
    using V = std::vector<std::string>;
    const std::pair<const char*, V> rows[] = {
        {"base_geometric_size_3d_int", {"XSize", "YSize", "ZSize"}},
        {"base_geometric_size_3d_double", {"XSize", "YSize", "ZSize"}},
        {"base_geometric_rectangle_3d_double", {"OriginX", "OriginY", "OriginZ", "SizeX", "SizeY", "SizeZ"}},
        {"base_geometric_ellipse_3d_int", {"XCenter", "YCenter", "ZCenter", "XAxis", "YAxis", "ZAxis"}},
        {"base_geometric_triangle_3d_int", {"XA", "YA", "ZA", "XB", "YB", "ZB", "XC", "YC", "ZC"}},
        {"base_geometric_point_3d_double", {"X", "Y", "Z"}},
        {"point_3d_int", {"X", "Y", "Z"}},
        {"point_2d_double", {"X", "Y"}},
        {"rectangle_2d_int", {"XA", "YA", "XB", "YB"}},
        {"ellipse_2d_double", {"X", "Y", "X Axis", "Y Axis"}},
        {"roi2d_int", {"null", "x", "y", "width", "height"}},
        {"size2d_int", {"width|Width", "height|Height"}},
        {"size2d_double", {"SX|Width", "SY|Height"}},
        {"vector_3d_double", {"dx|DX", "dy|DY", "dz|DZ"}},
        {"image", {}},
        {"polyline_2d_int", {}},
    };
    for (const auto& [id, names] : rows)
        EXPECT_EQ(PartNames(id), names) << id;
    EXPECT_TRUE(CompositePartsOf("size2d_int")->integer);
    EXPECT_FALSE(CompositePartsOf("size2d_double")->integer);
    EXPECT_TRUE(CompositePartsOf("roi2d_double")->region);
}

// ---- On the real kernel ----------------------------------------------------------------

struct KindRow {
    const char* catalogID;
    const char* classID;
    const char* parameterID;
    int kind;  // -1: no item
};

// The item kind of every kernel parameter kind, by datatype and layout.
TEST_F(BlockParametersTest, EachParameterKindOfRealBlocksGetsItsItem)
{
    const KindRow rows[] = {
        {"kernel", "int_generator", "value", CTQProperty::pkInteger},
        {"kernel", "int_generator", "continuous_output", CTQProperty::pkBoolean},
        {"kernel", "int_generator", "kernel::active_status", CTQProperty::pkBoolean},
        {"kernel", "int_generator", "kernel::active_trigger", CTQProperty::pkTrigger},
        {"kernel", "int_generator", "kernel::run_level", CTQProperty::pkEnum},
        {"kernel", "int_generator", "kernel::sync_in_mode", CTQProperty::pkEnum},
        {"kernel", "int_generator", "kernel::log_level", CTQProperty::pkEnum},
        {"kernel", "double_generator", "value", CTQProperty::pkReal},
        {"kernel", "string_generator", "value", CTQProperty::pkString},
        {"kernel", "string_generator", "string_type", CTQProperty::pkEnum},
        {"kernel", "bang_generator", "bang", CTQProperty::pkTrigger},
        {"kernel", "bang_generator", "key", CTQProperty::pkAccelerator},
        {"kernel", "bang_generator", "period", CTQProperty::pkDateTimeSpan},
        {"kernel", "doublematrix_generator", "value", CTQProperty::pkMatrixReal},
        {"kernel", "intmatrix_generator", "value", CTQProperty::pkMatrixInt},
        {"base", "DrawGraph", "FontAxis", CTQProperty::pkFont},
        {"base", "DrawGraph", "ColorFontAxis", CTQProperty::pkColor},
        {"base", "keystone", "param_point1", CTQProperty::pkComposite},
        {"base", "doublematrix_from_file", "filename", CTQProperty::pkFile},
    };
    for (const KindRow& row : rows) {
        TestBlockView& v = Add(row.catalogID, row.classID, nullptr);
        CTQProperty* item = nullptr;
        if (row.parameterID) {
            item = v.Item(row.parameterID);
        } else {
            for (CTQProperty* p : v.GetPropertiesOfCategory(&SettingsCategory()))
                if (p->GetKind() == CTQProperty::pkComposite)
                    item = p;
        }
        ASSERT_NE(item, nullptr) << row.classID << " " << (row.parameterID ? row.parameterID : "composite");
        EXPECT_EQ(item->GetKind(), row.kind) << row.classID << " " << item->GetName().GetString();
        EXPECT_TRUE(item->IsSelectable()) << item->GetName().GetString();
        views.pop_back();
    }
}

TEST_F(BlockParametersTest, TheFixedEditorsOfTheKernelParameters)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    auto* sync = dynamic_cast<CTQProperty_Enum*>(v.Item("kernel::sync_in_mode"));
    ASSERT_NE(sync, nullptr);
    std::vector<std::string> texts;
    for (const auto* item : sync->GetItems()) {
        texts.push_back(item->text.GetString());
        EXPECT_EQ(item->value.GetInt(), item->id);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Exclusive", "Additive", "Ignore"}));
    auto* level = dynamic_cast<CTQProperty_Enum*>(v.Item("kernel::run_level"));
    ASSERT_EQ(level->GetItems().size(), 2u);
    EXPECT_STREQ(level->GetItems().back()->text.GetString(), "Production");
    EXPECT_TRUE(level->GetItems().back()->value.IsEmpty());
    EXPECT_EQ(v.params.GetActiveStatusItem(), v.Item("kernel::active_status"));
    EXPECT_EQ(v.params.GetRunLevelItem(), level);
    EXPECT_EQ(v.params.GetSyncInModeItem(), sync);
    EXPECT_STREQ(v.Item("kernel::log_level")->GetCategory()->GetName().GetString(), "Logging");
    EXPECT_STREQ(v.Item("value")->GetCategory()->GetName().GetString(), "Settings");
    EXPECT_EQ(dynamic_cast<CTQProperty_DateTimeSpan*>(Add("kernel", "bang_generator", "b").Item("period"))->GetFormat(),
              2);
}

// The worked examples of the item building.
TEST_F(BlockParametersTest, AComboLayoutADomainAndTheTriggerCommandsOfTheWorkedExamples)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    // An int parameter with a combo of three entries is an enumeration 0, 1, 2.
    auto& layout = dynamic_cast<Qev::IBlockLayoutOperations&>(*v.Block().GetLayout());
    auto* combo = dynamic_cast<Qev::IComboDatatypeLayout*>(layout.CreateParameterLayout("value", "kernel", "combo"));
    ASSERT_NE(combo, nullptr);
    combo->SetItemCount(3);
    for (int i = 0; i < 3; ++i)
        combo->SetItem(i, ("entry " + std::to_string(i)).c_str());
    v.Rebuild();
    auto* entries = dynamic_cast<CTQProperty_Enum*>(v.Item("value"));
    ASSERT_NE(entries, nullptr);
    std::vector<int> ids;
    for (const auto* item : entries->GetItems())
        ids.push_back(item->id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    // Without the layout: an integer limited by its domain.
    layout.RemoveParameterLayout("value");
    struct DomainRow {
        std::int32_t lower, lowerKind, upper, upperKind;
        bool valid;
        bool accepts0, accepts10;
    };
    const DomainRow domains[] = {
        {0, Qev::DOMAIN_BOUND_INCLUSIVE, 10, Qev::DOMAIN_BOUND_INCLUSIVE, true, true, true},
        {0, Qev::DOMAIN_BOUND_INCLUSIVE, 10, Qev::DOMAIN_BOUND_EXCLUSIVE, true, true, false},
        {5, Qev::DOMAIN_BOUND_EXCLUSIVE, 5, Qev::DOMAIN_BOUND_INCLUSIVE, false, false, false},
        {7, Qev::DOMAIN_BOUND_INCLUSIVE, 3, Qev::DOMAIN_BOUND_INCLUSIVE, false, false, false},
    };
    for (const DomainRow& row : domains) {
        Qev::counted_ref<Qev::IDatatypeDomain> made(kernel.GetServices()->CreateDatatypeDomain("kernel", "int-domain"));
        dynamic_cast<Qev::IIntDomain&>(*made.get()).SetBounds(row.lower, row.lowerKind, row.upper, row.upperKind);
        ParameterEntry entry = MakeParameterEntry(v.GetBlock(), "value", false);
        entry.domain = made.get();
        v.params.Clear();
        if (!row.valid) {
            EXPECT_THROW(v.params.BuildItem(entry), CTQLogicException) << row.lower;
            EXPECT_EQ(v.Item("value"), nullptr);
            continue;
        }
        CTQProperty* item = v.params.BuildItem(entry);
        ASSERT_NE(item, nullptr);
        EXPECT_NO_THROW(item->Validate(CTQValue(0L)));
        if (row.accepts10)
            EXPECT_NO_THROW(item->Validate(CTQValue(10L)));
        else
            EXPECT_THROW(item->Validate(CTQValue(10L)), CTQLogicException);
    }
    // A double domain on an int parameter is refused as a cast.
    Qev::counted_ref<Qev::IDatatypeDomain> wrong(kernel.GetServices()->CreateDatatypeDomain("kernel", "double-domain"));
    ParameterEntry entry = MakeParameterEntry(v.GetBlock(), "value", false);
    entry.domain = wrong.get();
    v.params.Clear();
    EXPECT_THROW(v.params.BuildItem(entry), CTQCastException);
    // A double parameter with a combo layout does not fit.
    TestBlockView& d = Add("kernel", "double_generator", "d");
    dynamic_cast<Qev::IBlockLayoutOperations&>(*d.Block().GetLayout()).CreateParameterLayout("value", "kernel", "combo");
    EXPECT_THROW(d.Rebuild(), CTQCastException);
    EXPECT_EQ(d.Item("value"), nullptr);
}

TEST_F(BlockParametersTest, TheWindowZoomOfADisplayBlockRejectsZeroAndTheScrollPositionTakesIt)
{
    TestBlockView& v = Add("base", "Display", "display");
    auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*v.Block().GetSignature());
    ASSERT_NE(signature.GetWindowZoomParameter(), nullptr) << "a display block in a patch";
    // The rebuild lays out the seventeen window entries after the block's own.
    EXPECT_EQ(v.GetPropertiesOfCategory(&DisplayCategory()).size(), 17u);
    EXPECT_EQ(v.Item("kernel::fit_mode")->GetKind(), CTQProperty::pkEnum);
    CTQProperty* zoom = v.Item("kernel::window_zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_STREQ(zoom->GetCategory()->GetName().GetString(), "Display");
    EXPECT_THROW(zoom->Validate(CTQValue(0.0)), CTQLogicException);
    EXPECT_NO_THROW(zoom->Validate(CTQValue(0.001)));
    EXPECT_NO_THROW(zoom->Validate(CTQValue(1e9)));
    CTQProperty* scroll = v.Item("kernel::window_horizontal_scroll_pos");
    EXPECT_NO_THROW(scroll->Validate(CTQValue(0.0)));
    EXPECT_THROW(scroll->Validate(CTQValue(-0.5)), CTQLogicException);
    CTQProperty* width = v.Item("kernel::window_rect_width");
    EXPECT_EQ(width->GetKind(), CTQProperty::pkInteger);
    EXPECT_NO_THROW(width->Validate(CTQValue(0L)));
    EXPECT_THROW(width->Validate(CTQValue(-1L)), CTQLogicException);
}

TEST_F(BlockParametersTest, TriggersTakeTheCommandsFrom42217InEntryOrder)
{
    TestBlockView& v = Add("base", "Counter", "c");
    std::vector<std::string> expected = {"kernel::active_trigger"};
    auto* parameters = dynamic_cast<Qev::IBlockSignatureOperations&>(*v.Block().GetSignature()).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        if (std::string(parameters->GetAt(i)->GetDatatypeClass()->GetID()) == "trigger")
            expected.push_back(parameters->GetAt(i)->GetID());
    ASSERT_GE(expected.size(), 3u) << "a block with two triggers of its own";
    CTQDrawCommandSet& commands = v.params.GetTriggerCommands();
    ASSERT_EQ(commands.Count(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int id = kFirstTriggerCommand + static_cast<int>(i);
        const CTQDrawCommand* command = commands.Find(id, false);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->GetGroup(), 0x80001389u);
        EXPECT_EQ(command->GetFlags(), 3u);
        EXPECT_EQ(v.params.FindTriggerItem(id), v.Item(expected[i].c_str())) << expected[i];
        EXPECT_STREQ(command->GetText().GetString(), v.Parameter(expected[i].c_str())->GetName());
    }
    // A rebuild starts the numbering again.
    v.Rebuild();
    EXPECT_NE(v.params.GetTriggerCommands().Find(kFirstTriggerCommand, false), nullptr);
    EXPECT_EQ(v.params.GetTriggerCommands().Count(), static_cast<int>(expected.size()));
}

// ---- Edits in the property control reach the block ------------------------------------------------

class EditedBlockTest : public BlockParametersTest {
 protected:
    ~EditedBlockTest() override { control.Cleanup(); }
    void Show(TestBlockView& v) { control.LinkPropertySet(&v.GetProperties()); }

    tqc::CTQPropTreeModel tree;
    tqc::CTQLogicRowSink rows;
    tqc::CTQPropertyLinker control{tree, rows};
};

TEST_F(EditedBlockTest, AValueTypedInTheControlReachesTheBlockAndAnEqualValueComesBack)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    Show(v);
    Type(control, v.Item("value"), "42");
    EXPECT_EQ(Value<Qev::IInt>(v, "value").GetValue(), 42);
    // What the kernel holds comes back into a new item.
    v.Rebuild();
    control.LinkPropertySet(&v.GetProperties());
    EXPECT_EQ(v.Item("value")->GetValue().GetInt(), 42);
    // While the patch runs the edit goes through the engine, and the kernel's
    // notification brings the value back.
    Start();
    Type(control, v.Item("value"), "43");
    ASSERT_TRUE(PumpUntil([&] { return v.valueEvents > 0 && !v.queue.empty(); }));
    v.Flush();
    EXPECT_EQ(v.Item("value")->GetValue().GetInt(), 43);
    EXPECT_EQ(Value<Qev::IInt>(v, "value").GetValue(), 43);
    Stop();

    TestBlockView& d = Add("kernel", "double_generator", "d");
    control.LinkPropertySet(&d.GetProperties());
    Type(control, d.Item("value"), "2.5");
    EXPECT_EQ(Value<Qev::IDouble>(d, "value").GetValue(), 2.5);
}

TEST_F(EditedBlockTest, TheWorkedExamplesOfAppliedChanges)
{
    // A colour of RGB(255, 0, 128) reaches the kernel as (1.0, 0.0, 128/255).
    TestBlockView& graph = Add("base", "DrawGraph", "graph");
    CTQProperty* colour = nullptr;
    for (CTQProperty* p : graph.GetPropertiesOfCategory(&SettingsCategory()))
        if (p->GetKind() == CTQProperty::pkColor)
            colour = p;
    ASSERT_NE(colour, nullptr);
    colour->SetValue(CTQValue(COLORREF{RGB(255, 0, 128)}), nullptr);
    const std::string colourID = ParameterIdFromKey(colour->GetName().GetString());
    const Qev::RGB_COLOR_VALUE* rgb = Value<Qev::IRGBColor>(graph, colourID.c_str()).GetValue();
    EXPECT_DOUBLE_EQ(rgb->red, 1.0);
    EXPECT_DOUBLE_EQ(rgb->green, 0.0);
    EXPECT_DOUBLE_EQ(rgb->blue, 128.0 / 255.0);

    // A time set to the infinite marker reaches the kernel unchanged; another
    // is truncated to a multiple of 100 ticks.
    TestBlockView& bang = Add("kernel", "bang_generator", "bang");
    CTQProperty* instant = bang.Item("absolute_time_instant");
    instant->SetValue(CTQValue(CTQTimeSpan(INT64_MAX)), nullptr);
    EXPECT_EQ(Value<Qev::ITime>(bang, "absolute_time_instant").GetValue(), INT64_MAX);
    instant->SetValue(CTQValue(CTQTimeSpan(12345678)), nullptr);
    EXPECT_EQ(Value<Qev::ITime>(bang, "absolute_time_instant").GetValue(), 12345600);

    // A change the block refuses (a period of 0) leaves the previous value.
    CTQProperty* period = bang.Item("period");
    const CTQValue before = period->GetValue();
    period->SetValue(CTQValue(CTQTimeSpan(0)), nullptr);
    EXPECT_EQ(period->GetValue(), before);
    EXPECT_EQ(Value<Qev::ITime>(bang, "period").GetValue(), before.GetTime().GetTicks());

    // size2d: "width" and "height" for the int size, "SX" and "SY" for the real one.
    TestBlockView& sizeInt = PinOf("base", "size2d_int");
    auto* ints = dynamic_cast<CTQProperty_Composite*>(sizeInt.Item("parameter"));
    ASSERT_NE(ints, nullptr);
    ints->SetPartValue("width", CTQValue(640L), nullptr);
    ints->SetPartValue("height", CTQValue(480L), nullptr);
    EXPECT_EQ(Value<Qev::ISize2DInt>(sizeInt, "parameter").GetWidth(), 640);
    EXPECT_EQ(Value<Qev::ISize2DInt>(sizeInt, "parameter").GetHeight(), 480);
    TestBlockView& sizeReal = PinOf("base", "size2d_double");
    auto* reals = dynamic_cast<CTQProperty_Composite*>(sizeReal.Item("parameter"));
    ASSERT_NE(reals, nullptr);
    reals->SetPartValue("SX", CTQValue(0.5), nullptr);
    reals->SetPartValue("SY", CTQValue(0.25), nullptr);
    EXPECT_EQ(Value<Qev::ISize2DDouble>(sizeReal, "parameter").GetWidth(), 0.5);
    EXPECT_EQ(Value<Qev::ISize2DDouble>(sizeReal, "parameter").GetHeight(), 0.25);
}

TEST_F(EditedBlockTest, ALabelEditRenamesTheBlockAndAUsedLabelIsRefusedWith30069)
{
    TestBlockView& a = Add("kernel", "int_generator", "first");
    Add("kernel", "int_generator", "second");
    Show(a);
    Type(control, a.label_, "renamed");
    EXPECT_STREQ(patch->GetBlockLabel(a.GetBlock()), "renamed");
    EXPECT_EQ(a.labels, (std::vector<std::string>{"renamed"}));
    Type(control, a.label_, "second");
    EXPECT_STREQ(patch->GetBlockLabel(a.GetBlock()), "renamed");
    EXPECT_STREQ(a.label_->GetValue().GetString(), "renamed");
    EXPECT_EQ(Errors(kMsgSetPropertyError), 1) << view.text;
    EXPECT_EQ(a.labels.size(), 1u);
}

TEST_F(EditedBlockTest, SwitchingShowSyncInPostsExactlyOneRebuild)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    Show(v);
    v.syncIn->SetValue(CTQValue(true), nullptr);
    EXPECT_EQ(v.syncPins, (std::vector<std::string>{"in shown"}));
    EXPECT_EQ(v.postedRebuilds, 1);
    EXPECT_FALSE(v.params.IsRebuildPending());
    // Another property change posts nothing more.
    Type(control, v.Item("value"), "3");
    EXPECT_EQ(v.postedRebuilds, 1);
}

TEST_F(EditedBlockTest, ATriggerFiresOncePerPressInTheControlAndFromItsCommand)
{
    TestBlockView& v = Add("kernel", "bang_generator", "bang");
    struct Counter final : Qev::IKernelEventDispatcher::IParameterValueChangedCallback {
        void OnParameterValueChanged(const Qev::IObject*, const Qev::IParameterPinSignature* parameter,
                                     const Qev::IDatatype*) override
        {
            if (std::string(parameter->GetID()) == "bang")
                ++bangs;
        }
        std::atomic<int> bangs{0};
    } counter;
    kernel.GetEventDispatcher()->RegisterParameterValueChangedCallback(v.GetBlock(), &counter);
    Start();
    Show(v);
    CTQProperty* bang = v.Item("bang");
    ASSERT_TRUE(bang->IsEnabled()) << "a run-time trigger";
    control.OnBtnItemClicked(control.GetItemFromProperty(bang));
    EXPECT_TRUE(PumpUntil([&] { return counter.bangs == 1; }));
    control.OnBtnItemClicked(control.GetItemFromProperty(bang));
    EXPECT_TRUE(PumpUntil([&] { return counter.bangs == 2; }));
    int command = 0;
    for (const auto* c : v.params.GetTriggerCommands().GetCommands())
        if (v.params.FindTriggerItem(c->GetId()) == bang)
            command = c->GetId();
    EXPECT_EQ(command, kFirstTriggerCommand + 1);
    EXPECT_TRUE(v.params.ExecuteTriggerCommand(command));
    EXPECT_TRUE(PumpUntil([&] { return counter.bangs == 3; }));
    Pump();
    EXPECT_EQ(counter.bangs, 3);
    EXPECT_FALSE(v.params.ExecuteTriggerCommand(42000));
    Stop();
    kernel.GetEventDispatcher()->UnregisterParameterValueChangedCallback(v.GetBlock(), &counter);
}

TEST_F(EditedBlockTest, AThreeDSizeEditedThroughItsThreePartsReachesTheBlock)
{
    TestBlockView& v = PinOf("base", "base_geometric_size_3d_double");
    Show(v);
    CTQProperty* size = v.Item("parameter");
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->GetKind(), CTQProperty::pkComposite);
    Type(control, size->GetChild("XSize"), "1.5");
    Type(control, size->GetChild("YSize"), "2.5");
    Type(control, size->GetChild("ZSize"), "3.5");
    auto& value = Value<Qev::IGeometricSize3DDouble>(v, "parameter");
    EXPECT_EQ(value.GetX(), 1.5);
    EXPECT_EQ(value.GetY(), 2.5);
    EXPECT_EQ(value.GetZ(), 3.5);
    // And the kernel's value comes back into the same three parts.
    Pump();
    EXPECT_EQ(size->GetChild("ZSize")->GetValue().GetDouble(), 3.5);

    TestBlockView& ints = PinOf("base", "base_geometric_size_3d_int");
    dynamic_cast<CTQProperty_Composite&>(*ints.Item("parameter")).SetPartValue("YSize", CTQValue(9L), nullptr);
    EXPECT_EQ(Value<Qev::IGeometricSize3DInt>(ints, "parameter").GetY(), 9);
}

// ---- Following the kernel and the run phase ---------------------------------------------------------

TEST_F(EditedBlockTest, AValueChangedTwiceWhileRunningShowsItsLastValueAtTheFlush)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    Start();
    std::thread elsewhere([&] {
        for (int value : {5, 6}) {
            Qev::counted_ref<Qev::IDatatype> made(kernel.GetServices()->CreateDatatype("kernel", "int"));
            dynamic_cast<Qev::IInt&>(*made.get()).SetValue(value);
            patch->SetBlockParameterValue(v.GetBlock(), "value", made.get());
        }
    });
    elsewhere.join();
    ASSERT_TRUE(PumpUntil([&] { return v.valueEvents >= 2; }));
    EXPECT_EQ(v.Item("value")->GetValue().GetInt(), 0) << "nothing shown before the flush";
    EXPECT_EQ(v.queue.size(), 1u);
    v.Flush();
    EXPECT_EQ(v.Item("value")->GetValue().GetInt(), 6);
}

TEST_F(EditedBlockTest, ADesignTimeParameterIsReadOnlyWhileRunningAndEditableAfterStop)
{
    TestBlockView& v = Add("kernel", "string_generator", "s");
    CTQProperty* type = v.Item("string_type");
    CTQProperty* value = v.Item("value");
    ASSERT_FALSE(v.Parameter("string_type")->IsRunTime());
    EXPECT_TRUE(type->IsEnabled());
    EXPECT_TRUE(type->IsSelectorEnabled());
    Start();
    EXPECT_FALSE(type->IsEnabled());
    EXPECT_FALSE(type->IsSelectorEnabled());
    EXPECT_EQ(value->IsEnabled(), v.Parameter("value")->IsRunTime());
    Stop();
    EXPECT_TRUE(type->IsEnabled());
    EXPECT_TRUE(type->IsSelectorEnabled());
}

TEST_F(EditedBlockTest, AMatrixWhoseSizeIsSetAtDesignTimeHasFixedCountsWhileRunning)
{
    TestBlockView& v = Add("kernel", "doublematrix_generator", "m");
    auto* matrix = dynamic_cast<CTQProperty_MatrixReal*>(v.Item("value"));
    ASSERT_NE(matrix, nullptr);
    Qev::IParameterPinSignature* parameter = v.Parameter("value");
    parameter->SetRunTimeInitInfo(false);
    parameter->SetDesignTimeInitInfo(true);
    v.params.UpdateEditability(false);
    EXPECT_EQ(matrix->GetFixedRows(), 0);
    EXPECT_EQ(matrix->GetFixedColumns(), 0);
    Start();
    EXPECT_EQ(matrix->GetFixedRows(), 3);
    EXPECT_EQ(matrix->GetFixedColumns(), 3);
    Stop();
    EXPECT_EQ(matrix->GetFixedRows(), 0);
    // The matrix typed in while stopped reaches the block with its shape.
    CTQMatrixT<double> edited(2, 2);
    edited(1, 1) = 4.5;
    matrix->SetValue(CTQValue(edited), nullptr);
    auto& kernelMatrix = dynamic_cast<Qev::IMatrix<double>&>(*parameter->GetDatatype());
    EXPECT_EQ(kernelMatrix.GetRows(), 2);
    EXPECT_EQ(kernelMatrix.GetValue(1, 1), 4.5);
}

TEST_F(EditedBlockTest, TheWorkedExamplesOfShownValues)
{
    // A datatype selector whose pair is not listed selects "UNKNOWN"; one whose
    // interfaces no class implements offers "UNKNOWN" alone.
    TestBlockView& v = PinOf("kernel", "string_pair");
    CTQProperty* item = v.Item("parameter");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), CTQProperty::pkString) << "no selector: a text";
    // Without a list the index is -1.
    Qev::counted_ref<Qev::IDatatype> pair(kernel.GetServices()->CreateDatatype("kernel", "string_pair"));
    dynamic_cast<Qev::IStringPair&>(*pair.get()).SetValue("kernel", "int");
    auto* selector = new CTQProperty_Enum("Settings.choice", "Choice", "", &SettingsCategory(), CTQValue(0L), nullptr);
    v.AddProperty(selector);
    v.params.UpdateParameterProperty(selector, pair.get());
    EXPECT_EQ(selector->GetValue().GetInt(), -1);
    TestBlockView& withLayout = Add("kernel", "int_generator", "layouts");
    auto& blockLayout = dynamic_cast<Qev::IBlockLayoutOperations&>(*withLayout.Block().GetLayout());
    auto* combo = dynamic_cast<Qev::IDatatypeSelectorComboLayout*>(
        blockLayout.CreateParameterLayout("value", "kernel", "datatype_selector_combo"));
    ASSERT_NE(combo, nullptr);
    combo->AddInterface("kernel", "no_such_interface");
    v.params.ApplyParameterLayout(selector, combo);
    ASSERT_EQ(selector->GetItems().size(), 1u);
    EXPECT_STREQ(selector->GetItems().front()->text.GetString(), "UNKNOWN");
    EXPECT_EQ(v.params.GetStringPairs("Settings.choice").back(), (std::pair<std::string, std::string>{"", ""}));
    v.params.UpdateParameterProperty(selector, pair.get());
    EXPECT_EQ(selector->GetValue().GetInt(), 0);
    v.RemoveProperty(selector);
    delete selector;

    // A trigger item is never changed by value events.
    TestBlockView& bang = Add("kernel", "bang_generator", "bang");
    CTQProperty* trigger = bang.Item("bang");
    const std::size_t before = view.lines.size();
    Qev::counted_ref<Qev::IDatatype> fired(kernel.GetServices()->CreateDatatype("kernel", "trigger"));
    bang.params.UpdateParameterProperty(trigger, fired.get());
    EXPECT_TRUE(trigger->GetValue().IsEmpty());
    EXPECT_EQ(view.lines.size(), before);

    // A value outside the item's limits: one error line 30107, the item unchanged.
    TestBlockView& g = Add("kernel", "int_generator", "g");
    auto* limited = dynamic_cast<CTQProperty_Integer*>(g.Item("value"));
    CTQDomainT<std::int32_t> domain;
    domain.upperType = CTQDomainT<std::int32_t>::bdInclusive;
    domain.upper = 10;
    limited->SetDomain(domain);
    limited->SetValue(CTQValue(4L), &g);
    Qev::counted_ref<Qev::IDatatype> big(kernel.GetServices()->CreateDatatype("kernel", "int"));
    dynamic_cast<Qev::IInt&>(*big.get()).SetValue(11);
    g.params.UpdateParameterProperty(limited, big.get());
    EXPECT_EQ(limited->GetValue().GetInt(), 4);
    EXPECT_EQ(Errors(kMsgSetValueError), 1) << view.text;
    EXPECT_NE(view.text.find("Error setting value \"Value\""), std::string::npos) << view.text;

    // A layout event for a parameter without an item does nothing.
    EXPECT_NO_THROW(g.params.OnParameterLayoutChanged("no_such_parameter", combo));
    EXPECT_NO_THROW(g.params.OnParameterEnabled("no_such_parameter", false));

    // An enabled event follows the parameter.
    g.params.OnParameterEnabled("value", false);
    EXPECT_FALSE(g.Item("value")->IsEnabled());
}

// The block changes its signature while the view applies a change: the view
// rebuilds later, through the posted message, and then shows the new layout.
TEST_F(EditedBlockTest, ASignatureChangedWhileAChangeIsAppliedIsRebuiltLaterWithTheNewLayout)
{
    TestBlockView& v = Add("kernel", "string_generator", "s");
    Show(v);
    const int rebuilds = v.rebuilds;
    ASSERT_EQ(v.Item("value")->GetKind(), CTQProperty::pkString);
    // The user chooses "Filename" in the control.
    v.Item("string_type")->SetValue(CTQValue(1L), &control);
    Pump();
    EXPECT_EQ(v.rebuilds, rebuilds) << "no rebuild while the change is applied";
    EXPECT_EQ(v.postedRebuilds, 1);
    EXPECT_FALSE(v.params.IsRebuildPending());
    // The patch view answers the posted message.
    control.UnlinkPropertySet();
    v.Rebuild();
    Show(v);
    auto* file = dynamic_cast<CTQProperty_File*>(v.Item("value"));
    ASSERT_NE(file, nullptr);
    const auto& layout = dynamic_cast<const Qev::IFilenameDatatypeLayout&>(
        *dynamic_cast<Qev::IBlockLayoutOperations&>(*v.Block().GetLayout()).GetParameterLayout("value"));
    EXPECT_STREQ(file->GetFilter().GetString(), layout.GetFilter());
    EXPECT_EQ(file->GetSaveMode(), layout.GetSaveMode());
    EXPECT_EQ(file->GetFileMustExist(), layout.GetFileMustExist());
    EXPECT_EQ(file->GetOverwritePrompt(), layout.GetOverwritePrompt());
    EXPECT_NE(v.Item("filename_filter"), nullptr);

    // "Foldername": a folder item with the layout's new-folder flag.
    v.Item("string_type")->SetValue(CTQValue(2L), &control);
    Pump();
    EXPECT_EQ(v.postedRebuilds, 2);
    control.UnlinkPropertySet();
    v.Rebuild();
    auto* folder = dynamic_cast<CTQProperty_Folder*>(v.Item("value"));
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(folder->GetNewFolderButton());
}

TEST_F(EditedBlockTest, ADatatypeSelectorListsTheClassesOfItsInterfacesAndShowsTheChosenPair)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    auto& blockLayout = dynamic_cast<Qev::IBlockLayoutOperations&>(*v.Block().GetLayout());
    auto* selector = dynamic_cast<Qev::IDatatypeSelectorComboLayout*>(
        blockLayout.CreateParameterLayout("value", "kernel", "datatype_selector_combo"));
    ASSERT_NE(selector, nullptr);
    // The classes that offer logical operations: the kernel's int among them.
    selector->AddInterface("kernel", "logic_op");
    auto* item = new CTQProperty_Enum("Settings.kind", "Kind", "", &SettingsCategory(), CTQValue(0L), nullptr);
    v.AddProperty(item);
    v.params.ApplyParameterLayout(item, selector);
    const auto& pairs = v.params.GetStringPairs("Settings.kind");
    ASSERT_EQ(pairs.size(), item->GetItems().size());
    EXPECT_STREQ(item->GetItems().back()->text.GetString(), "UNKNOWN");
    std::size_t intIndex = pairs.size();
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i] == std::pair<std::string, std::string>{"kernel", "int"})
            intIndex = i;
    {
        ASSERT_LT(intIndex, pairs.size()) << "the kernel's int among the classes";
        Qev::counted_ref<Qev::IDatatype> pair(kernel.GetServices()->CreateDatatype("kernel", "string_pair"));
        dynamic_cast<Qev::IStringPair&>(*pair.get()).SetValue("kernel", "int");
        v.params.UpdateParameterProperty(item, pair.get());
        EXPECT_EQ(item->GetValue().GetInt(), static_cast<int>(intIndex));
        dynamic_cast<Qev::IStringPair&>(*pair.get()).SetValue("nowhere", "nothing");
        v.params.UpdateParameterProperty(item, pair.get());
        EXPECT_EQ(item->GetValue().GetInt(), static_cast<int>(pairs.size()) - 1) << "UNKNOWN";
    }
    v.RemoveProperty(item);
    delete item;
}

// The orientation turns the body unless the saved state is being read; the
// size refreshes the view; everything else goes on to the view's layers; an
// export action being undone waits for the deferred rebuild.
TEST_F(EditedBlockTest, OrientationSizeAndAnExportActionWaitingForTheRebuild)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    CTQPropertyCategory& appearance = CTQDrawObject::AppearanceCategory();
    CTQProperty_Integer turn("Appearance.Orientation", "Orientation", "", &appearance, CTQValue(1L), nullptr);
    CTQProperty_SizeReal size("Appearance.Size", "Size", "", &appearance, CTQValue(CTQSizeReal{10, 20}), nullptr);
    v.orientation = &turn;
    v.size = &size;
    v.AddProperty(&turn);
    v.AddProperty(&size);
    turn.SetValue(CTQValue(2L), nullptr);
    v.loading = true;
    turn.SetValue(CTQValue(3L), nullptr);
    v.loading = false;
    EXPECT_EQ(v.turns, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(v.passedOn, 2);
    const int refreshes = v.refreshes;
    size.SetValue(CTQValue(CTQSizeReal{30, 40}), nullptr);
    EXPECT_EQ(v.refreshes, refreshes + 1);
    EXPECT_EQ(v.passedOn, 2);

    // Undoing an export while a rebuild is pending: the action goes with the
    // posted rebuild, which restores its links afterwards.
    struct ExportAction final : CTQDrawAction_LinkMgmt {
        using CTQDrawAction_LinkMgmt::CTQDrawAction_LinkMgmt;
        CTQString GetName() const override { return CTQString(); }
        void Undo() override {}
        void Redo() override {}
    };
    auto* action = new ExportAction(nullptr);
    v.replayed = action;
    v.syncIn->SetValue(CTQValue(true), nullptr);
    EXPECT_EQ(v.postedRebuilds, 1);
    EXPECT_EQ(v.postedAction, action);
    v.params.OnChangedProperty(v.Item("value"), v.Item("value")->GetValue());
    EXPECT_EQ(v.postedRebuilds, 1) << "without a pending rebuild the links are restored at once";
    v.replayed = nullptr;
    delete action;
    v.RemoveProperty(&turn);
    v.RemoveProperty(&size);
}

TEST_F(EditedBlockTest, AnImageParameterHasNoItemAndTheNextEntryGetsOne)
{
    TestBlockView& v = Add("kernel", "int_generator", "g");
    Qev::counted_ref<Qev::IDatatype> image(kernel.GetServices()->CreateDatatype("base", "image"));
    ASSERT_NE(image.get(), nullptr);
    v.params.Clear();
    ParameterEntry entry = MakeParameterEntry(v.GetBlock(), "value", false);
    entry.value = image.get();
    entry.datatypeID = "image";
    EXPECT_EQ(v.params.BuildItem(entry), nullptr);
    EXPECT_EQ(v.Item("value"), nullptr);
    EXPECT_NE(v.params.BuildItem(MakeParameterEntry(v.GetBlock(), "continuous_output", true)), nullptr);
    EXPECT_TRUE(v.Item("continuous_output")->IsSelected());
}

}  // namespace
}  // namespace qev::editor
