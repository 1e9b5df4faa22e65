// Labels and patch pins on the canvas of a real kernel's patch: the keys a
// saved patch holds for them, the reopened canvas, their undoable adding,
// the names and colours of patch pins kept in step, and their links.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <regex>
#include <string>
#include <vector>

#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/views/editing_actions.h"
#include "hosts/editor/views/label_view.h"
#include "hosts/editor/views/patch_pin_view.h"
#include "hosts/editor/views/testing_views.h"

namespace qev::editor {
namespace gui_objects_kernel_test {

using namespace testing;

// The keys and texts of the "gui-mdi" set of the first element of the kind in
// a saved patch's text, in the file's order.
std::vector<std::pair<std::string, std::string>> SavedKeys(const std::string& file, const std::string& element)
{
    const std::size_t start = file.find("<" + element);
    const std::size_t end = file.find("</" + element + ">", start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    const std::string text = file.substr(start, end - start);
    const std::size_t set = text.find("<PropertySet name=\"gui-mdi\">");
    const std::string keys = text.substr(set, text.find("</PropertySet>", set) - set);
    static const std::regex property(R"re(<Property name="([^"]+)"(?:/>|>([^<]*)</Property>))re");
    std::vector<std::pair<std::string, std::string>> found;
    for (auto it = std::sregex_iterator(keys.begin(), keys.end(), property); it != std::sregex_iterator(); ++it)
        found.emplace_back((*it)[1], (*it)[2]);
    return found;
}

// The keys of an object's "gui-mdi" set in the order they were written.
std::vector<std::string> KeysInOrder(Qev::IPropertyContainer* object)
{
    std::vector<std::string> keys;
    Qev::IPropertyCollection* set = object->GetPropertySet(kGuiMdi);
    for (std::int32_t i = 0; i < set->GetCount(); ++i)
        keys.emplace_back(set->GetAt(i)->GetName());
    return keys;
}

class GuiObjectsKernelTest : public PatchViewKernelTest {
 protected:
    template <class View>
    static std::vector<View*> ViewsOf(Opened& opened)
    {
        std::vector<View*> views;
        for (CTQDrawObject* object : opened.canvas.GetObjects())
            if (auto* view = dynamic_cast<View*>(object))
                views.push_back(view);
        return views;
    }
    static CPatchPinView* AddPin(Opened& opened, const char* name, CTQPointReal at)
    {
        CPatchPinView* pin = opened.canvas.AddPatchPin(at);
        if (pin != nullptr && name != nullptr)
            pin->NameProperty().SetValue(CTQValue(name), nullptr);
        return pin;
    }
    static std::string Text(Opened& opened) { return ComparableText(opened.canvas); }
};

TEST_F(GuiObjectsKernelTest, ASavedPatchHoldsExactlyTheKeysOfTheKeyTableAndReopensAlike)
{
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        opened.canvas.SetSnapToGrid(false);
        auto* label = dynamic_cast<CLabelObjectView*>(opened.canvas.AddGuiObject(kGuiObjectLabel, {200, 250}));
        ASSERT_NE(label, nullptr);
        CGuiObjectView* added = opened.canvas.AddGuiObject(kGuiObjectPatchPin, {330, 260});
        auto* pin = dynamic_cast<CPatchPinView*>(added);
        ASSERT_NE(pin, nullptr);
        pin->NameProperty().SetValue(CTQValue("result"), nullptr);
        pin->OrientationProperty().SetValue(CTQValue(4L), nullptr);
        Qev::IPatch* patch = opened.document.GetPatch();
        patch->Link(Signature(opened.Block("delay")->GetBlock()).GetOutputs()->GetItem("output")->GetPin(),
                    pin->GetPatchPin());
        ASSERT_TRUE(opened.document.Save(path)) << view.text;

        ASSERT_EQ(patch->GetCustomObjects()->GetCount(), 1);
        auto* custom = patch->GetCustomObjects()->GetAt(0);
        EXPECT_EQ(KeysInOrder(custom),
                  (std::vector<std::string>{"GuiObjectType", "Appearance.Pos", "Private.Selected", "Private.ZOrder",
                                            "Private.ObjID", "Appearance.Orientation", "Appearance.Size",
                                            "Appearance.FillColor", "Appearance.Transparent", "Appearance.BorderColor",
                                            "Appearance.BorderSize", "Appearance.Text", "Appearance.Margins",
                                            "Appearance.Font", "Appearance.FontColor", "Appearance.HorzAlign",
                                            "Appearance.VertAlign"}));
        // The text forms, key by key.
        const struct {
            const char* key;
            const char* text;
        } labelTexts[] = {{"GuiObjectType", "Label"},       {"Appearance.Pos", "125;235"},
                          {"Private.Selected", "0"},       {"Appearance.Orientation", "1"},
                          {"Appearance.Size", "150;30"},   {"Appearance.Transparent", "1"},
                          {"Appearance.BorderSize", "0"},  {"Appearance.Text", "Text Label"},
                          {"Appearance.Margins", "5;5"},   {"Appearance.HorzAlign", "0"},
                          {"Appearance.VertAlign", "0"}};
        for (const auto& c : labelTexts)
            EXPECT_EQ(GetGuiString(custom, c.key), c.text) << c.key;
        // The window-text colour in the colour's text form.
        EXPECT_EQ(GetGuiString(custom, "Appearance.FontColor"), "0; 0; 0");
        EXPECT_EQ(GetGuiColor(custom, "Appearance.FillColor"), RGB(255, 255, 255));
        EXPECT_EQ(GetGuiColor(custom, "Appearance.BorderColor"), RGB(0, 0, 0));
        EXPECT_STREQ(GetGuiFont(custom, "Appearance.Font").lfFaceName, "Tahoma");

        Qev::IPatchPin* kernelPin = patch->GetPatchPins()->GetAt(0);
        EXPECT_EQ(KeysInOrder(kernelPin),
                  (std::vector<std::string>{"GuiObjectType", "Appearance.Pos", "Private.Selected", "Private.ZOrder",
                                            "Private.ObjID", "Appearance.Orientation", "Appearance.Size",
                                            "Appearance.FillColor"}));
        EXPECT_EQ(GetGuiString(kernelPin, "GuiObjectType"), "PatchPin");
        EXPECT_EQ(GetGuiString(kernelPin, "Private.Selected"), "1");
        EXPECT_EQ(GetGuiString(kernelPin, "Appearance.Orientation"), "4");
        EXPECT_EQ(GetGuiString(kernelPin, "Appearance.Size"), "30;20");
        EXPECT_EQ(GetGuiColor(kernelPin, "Appearance.FillColor"), RGB(220, 220, 220));
        EXPECT_STREQ(kernelPin->GetName(), "result");

        // The saved file holds these keys and no others, in this order, in their text forms.
        const auto z = [&](const CTQDrawObject* object) { return std::to_string(opened.canvas.IndexOfObject(object)); };
        const std::string file = ReadFile(path);
        using Keys = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(SavedKeys(file, "CustomObject"),
                  (Keys{{"GuiObjectType", "Label"},
                        {"Appearance.Pos", "125;235"},
                        {"Private.Selected", "0"},
                        {"Private.ZOrder", z(label)},
                        {"Private.ObjID", std::to_string(label->GetId())},
                        {"Appearance.Orientation", "1"},
                        {"Appearance.Size", "150;30"},
                        {"Appearance.FillColor", "255; 255; 255"},
                        {"Appearance.Transparent", "1"},
                        {"Appearance.BorderColor", "0; 0; 0"},
                        {"Appearance.BorderSize", "0"},
                        {"Appearance.Text", "Text Label"},
                        {"Appearance.Margins", "5;5"},
                        {"Appearance.Font", "Tahoma; 8.25; "},
                        {"Appearance.FontColor", "0; 0; 0"},
                        {"Appearance.HorzAlign", "0"},
                        {"Appearance.VertAlign", "0"}}));
        EXPECT_EQ(SavedKeys(file, "PatchPin"),
                  (Keys{{"GuiObjectType", "PatchPin"},
                        {"Appearance.Pos", "315;250"},  // the top-left corner of the 30 by 20 pin
                        {"Private.Selected", "1"},
                        {"Private.ZOrder", z(pin)},
                        {"Private.ObjID", std::to_string(pin->GetId())},
                        {"Appearance.Orientation", "4"},
                        {"Appearance.Size", "30;20"},
                        {"Appearance.FillColor", "220; 220; 220"}}));
    }
    view.text.clear();
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    // Only the link made behind the canvas misses its keys.
    EXPECT_EQ(view.text.find("Error loading property \"Appearance."), std::string::npos) << view.text;
    EXPECT_EQ(view.text.find("GuiObjectType"), std::string::npos) << view.text;
    const auto labels = ViewsOf<CLabelObjectView>(again);
    const auto pins = ViewsOf<CPatchPinView>(again);
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(labels[0]->GetBodyRect().left, 125);
    EXPECT_EQ(labels[0]->GetText(), "Text Label");
    EXPECT_EQ(pins[0]->GetName(), "result");
    EXPECT_EQ(pins[0]->GetOrientation(), 4);
    EXPECT_TRUE(pins[0]->IsSelected());
    EXPECT_EQ(again.canvas.GetPatchPinNames(), (std::list<std::string>{"result"}));
    // The link from the block reaches the pin's object on the canvas.
    EXPECT_EQ(again.Links().size(), 3u);
    int intoPin = 0;
    for (CLinkView* link : again.Links())
        intoPin += link->GetTargetPin() != nullptr && link->GetTargetPin()->GetOwner() == pins[0] ? 1 : 0;
    EXPECT_EQ(intoPin, 1);
}

TEST_F(GuiObjectsKernelTest, AddingALabelAndAPatchPinIsUndoneAndRedoneWithTheirIdentifiers)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    Qev::IPatch* patch = opened.document.GetPatch();
    const std::string first = Text(opened);
    CGuiObjectView* label = opened.canvas.AddGuiObject(kGuiObjectLabel, {100, 250});
    ASSERT_NE(label, nullptr);
    const int labelId = label->GetId();
    EXPECT_STREQ(opened.canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Add Label");
    CPatchPinView* pin = AddPin(opened, "in", {300, 250});
    ASSERT_NE(pin, nullptr);
    const int pinId = pin->GetId();
    EXPECT_STREQ(opened.canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Add Patch Pin");
    EXPECT_EQ(patch->GetPatchPins()->GetCount(), 1);
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 1);
    const std::string last = Text(opened);
    EXPECT_EQ(opened.canvas.AddGuiObject(7, {10, 10}), nullptr);

    for (int round = 0; round < 2; ++round) {
        opened.canvas.GetHistory().Undo();
        opened.canvas.GetHistory().Undo();
        EXPECT_EQ(patch->GetPatchPins()->GetCount(), 0);
        EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 0);
        EXPECT_EQ(Text(opened), first);
        opened.canvas.GetHistory().Redo();
        opened.canvas.GetHistory().Redo();
        ASSERT_NE(dynamic_cast<CLabelObjectView*>(opened.canvas.FindObject(labelId)), nullptr);
        auto* back = dynamic_cast<CPatchPinView*>(opened.canvas.FindObject(pinId));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetName(), "in");
        EXPECT_EQ(Text(opened), last);
    }
}

TEST_F(GuiObjectsKernelTest, ADeletedPatchPinUndoneComesBackWithNameOrientationSizeColourAndLink)
{
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        CPatchPinView* pin = AddPin(opened, "out", {300, 250});
        ASSERT_NE(pin, nullptr);
        pin->OrientationProperty().SetValue(CTQValue(3L), nullptr);
        pin->SetSize(44, 36);
        pin->FillColorProperty().SetValue(CTQValue(COLORREF{RGB(255, 0, 0)}), nullptr);
        opened.document.GetPatch()->Link(
            Signature(opened.Block("delay")->GetBlock()).GetOutputs()->GetItem("output")->GetPin(), pin->GetPatchPin());
        ASSERT_TRUE(opened.document.Save(path)) << view.text;
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    Qev::IPatch* patch = opened.document.GetPatch();
    const auto pins = ViewsOf<CPatchPinView>(opened);
    ASSERT_EQ(pins.size(), 1u);
    const int id = pins[0]->GetId();
    ASSERT_EQ(opened.Links().size(), 3u);
    const std::string first = Text(opened);
    opened.canvas.SelectOnly(pins[0]);
    opened.canvas.OnCommand(kCmdEditClear);
    EXPECT_EQ(patch->GetPatchPins()->GetCount(), 0);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 2);
    opened.canvas.GetHistory().Undo();
    auto* back = dynamic_cast<CPatchPinView*>(opened.canvas.FindObject(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "out");
    EXPECT_EQ(back->GetOrientation(), 3);
    EXPECT_EQ(back->GetSize().cx, 44);
    EXPECT_EQ(back->GetSize().cy, 36);
    EXPECT_EQ(back->GetFillColor(), RGB(255, 0, 0));
    EXPECT_EQ(patch->GetLinks()->GetCount(), 3);
    EXPECT_EQ(opened.Links().size(), 3u);
    EXPECT_EQ(Text(opened), first);
}

// Closing keeps a label's custom object in the patch, deleting the label does not.
TEST_F(GuiObjectsKernelTest, ClosingKeepsTheKernelObjectsOfGuiObjectsAndDeletingRemovesThem)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    Qev::IPatch* patch = opened.document.GetPatch();
    CGuiObjectView* label = opened.canvas.AddGuiObject(kGuiObjectLabel, {100, 250});
    CPatchPinView* pin = AddPin(opened, "p", {300, 250});
    ASSERT_NE(label, nullptr);
    ASSERT_NE(pin, nullptr);
    opened.canvas.SelectOnly(label);
    opened.canvas.OnCommand(kCmdEditClear);
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 0);
    opened.canvas.GetHistory().Undo();
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 1);
    opened.canvas.Close();
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 1);
    EXPECT_EQ(patch->GetPatchPins()->GetCount(), 1);
}

// The worked examples of the label: a type in other letters, a size below its
// text's, keys that are missing, and a type no class knows.
TEST_F(GuiObjectsKernelTest, StoredLabelsAreReadByTypeInAnyLetterCaseWithTheirSizeRaisedToTheirText)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        const struct {
            const char* type;
            const char* size;
        } stored[] = {{"LABEL", "5;5"}, {"lAbEl", "200;40"}, {"Picture", "50;50"}};
        for (const auto& c : stored) {
            Qev::ICustomObject* object = patch->AddCustomObject();
            object->AddPropertySet(kGuiMdi);
            SetGuiString(object, "GuiObjectType", c.type);
            SetGuiString(object, "Appearance.Size", c.size);
        }
        // Without any key: a warning, no view, the object kept.
        patch->AddCustomObject()->AddPropertySet(kGuiMdi);
        patch->SavePatch(path.c_str(), "", "");
    }
    view.text.clear();
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    const auto labels = ViewsOf<CLabelObjectView>(opened);
    ASSERT_EQ(labels.size(), 2u);
    std::vector<std::pair<double, double>> sizes;
    for (CLabelObjectView* label : labels)
        sizes.emplace_back(label->GetSize().cx, label->GetSize().cy);
    std::sort(sizes.begin(), sizes.end());
    // "5;5" grows to hold "Text Label"; "200;40", which holds it, is kept.
    const CTQSizeReal text = labels[0]->TextSize();
    ASSERT_LT(text.cx, 200);
    ASSERT_LT(text.cy, 40);
    EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{text.cx, text.cy}, {200, 40}}));
    EXPECT_EQ(opened.document.GetPatch()->GetCustomObjects()->GetCount(), 4);
    EXPECT_NE(view.text.find("Error loading property \"GuiObjectType\""), std::string::npos) << view.text;
    // The stored labels without their other keys keep the defaults, unsaid.
    EXPECT_EQ(view.text.find("Error loading property \"Appearance.Text\""), std::string::npos) << view.text;
    EXPECT_EQ(labels[0]->GetText(), "Text Label");
}

// A label's size follows its text: every text of the table shown whole, the
// label upright and turned, each edit one step undone back to the given size
// and redone; a size typed below the text's grows to it and is what the label
// comes back to when the text needs less; the sizes and texts the same after a
// save and a reopen.
TEST_F(GuiObjectsKernelTest, ALabelGrowsWithItsTextAndComesBackToItsGivenSizeWhenTheTextNeedsLess)
{
    struct Shown {
        std::string name;
        CTQSizeReal size;
        std::string text;
    };
    std::vector<Shown> shown;
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        double y = 250;
        for (const LabelTextCase& c : LabelTextCases())
            for (long orientation : {1L, 2L}) {
                const std::string name = std::string(c.name) + (orientation == 2 ? ", turned" : "");
                auto* label = dynamic_cast<CLabelObjectView*>(opened.canvas.AddGuiObject(kGuiObjectLabel, {100, y}));
                ASSERT_NE(label, nullptr);
                label->OrientationProperty().SetValue(CTQValue(orientation), nullptr);
                // Turned, the default text grows it downwards.
                const CTQSizeReal before = label->GetSize(), first = label->TextSize();
                EXPECT_EQ(before.cx, std::max(kLabelWidth, first.cx)) << name;
                EXPECT_EQ(before.cy, std::max(kLabelHeight, first.cy)) << name;
                EXPECT_EQ(label->GetGivenSize().cx, kLabelWidth) << name;
                EXPECT_EQ(label->GetGivenSize().cy, kLabelHeight) << name;
                const int steps = opened.canvas.GetHistory().UndoCount();
                opened.canvas.SelectOnly(label);
                CTQProperty* text = label->FindProperty("Appearance.Text");
                const CTQValue value(c.text.c_str());
                ASSERT_TRUE(opened.canvas.OnPropertyValueChanged(text, value));
                text->SetValue(value, nullptr);
                EXPECT_EQ(opened.canvas.GetHistory().UndoCount(), steps + 1) << name;
                const CTQSizeReal need = label->TextSize();
                const CTQSizeReal size = label->GetSize();
                EXPECT_EQ(size.cx, std::max(kLabelWidth, need.cx)) << name;
                EXPECT_EQ(size.cy, std::max(kLabelHeight, need.cy)) << name;
                EXPECT_LE(size.cx, kMaxObjectSide) << name;
                EXPECT_LE(size.cy, kMaxObjectSide) << name;
                EXPECT_TRUE(ShowsTextWhole(*label)) << name;
                opened.canvas.GetHistory().Undo();
                EXPECT_EQ(label->GetText(), kLabelDefaultText) << name;
                EXPECT_EQ(label->GetSize().cx, before.cx) << name;
                EXPECT_EQ(label->GetSize().cy, before.cy) << name;
                opened.canvas.GetHistory().Redo();
                EXPECT_EQ(label->GetText(), c.text) << name;
                EXPECT_EQ(label->GetSize().cx, size.cx) << name;
                EXPECT_EQ(label->GetSize().cy, size.cy) << name;
                shown.push_back({name, size, c.text});
                y += label->GetSize().cy + 20;
            }
        // A size typed below the text's: grown to the text, and the label's
        // own once the text needs less.
        auto* typed = dynamic_cast<CLabelObjectView*>(opened.canvas.AddGuiObject(kGuiObjectLabel, {700, 250}));
        ASSERT_NE(typed, nullptr);
        typed->SizeProperty().SetValue(CTQValue(CTQSizeReal{12, 11}), nullptr);
        const CTQSizeReal need = typed->TextSize();
        EXPECT_EQ(typed->GetSize().cx, need.cx);
        EXPECT_EQ(typed->GetSize().cy, need.cy);
        EXPECT_TRUE(ShowsTextWhole(*typed));
        typed->FindProperty("Appearance.Text")->SetValue(CTQValue(""), nullptr);
        EXPECT_EQ(typed->GetSize().cx, 12);
        EXPECT_EQ(typed->GetSize().cy, 11);
        typed->FindProperty("Appearance.Text")->SetValue(CTQValue("Text Label"), nullptr);
        shown.push_back({"typed", typed->GetSize(), "Text Label"});
        ASSERT_TRUE(opened.document.Save(path)) << view.text;
    }
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    const auto labels = ViewsOf<CLabelObjectView>(again);
    ASSERT_EQ(labels.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The canvas lists the last made first.
        const CLabelObjectView* label = labels[labels.size() - 1 - i];
        EXPECT_EQ(label->GetText(), shown[i].text) << shown[i].name;
        EXPECT_EQ(label->GetSize().cx, shown[i].size.cx) << shown[i].name;
        EXPECT_EQ(label->GetSize().cy, shown[i].size.cy) << shown[i].name;
        EXPECT_TRUE(ShowsTextWhole(*label)) << shown[i].name;
    }
}

TEST_F(GuiObjectsKernelTest, ANewLabelShowsItsDefaultTextLookAndTheClassTexts)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    auto* label = dynamic_cast<CLabelObjectView*>(opened.canvas.AddGuiObject(kGuiObjectLabel, {100, 250}));
    ASSERT_NE(label, nullptr);
    std::string family;
    const CTQTextInRect text = label->TextLayout(family);
    EXPECT_EQ(family, "Tahoma");
    EXPECT_EQ(label->FindProperty("Appearance.FontColor")->GetValue().GetColor(),
              OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOWTEXT);
    EXPECT_TRUE(label->IsTransparent());
    EXPECT_EQ(label->GetBorderSize(), 0);
    EXPECT_EQ(label->GetSize().cx, 150);
    EXPECT_EQ(label->GetSize().cy, 30);
    EXPECT_EQ(text.marginX, 5);
    EXPECT_TRUE(text.mirror);
    EXPECT_EQ(text.backColor, RGB(255, 255, 255));
    EXPECT_STREQ(label->FindProperty("Signature.ClassName")->GetValue().GetString(), "Label");
    EXPECT_STREQ(label->FindProperty("Signature.CatalogName")->GetValue().GetString(), "GUI Objects");
    EXPECT_FALSE(label->FindProperty("Signature.CatalogName")->IsEnabled());
    CTQString tip;
    EXPECT_TRUE(label->GetToolTip({0, 0}, kHitBody, 0, tip));
    EXPECT_STREQ(tip, "Label");
    opened.canvas.DescribeSelection();
    EXPECT_EQ(opened.frame.title, "Label");
    EXPECT_EQ(opened.frame.detailed, "Label");
}

TEST_F(GuiObjectsKernelTest, APatchPinsHintAndDescriptionNameIt)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CPatchPinView* pin = AddPin(opened, "gain", {300, 250});
    ASSERT_NE(pin, nullptr);
    CTQString tip;
    EXPECT_TRUE(pin->GetToolTip({0, 0}, kHitBody, 0, tip));
    EXPECT_STREQ(tip, "<Patch Pin> Name=\"gain\"");
    std::string title, shortText, detailed;
    pin->GetDescriptionTexts(title, shortText, detailed);
    EXPECT_EQ(title, "PatchPin");
    EXPECT_EQ(shortText, "PatchPin\n   Name     : gain\n");
    EXPECT_EQ(detailed, shortText);
    EXPECT_STREQ(pin->GetPatchPin()->GetName(), "gain");
}

// A renamed pin takes the colour of the pin it is named after; the colour of
// one pin of a name goes to the others of that name, and to no pin of an empty name.
TEST_F(GuiObjectsKernelTest, PatchPinsOfOneNameShareTheirFillColour)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CPatchPinView* a1 = AddPin(opened, "a", {100, 250});
    CPatchPinView* a2 = AddPin(opened, "a", {150, 250});
    CPatchPinView* a3 = AddPin(opened, "a", {200, 250});
    CPatchPinView* red = AddPin(opened, "red", {250, 250});
    CPatchPinView* unnamed1 = AddPin(opened, nullptr, {300, 250});
    CPatchPinView* unnamed2 = AddPin(opened, nullptr, {350, 250});
    ASSERT_TRUE(a1 && a2 && a3 && red && unnamed1 && unnamed2);
    EXPECT_EQ(opened.canvas.GetPatchPinNames(), (std::list<std::string>{"a", "red"}));
    EXPECT_EQ(a1->NameProperty().GetSuggestions().size(), 2u);

    a2->FillColorProperty().SetValue(CTQValue(COLORREF{RGB(0, 128, 0)}), nullptr);
    for (CPatchPinView* pin : {a1, a2, a3})
        EXPECT_EQ(pin->GetFillColor(), RGB(0, 128, 0));
    EXPECT_EQ(red->GetFillColor(), kPatchPinFillColor);

    red->FillColorProperty().SetValue(CTQValue(COLORREF{RGB(255, 0, 0)}), nullptr);
    unnamed1->NameProperty().SetValue(CTQValue("red"), nullptr);
    EXPECT_EQ(unnamed1->GetFillColor(), RGB(255, 0, 0));
    EXPECT_STREQ(unnamed1->GetPatchPin()->GetName(), "red");

    unnamed2->FillColorProperty().SetValue(CTQValue(COLORREF{RGB(0, 0, 255)}), nullptr);
    for (CPatchPinView* pin : {a1, a2, a3})
        EXPECT_EQ(pin->GetFillColor(), RGB(0, 128, 0));
    EXPECT_EQ(red->GetFillColor(), RGB(255, 0, 0));
}

// A colour edited in the property control on one pin of a name is one step;
// undone and redone, every pin of the name follows.
TEST_F(GuiObjectsKernelTest, AColourEditOnOnePinOfANameIsOneStepThatEveryPinOfTheNameFollows)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    const std::vector<CPatchPinView*> pins{AddPin(opened, "a", {100, 250}), AddPin(opened, "a", {150, 250}),
                                           AddPin(opened, "a", {200, 250})};
    CPatchPinView* other = AddPin(opened, "b", {250, 250});
    ASSERT_TRUE(pins[0] && pins[1] && pins[2] && other);
    const int steps = opened.canvas.GetHistory().UndoCount();
    opened.canvas.SelectOnly(pins[1]);
    CTQProperty& colour = pins[1]->FillColorProperty();
    const CTQValue green(COLORREF{RGB(0, 128, 0)});
    ASSERT_TRUE(opened.canvas.OnPropertyValueChanged(&colour, green));
    colour.SetValue(green, nullptr);
    EXPECT_EQ(opened.canvas.GetHistory().UndoCount(), steps + 1);
    const auto colours = [&] {
        std::vector<COLORREF> all;
        for (CPatchPinView* pin : pins)
            all.push_back(pin->GetFillColor());
        return all;
    };
    using Colours = std::vector<COLORREF>;
    EXPECT_EQ(colours(), (Colours(3, RGB(0, 128, 0))));
    opened.canvas.GetHistory().Undo();
    EXPECT_EQ(colours(), (Colours(3, kPatchPinFillColor)));
    opened.canvas.GetHistory().Redo();
    EXPECT_EQ(colours(), (Colours(3, RGB(0, 128, 0))));
    EXPECT_EQ(other->GetFillColor(), kPatchPinFillColor);
}

TEST_F(GuiObjectsKernelTest, APatchPinCannotBeRenamedWhileThePatchRuns)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CPatchPinView* pin = AddPin(opened, "x", {300, 250});
    ASSERT_NE(pin, nullptr);
    pin->UpdateCommands();
    EXPECT_TRUE(pin->NameProperty().IsEnabled());
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    pin->UpdateCommands();
    EXPECT_FALSE(pin->NameProperty().IsEnabled());
    opened.document.OnSystemStop();
    pin->UpdateCommands();
    EXPECT_TRUE(pin->NameProperty().IsEnabled());
}

// A pin stored at 10 by 40 is read as 20 by 40; its strips follow the orientation.
TEST_F(GuiObjectsKernelTest, AStoredPatchPinSizeIsRaisedToItsLimitAndItsStripsFollowTheOrientation)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Qev::IPatchPin* pin = patch->AddPatchPin();
        pin->AddPropertySet(kGuiMdi);
        SetGuiString(pin, "GuiObjectType", "PatchPin");
        SetGuiString(pin, "Appearance.Pos", "100;100");
        SetGuiString(pin, "Appearance.Size", "10;40");
        SetGuiString(pin, "Appearance.Orientation", "3");
        patch->SavePatch(path.c_str(), "", "");
    }
    view.text.clear();
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    const auto pins = ViewsOf<CPatchPinView>(opened);
    ASSERT_EQ(pins.size(), 1u);
    CPatchPinView* pin = pins[0];
    EXPECT_EQ(pin->GetSize().cx, 20);
    EXPECT_EQ(pin->GetSize().cy, 40);
    // Orientation 3: pin 0 on the right (side 1), pin 1 on the left (side 3).
    EXPECT_EQ(pin->GetLinkPin(0)->GetSide(), 1);
    EXPECT_EQ(pin->GetLinkPin(1)->GetSide(), 3);
    const CTQRectReal box = pin->GetBodyRect();
    EXPECT_EQ(pin->GetLinkPin(0)->GetRect().left, box.right - kPatchPinStrip);
    EXPECT_EQ(pin->GetLinkPin(1)->GetRect().right, box.left + kPatchPinStrip);
    EXPECT_EQ(pin->GetTextDirection(), 2);
    // 20 wide in orientation 3: the small font; turned to 2 (40 high) the frame's.
    EXPECT_EQ(pin->GetFontFamily(), "Small");
    pin->OrientationProperty().SetValue(CTQValue(2L), nullptr);
    EXPECT_EQ(pin->GetFontFamily(), "Tahoma");
    EXPECT_EQ(pin->GetLinkPin(0)->GetSide(), 4);
    // The missing fill colour keeps the default, unsaid.
    EXPECT_EQ(view.text.find("Error loading property \"Appearance.FillColor\""), std::string::npos) << view.text;
    EXPECT_EQ(pin->GetFillColor(), kPatchPinFillColor);
}

// Copy and paste of a label, a patch pin and their link to a block: every
// object gets a view with a new identifier.
TEST_F(GuiObjectsKernelTest, CopiedLabelsAndPatchPinsArePastedWithTheirViewsAndLinks)
{
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        CPatchPinView* pin = AddPin(opened, "out", {300, 250});
        ASSERT_NE(pin, nullptr);
        opened.document.GetPatch()->Link(
            Signature(opened.Block("delay")->GetBlock()).GetOutputs()->GetItem("output")->GetPin(), pin->GetPatchPin());
        ASSERT_TRUE(opened.document.Save(path)) << view.text;
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.AddGuiObject(kGuiObjectLabel, {100, 250});
    opened.canvas.SelectAll();
    const std::size_t before = opened.canvas.GetObjects().size();
    opened.canvas.OnEditCopy();
    opened.canvas.OnEditPaste();
    EXPECT_EQ(opened.canvas.GetObjects().size(), 2 * before);
    EXPECT_EQ(ViewsOf<CPatchPinView>(opened).size(), 2u);
    EXPECT_EQ(ViewsOf<CLabelObjectView>(opened).size(), 2u);
    EXPECT_EQ(opened.document.GetPatch()->GetPatchPins()->GetCount(), 2);
    EXPECT_EQ(opened.Links().size(), 6u);
    opened.canvas.GetHistory().Undo();
    EXPECT_EQ(opened.canvas.GetObjects().size(), before);
    EXPECT_EQ(opened.document.GetPatch()->GetPatchPins()->GetCount(), 1);
}

// A link drawn from a block's output to a patch pin ends where it was drawn,
// also after a save and a reopen.
TEST_F(GuiObjectsKernelTest, ALinkDrawnToAPatchPinKeepsItsEndsAfterAReopen)
{
    CTQPointReal source{}, target{};
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        CPatchPinView* pin = AddPin(opened, "out", {300, 250});
        ASSERT_NE(pin, nullptr);
        CBlockView* delay = opened.Block("delay");
        CTQLinkPin* from = delay->GetLinkPin(delay->FindOutputRecord("output").linkPinIndex);
        CTQLinkPin* to = pin->GetLinkPin(0);
        auto* link = new CLinkView();
        link->StartAt(from, from->GetAnchor());
        const CTQRectReal& strip = to->GetRect();
        link->ConnectTo(to, {strip.left + 7.3, (strip.top + strip.bottom) / 2});
        ASSERT_NE(link->GetLink(), nullptr);
        EXPECT_EQ(link->GetLink()->GetTargetPin(), pin->GetPatchPin());
        source = from->ToAbsolute(link->GetSourceOffset());
        target = to->ToAbsolute(link->GetTargetOffset());
        ASSERT_TRUE(opened.document.Save(path)) << view.text;
    }
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    const auto pins = ViewsOf<CPatchPinView>(again);
    ASSERT_EQ(pins.size(), 1u);
    CLinkView* back = nullptr;
    for (CLinkView* link : again.Links())
        if (link->GetTargetPin() == pins[0]->GetLinkPin(0))
            back = link;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTargetPatchPinIndex(), 0);
    const CTQPointReal targetAgain = back->GetTargetPin()->ToAbsolute(back->GetTargetOffset());
    const CTQPointReal sourceAgain = back->GetSourcePin()->ToAbsolute(back->GetSourceOffset());
    EXPECT_EQ(targetAgain.x, target.x);
    EXPECT_EQ(targetAgain.y, target.y);
    EXPECT_EQ(sourceAgain.x, source.x);
    EXPECT_EQ(sourceAgain.y, source.y);
}

// A name that would join pins the kernel cannot link is refused with 30107;
// the pin keeps its name.
TEST_F(GuiObjectsKernelTest, ARenameTheKernelRefusesReports30107AndKeepsTheName)
{
    {
        // "bus" feeds the scale (which asks for arithmetic on doubles); another pin is fed by a date.
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Qev::IPin* generatorOut = Signature(patch->GetBlock("generator")).GetOutputs()->GetItem("output")->GetPin();
        Qev::IPin* scaleIn = Signature(patch->GetBlock("scale")).GetInputs()->GetItem("input")->GetPin();
        patch->Unlink(generatorOut, scaleIn);
        Qev::IBlock* flag = Add(*patch.get(), "date_generator", "date");
        const auto pin = [&](const char* name, double x) {
            Qev::IPatchPin* made = patch->AddPatchPin();
            made->SetName(name);
            made->AddPropertySet(kGuiMdi);
            SetGuiPoint(made, "Appearance.Pos", x, 200);
            return made;
        };
        patch->Link(pin("bus", 100), scaleIn);
        patch->Link(generatorOut, pin("bus", 150));
        patch->Link(Signature(flag).GetOutputs()->GetItem("datetime")->GetPin(), pin("", 200));
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CPatchPinView* unnamed = nullptr;
    for (CPatchPinView* pin : ViewsOf<CPatchPinView>(opened))
        if (pin->GetName().empty())
            unnamed = pin;
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(opened.canvas.GetPatchPinNames(), (std::list<std::string>{"bus"}));
    view.text.clear();
    unnamed->NameProperty().SetValue(CTQValue("bus"), nullptr);
    EXPECT_NE(view.text.find("Error setting value \"Name\": Found a bad connection."), std::string::npos)
        << view.text;
    EXPECT_EQ(unnamed->GetName(), "");
    EXPECT_STREQ(unnamed->GetPatchPin()->GetName(), "");
    unnamed->NameProperty().SetValue(CTQValue("free"), nullptr);
    EXPECT_STREQ(unnamed->GetPatchPin()->GetName(), "free");
    EXPECT_EQ(opened.canvas.GetPatchPinNames(), (std::list<std::string>{"bus", "free"}));
}

// A label's margins grow it so that its text keeps its room; an empty text
// draws only the rectangle.
TEST_F(GuiObjectsKernelTest, ALabelsMarginsGrowItAroundItsTextAndAnEmptyTextDrawsOnlyItsRectangle)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    auto* label = dynamic_cast<CLabelObjectView*>(opened.canvas.AddGuiObject(kGuiObjectLabel, {100, 250}));
    ASSERT_NE(label, nullptr);
    label->FindProperty("Appearance.Transparent")->SetValue(CTQValue(false), nullptr);
    label->FindProperty("Appearance.BorderSize")->SetValue(CTQValue(1L), nullptr);
    opened.canvas.DeselectAll();  // no handles
    const auto kinds = [&] {
        canvas_test::RecordingSurface surface;
        label->Draw(surface);
        std::string drawn;
        for (const auto& shape : surface.shapes)
            drawn += shape.kind;
        return drawn;
    };
    EXPECT_EQ(kinds(), "FLT");
    const struct {
        double marginX, marginY;
    } cases[] = {{74, 5}, {75, 5}, {5, 15}, {0, 0}, {300, 200}};
    for (const auto& c : cases) {
        label->FindProperty("Appearance.Margins")->SetValue(CTQValue(CTQSizeReal{c.marginX, c.marginY}), nullptr);
        EXPECT_EQ(kinds(), "FLT") << c.marginX << ";" << c.marginY;
        const CTQSizeReal size = label->GetSize(), text = label->TextSize();
        EXPECT_EQ(size.cx, std::max(kLabelWidth, text.cx)) << c.marginX << ";" << c.marginY;
        EXPECT_EQ(size.cy, std::max(kLabelHeight, text.cy)) << c.marginX << ";" << c.marginY;
        EXPECT_GT(text.cx, 2 * c.marginX);
        EXPECT_GT(text.cy, 2 * c.marginY);
    }
    label->FindProperty("Appearance.Margins")->SetValue(CTQValue(CTQSizeReal{5, 5}), nullptr);
    EXPECT_EQ(label->GetSize().cx, kLabelWidth);
    EXPECT_EQ(label->GetSize().cy, kLabelHeight);
    label->FindProperty("Appearance.Text")->SetValue(CTQValue(""), nullptr);
    EXPECT_EQ(kinds(), "FL");
}

// Locate goes to the catalog bar with the object's class; a selection of a
// label, a pin and a block counts the GUI objects.
TEST_F(GuiObjectsKernelTest, LocateNamesTheClassAndTheSelectionCountsGuiObjects)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CGuiObjectView* label = opened.canvas.AddGuiObject(kGuiObjectLabel, {100, 250});
    CPatchPinView* pin = AddPin(opened, "p", {300, 250});
    ASSERT_TRUE(label && pin);
    label->ExecuteCommand(kCmdLocate, {0, 0}, kHitBody, 0);
    pin->ExecuteCommand(kCmdLocate, {0, 0}, kHitBody, 0);
    EXPECT_EQ(opened.frame.locatedGuiObjects, (std::vector<int>{kGuiObjectLabel, kGuiObjectPatchPin}));
    opened.canvas.DeselectAll();
    opened.canvas.Select(label);
    opened.canvas.Select(pin);
    opened.canvas.Select(opened.Block("delay"));
    opened.canvas.DescribeSelection();
    EXPECT_NE(opened.frame.detailed.find("     2 GUI Object(s)\n"), std::string::npos) << opened.frame.detailed;
}

// The pin's box: outlined black (red when selected) with corners of 10 units
// at the zoom, filled with its colour; its name in the outline's colour.
TEST_F(GuiObjectsKernelTest, APatchPinIsDrawnInItsColoursAtTheZoom)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CPatchPinView* pin = AddPin(opened, "p", {300, 250});
    ASSERT_NE(pin, nullptr);
    const struct {
        bool selected;
        double zoom;
        COLORREF pen;
        int corner;
    } cases[] = {{false, 1.0, RGB(0, 0, 0), 10}, {true, 1.0, RGB(255, 0, 0), 10}, {false, 2.0, RGB(0, 0, 0), 20}};
    for (const auto& c : cases) {
        opened.canvas.DeselectAll();
        if (c.selected)
            opened.canvas.Select(pin);
        opened.canvas.SetZoomFactor(c.zoom);
        canvas_test::RecordingSurface surface;
        pin->Draw(surface);
        ASSERT_GE(surface.shapes.size(), 3u);
        EXPECT_EQ(surface.shapes[0].kind, 'R');
        EXPECT_EQ(surface.shapes[0].color, c.pen) << c.selected;
        EXPECT_EQ(surface.shapes[0].width, c.corner) << c.zoom;
        EXPECT_EQ(surface.shapes[1].kind, 'R');
        EXPECT_EQ(surface.shapes[1].color, kPatchPinFillColor);
        EXPECT_EQ(surface.shapes[2].kind, 'T');
        EXPECT_EQ(surface.shapes[2].color, c.pen);
    }
}

}  // namespace gui_objects_kernel_test
}  // namespace qev::editor

