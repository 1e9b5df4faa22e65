#include "hosts/controls/model/property.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/model/property_test_support.h"

namespace property_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tqc::testing::Int;
using tqc::testing::RecordingHandler;
using tqc::testing::StoreFile;
using tqc::testing::TextOf;

class XmlLibrary : public ::testing::Environment {
 public:
    void SetUp() override { tqc::XmlInitialize(); }
    void TearDown() override { tqc::XmlTerminate(); }
};
[[maybe_unused]] const auto* const kXmlLibrary = ::testing::AddGlobalTestEnvironment(new XmlLibrary);

CTQProperty_Integer* NewInteger(const char* name, CTQProperty* parent, int value = 0)
{
    return new CTQProperty_Integer(name, name, "", parent, Int(value), false);
}

// A heap property "Root" in the set with the sub-property "A" and, below it, "B".
struct ThreeLevels {
    explicit ThreeLevels(CTQPropertySet* set)
        : root(new CTQProperty_Integer("Root", "Root", "", nullptr, Int(1), set)),
          a(NewInteger("A", root, 2)),
          b(NewInteger("B", a, 3))
    {
    }
    CTQProperty_Integer* root;
    CTQProperty_Integer* a;
    CTQProperty_Integer* b;
};

// ---- Names, sets and handlers ---------------------------------------------------------

TEST(PropertyModel, NamesAreUniqueInASetAndAmongSubProperties)
{
    CTQPropertySet set;
    CTQProperty_Integer first("Width", "Width", "", nullptr, Int(1), &set);
    EXPECT_THROW(CTQProperty_Integer("Width", "Other", "", nullptr, Int(2), &set), CTQLogicException);
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetProperty(0), &first);
    EXPECT_EQ(first.GetValue().GetInt(), 1);

    CTQProperty_Integer child("Part", "Part", "", &first, Int(3), false);
    EXPECT_THROW(CTQProperty_Integer("Part", "Part", "", &first, Int(4), false), CTQLogicException);
    ASSERT_EQ(first.GetChildren().GetCount(), 1);
    EXPECT_EQ(first.GetChild("Part"), &child);
    EXPECT_THAT(first.GetAttachedProperties(), ElementsAre(&child));
    EXPECT_THAT(child.GetHandlers(), ElementsAre(&first));
    // Names compare byte by byte.
    EXPECT_EQ(set.Find("width"), nullptr);
    EXPECT_THROW(CTQProperty_Integer("Orphan", "", "", static_cast<CTQProperty*>(nullptr), Int(0), false),
                 CTQLogicException);
}

TEST(PropertyModel, SetLookupsAndTheirFailures)
{
    CTQPropertySet set;
    CTQProperty_Integer a("A", "", "", nullptr, Int(1), &set);
    CTQProperty_Integer b("B", "", "", nullptr, Int(2), &set);
    EXPECT_EQ(set.GetProperty("B"), &b);
    EXPECT_EQ(set.IndexOf("B"), 1);
    EXPECT_EQ(set.IndexOf("C"), -1);
    EXPECT_THROW(set.GetProperty("C"), CTQLogicException);
    EXPECT_THROW(set.Remove("C"), CTQLogicException);
    try {
        set.GetProperty(2);
        ADD_FAILURE();
    } catch (const CTQIndexException& e) {
        EXPECT_EQ(e.GetIndex(), 2);
        EXPECT_EQ(e.GetLowBound(), 0);
        EXPECT_EQ(e.GetHighBound(), 1);
    }
    set.Remove("A");
    EXPECT_EQ(set.GetProperty(0), &b);
    EXPECT_THROW(set.Add(&b), CTQLogicException);
    set.RemoveAll();
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(PropertyModel, HandlersAttachAndDetachInStep)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(0), nullptr);
    RecordingHandler h;
    h.Attach(&p);
    h.Attach(&p);
    EXPECT_EQ(p.GetHandlers().size(), 2u);
    p.SetValue(Int(1), nullptr);
    EXPECT_THAT(h.events, ElementsAre("value P was 0", "value P was 0"));
    h.Detach(&p);
    EXPECT_EQ(p.GetHandlers().size(), 1u);
    h.Detach(&p);
    EXPECT_THROW(h.Detach(&p), CTQLogicException);
    {
        RecordingHandler gone;
        gone.Attach(&p);
    }
    EXPECT_THAT(p.GetHandlers(), IsEmpty());
    {
        CTQProperty_Integer q("Q", "", "", nullptr, Int(0), nullptr);
        h.Attach(&q);
    }
    EXPECT_THAT(h.GetAttachedProperties(), IsEmpty());
}

// ---- Setting values --------------------------------------------------------------------

TEST(PropertyModel, ANullValueMakesTheValueNullOfItsOwnTypeWithoutValidation)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(5), nullptr);
    p.SetDomain({CTQDomainT<int>::bdInclusive, 1, CTQDomainT<int>::bdInclusive, 9});
    RecordingHandler h;
    h.Attach(&p);
    for (CTQValue::EValueType type : {CTQValue::vtString, CTQValue::vtMatrixReal, CTQValue::vtInt}) {
        p.SetValue(Int(5), nullptr);
        h.events.clear();
        p.SetValue(CTQValue(type), nullptr);
        EXPECT_EQ(p.GetValue().GetType(), CTQValue::vtInt);
        EXPECT_TRUE(p.GetValue().IsNull());
        EXPECT_THAT(h.events, ElementsAre("value P was 5"));
    }
}

TEST(PropertyModel, AValueConvertsToThePropertysType)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(0), nullptr);
    p.SetValue(CTQValue("42"), nullptr);
    EXPECT_EQ(p.GetValue().GetInt(), 42);
    p.SetValue(CTQValue(2.5), nullptr);
    EXPECT_EQ(p.GetValue().GetInt(), 3);
}

TEST(PropertyModel, RefusedValuesChangeNothingAndTellNobody)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(5), nullptr);
    p.SetDomain({CTQDomainT<int>::bdInclusive, 0, CTQDomainT<int>::bdInclusive, 9});
    RecordingHandler h;
    h.Attach(&p);
    const CTQValue refused[] = {CTQValue("five"), Int(10), CTQValue(CTQPointReal{1, 2}), CTQValue()};
    for (const CTQValue& value : refused)
        EXPECT_THROW(p.SetValue(value, nullptr), CTQLogicException);
    EXPECT_EQ(p.GetValue().GetInt(), 5);
    EXPECT_THAT(h.events, IsEmpty());
}

TEST(PropertyModel, TheHandlerNamedIsLeftOutAndTheOthersGetThePreviousValue)
{
    CTQProperty_String p("P", "", "", nullptr, CTQValue("old"), nullptr);
    RecordingHandler first;
    RecordingHandler second;
    RecordingHandler third;
    first.Attach(&p);
    second.Attach(&p);
    third.Attach(&p);
    p.SetValue(CTQValue("new"), &second);
    EXPECT_THAT(first.events, ElementsAre("value P was old"));
    EXPECT_THAT(second.events, IsEmpty());
    EXPECT_THAT(third.events, ElementsAre("value P was old"));
}

// Detaches another handler, or throws, when it is told of a value.
class MeddlingHandler : public CTQPropertyHandler {
 public:
    void OnChangedProperty(CTQProperty* property, const CTQValue&) override
    {
        ++calls;
        if (victim)
            victim->Detach(property);
        if (fail)
            throw CTQLogicException("handler");
    }
    CTQPropertyHandler* victim = nullptr;
    bool fail = false;
    int calls = 0;
};

TEST(PropertyModel, AHandlerDetachedDuringANotificationIsNotToldAnyMore)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(0), nullptr);
    MeddlingHandler meddler;
    RecordingHandler later;
    meddler.Attach(&p);
    later.Attach(&p);
    meddler.victim = &later;
    p.SetValue(Int(1), nullptr);
    EXPECT_EQ(meddler.calls, 1);
    EXPECT_THAT(later.events, IsEmpty());
    EXPECT_THAT(p.GetHandlers(), ElementsAre(&meddler));
}

TEST(PropertyModel, AFailingHandlerLeavesTheValueSetAndTheHandlersBeforeItTold)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(0), nullptr);
    RecordingHandler before;
    MeddlingHandler failing;
    RecordingHandler after;
    before.Attach(&p);
    failing.Attach(&p);
    after.Attach(&p);
    failing.fail = true;
    EXPECT_THROW(p.SetValue(Int(7), nullptr), CTQLogicException);
    EXPECT_EQ(p.GetValue().GetInt(), 7);
    EXPECT_THAT(before.events, ElementsAre("value P was 0"));
    EXPECT_THAT(after.events, IsEmpty());
}

// Counts the parent's OnChildValueChanged.
class CountingParent : public CTQProperty_Integer {
 public:
    using CTQProperty_Integer::CTQProperty_Integer;
    void OnChildValueChanged() override { ++childChanges; }
    int childChanges = 0;
};

TEST(PropertyModel, AParentHearsItsSubPropertiesAndIsToldAfterEachOfTheirValues)
{
    CountingParent parent("Parent", "", "", nullptr, Int(0), nullptr);
    RecordingHandler h;
    h.Attach(&parent);
    CTQProperty_Integer child("Child", "", "", &parent, Int(0), false);
    child.SetValue(Int(4), nullptr);
    EXPECT_EQ(parent.childChanges, 1);
    child.SetValue(Int(5), &parent);
    EXPECT_EQ(parent.childChanges, 2);
    EXPECT_THAT(h.events, IsEmpty());
}

TEST(PropertyModel, CopyValueFromCopiesOneLevelOfOrdinarySubProperties)
{
    CTQProperty_Integer source("S", "", "", nullptr, Int(1), nullptr);
    CTQProperty_Integer s1("C1", "", "", &source, Int(11), false);
    CTQProperty_Integer s2("C2", "", "", &source, Int(12), true);
    CTQProperty_Integer deep("D", "", "", &s1, Int(111), false);
    CTQProperty_Integer target("T", "", "", nullptr, Int(0), nullptr);
    CTQProperty_Integer t1("C1", "", "", &target, Int(0), false);
    CTQProperty_Integer t2("C2", "", "", &target, Int(0), true);
    CTQProperty_Integer tdeep("D", "", "", &t1, Int(0), false);
    RecordingHandler h;
    h.Attach(&target);
    h.Attach(&t1);
    target.CopyValueFrom(source);
    EXPECT_EQ(target.GetValue().GetInt(), 1);
    EXPECT_EQ(t1.GetValue().GetInt(), 11);
    EXPECT_EQ(t2.GetValue().GetInt(), 0);
    EXPECT_EQ(tdeep.GetValue().GetInt(), 0);
    EXPECT_THAT(h.events, ElementsAre("value T was 0", "value C1 was 0"));
}

TEST(PropertyModel, CopyValuesFromAShorterSetThrowsAnIndexException)
{
    CTQPropertySet longer;
    CTQProperty_Integer a("A", "", "", nullptr, Int(0), &longer);
    CTQProperty_Integer b("B", "", "", nullptr, Int(0), &longer);
    CTQPropertySet shorter;
    CTQProperty_Integer c("C", "", "", nullptr, Int(9), &shorter);
    try {
        longer.CopyValuesFrom(shorter);
        ADD_FAILURE();
    } catch (const CTQIndexException& e) {
        EXPECT_EQ(e.GetIndex(), 1);
        EXPECT_EQ(e.GetHighBound(), 0);
    }
    EXPECT_EQ(a.GetValue().GetInt(), 9);
}

// ---- State flags ---------------------------------------------------------------------------

TEST(PropertyModel, ADisabledAncestorDisablesTheTreeAndEveryHandlerOfItIsTold)
{
    auto* set = new CTQPropertySet;
    ThreeLevels tree(set);
    RecordingHandler h;
    set->AttachHandler(&h);
    EXPECT_TRUE(tree.b->IsEnabled());
    tree.root->SetEnabled(false, nullptr);
    EXPECT_FALSE(tree.b->IsEnabled());
    EXPECT_FALSE(tree.a->IsEnabled());
    // Root's handlers: h and nobody else; A's: Root and h; B's: A and h.
    EXPECT_THAT(h.events, ElementsAre("enable Root", "enable A", "enable B"));
    EXPECT_EQ(tree.root->NotifyEnable(&h), 1);
    EXPECT_EQ(tree.b->NotifyEnable(&h), 0);
    tree.root->SetEnabled(true, nullptr);
    tree.a->SetEnabled(false, &h);
    EXPECT_FALSE(tree.b->IsEnabled());
    EXPECT_TRUE(tree.root->IsEnabled());
    set->DeleteWithProperties();
}

TEST(PropertyModel, EachStateSetterSendsItsNotification)
{
    struct Case {
        const char* expected;
        void (*change)(CTQProperty&, CTQPropertyHandler*);
    };
    const Case cases[] = {
        {"selector P", [](CTQProperty& p, CTQPropertyHandler* e) { p.SetSelectable(true, e); }},
        {"selector P", [](CTQProperty& p, CTQPropertyHandler* e) { p.SetSelectorEnabled(false, e); }},
        {"select P", [](CTQProperty& p, CTQPropertyHandler* e) { p.SetSelected(true, e); }},
        {"enable P", [](CTQProperty& p, CTQPropertyHandler* e) { p.SetEnabled(false, e); }},
        {"command P", [](CTQProperty& p, CTQPropertyHandler* e) { p.NotifyCommand(e); }},
        {"attributes P",
         [](CTQProperty& p, CTQPropertyHandler*) { static_cast<CTQProperty_Integer&>(p).SetDomain({}); }},
    };
    for (const Case& c : cases) {
        CTQProperty_Integer p("P", "", "", nullptr, Int(0), nullptr);
        RecordingHandler told;
        RecordingHandler left;
        told.Attach(&p);
        left.Attach(&p);
        c.change(p, &left);
        EXPECT_THAT(told.events, ElementsAre(c.expected));
        // Attribute notifications reach every handler.
        EXPECT_EQ(left.events.size(), std::string(c.expected).starts_with("attributes") ? 1u : 0u) << c.expected;
    }
}

TEST(PropertyModel, APropertyIsSelectedOnlyWhileItsSelectorIsShown)
{
    CTQProperty_Integer p("P", "", "", nullptr, Int(0), nullptr);
    EXPECT_FALSE(p.IsSelectable());
    EXPECT_TRUE(p.IsSelectorEnabled());
    p.SetSelected(true, nullptr);
    EXPECT_FALSE(p.IsSelected());
    p.SetSelectable(true, nullptr);
    EXPECT_TRUE(p.IsSelected());
}

// ---- Trees: clone and delete -----------------------------------------------------------------

TEST(PropertyModel, DeleteTreeDeletesOrdinarySubPropertiesAndLeavesTheSet)
{
    CTQPropertySet set;
    ThreeLevels tree(&set);
    CTQProperty_Integer* sibling = NewInteger("A2", tree.root, 4);
    RecordingHandler watcher;
    watcher.Attach(tree.a);
    watcher.Attach(tree.b);
    watcher.Attach(sibling);
    CTQProperty_Integer other("Other", "", "", nullptr, Int(0), &set);
    tree.root->DeleteTree();
    EXPECT_THAT(watcher.GetAttachedProperties(), IsEmpty());
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetProperty(0), &other);
}

TEST(PropertyModel, AClonedSetHasNewPropertiesWithTheSameContentAndNoHandlers)
{
    CTQPropertyCategory category("Display", "What is shown", true);
    CTQPropertySet set("name", "caption", "description");
    ThreeLevels tree(&set);
    tree.root->SetDomain({CTQDomainT<int>::bdInclusive, 0, CTQDomainT<int>::bdNone, 0});
    auto* text = new CTQProperty_String("Text", "Text caption", "About the text", &category, CTQValue("hello"), &set);
    text->SetMaxLength(8);
    RecordingHandler h;
    set.AttachHandler(&h);
    tree.root->SetEnabled(false, nullptr);
    text->SetSelectable(true, nullptr);
    h.events.clear();

    CTQPropertySet* copy = set.Clone();
    EXPECT_EQ(copy->GetName(), "name");
    EXPECT_EQ(copy->GetDescription(), "description");
    ASSERT_EQ(copy->GetCount(), 2);
    auto* root = static_cast<CTQProperty_Integer*>(copy->GetProperty("Root"));
    auto* copiedText = static_cast<CTQProperty_String*>(copy->GetProperty("Text"));
    EXPECT_NE(root, tree.root);
    EXPECT_EQ(root->GetOwnerSet(), copy);
    EXPECT_EQ(root->GetDomain(), tree.root->GetDomain());
    EXPECT_EQ(copiedText->GetCategory(), &category);
    EXPECT_EQ(copiedText->GetCaption(), "Text caption");
    EXPECT_EQ(copiedText->GetDescription(), "About the text");
    EXPECT_EQ(copiedText->GetMaxLength(), 8);
    EXPECT_EQ(TextOf(copiedText->GetValue()), "hello");
    EXPECT_TRUE(root->IsEnabled());
    EXPECT_FALSE(copiedText->IsSelectable());
    EXPECT_THAT(copiedText->GetHandlers(), IsEmpty());
    CTQProperty* b = root->GetChild("A")->GetChild("B");
    EXPECT_EQ(b->GetValue().GetInt(), 3);
    EXPECT_THAT(b->GetHandlers(), ElementsAre(root->GetChild("A")));

    root->SetValue(Int(50), nullptr);
    EXPECT_EQ(tree.root->GetValue().GetInt(), 1);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_THAT(h.events, IsEmpty());
    copy->DeleteWithProperties();
    tree.root->DeleteTree();
    text->DeleteTree();
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(PropertyModel, AssigningASetSharesItsProperties)
{
    auto* owner = new CTQPropertySet;
    CTQProperty_Integer* p = new CTQProperty_Integer("P", "", "", nullptr, Int(0), owner);
    CTQPropertySet shared;
    shared = *owner;
    ASSERT_EQ(shared.GetCount(), 1);
    EXPECT_EQ(shared.GetProperty(0), p);
    p->SetValue(Int(3), nullptr);
    EXPECT_EQ(shared.GetProperty(0)->GetValue().GetInt(), 3);
    shared.RemoveAll();
    owner->DeleteWithProperties();
}

TEST(PropertyModel, AttachHandlerWalksTheTreeFromTheLastPropertyEachBeforeItsSubProperties)
{
    auto* set = new CTQPropertySet;
    ThreeLevels tree(set);
    CTQProperty_Integer* last = new CTQProperty_Integer("Last", "", "", nullptr, Int(0), set);
    RecordingHandler h;
    set->AttachHandler(&h);
    EXPECT_THAT(h.GetAttachedProperties(), ElementsAre(last, tree.root, tree.a, tree.b));
    set->DeleteWithProperties();
    EXPECT_THAT(h.GetAttachedProperties(), IsEmpty());
}

// ---- Saving and loading ----------------------------------------------------------------------

TEST(PropertyModel, SavedPropertiesGoUnderTheirKeyAndTheirParentsName)
{
    StoreFile file;
    CTQPropertySet set;
    ThreeLevels tree(&set);
    CTQProperty_Trigger trigger("Go", "", "", static_cast<CTQPropertyCategory*>(nullptr), &set);
    NewInteger("Below", &trigger, 8);
    tree.a->SetValue(CTQValue(CTQValue::vtInt), nullptr);
    {
        auto store = file.Open(true);
        for (CTQProperty* p : set.GetProperties())
            p->Save(*store, "Editor\\Options");
        store->Close();
    }
    CTQXmlSettings store;
    store.Load(file.Path().c_str());
    EXPECT_EQ(store.ReadInteger("Editor/Options", "Root"), 1);
    EXPECT_TRUE(store.IsNull("Editor/Options/Root", "A"));
    EXPECT_EQ(store.ReadInteger("Editor/Options/Root/A", "B"), 3);
    std::list<CTQString> names;
    store.GetValueNames("Editor/Options", names);
    EXPECT_THAT(names, ElementsAre("Root"));
    store.GetSubKeyNames("Editor/Options", names);
    EXPECT_THAT(names, ElementsAre("Root"));
    tree.root->DeleteTree();
    trigger.GetChild("Below")->DeleteTree();
}

TEST(PropertyModel, LoadingNullNullsTheValueInPlaceAndTellsNobody)
{
    StoreFile file;
    auto store = file.Open(true);
    store->WriteNull("", "P");
    CTQProperty_Integer p("P", "", "", nullptr, Int(4), nullptr);
    RecordingHandler h;
    h.Attach(&p);
    p.Load(*store, "");
    EXPECT_TRUE(p.GetValue().IsNull());
    EXPECT_EQ(p.GetValue().GetType(), CTQValue::vtInt);
    EXPECT_THAT(h.events, IsEmpty());
    store->WriteInteger(6, "", "P");
    p.Load(*store, "");
    EXPECT_THAT(h.events, ElementsAre("value P was null"));
}

TEST(PropertyModel, ASubPropertyMissingFromTheStoreIsSkippedAndTheOthersLoad)
{
    StoreFile file;
    auto store = file.Open(true);
    CTQProperty_Integer root("Root", "", "", nullptr, Int(1), nullptr);
    CTQProperty_Integer a("A", "", "", &root, Int(2), false);
    CTQProperty_Integer b("B", "", "", &root, Int(3), false);
    CTQProperty_Integer c("C", "", "", &root, Int(4), false);
    root.Save(*store, "K");
    store->WriteInteger(20, "K/Root", "A");
    store->DeleteValue("K/Root", "B");
    store->WriteString("not a number", "K/Root", "C");
    store->WriteInteger(10, "K", "Root");
    root.Load(*store, "K");
    EXPECT_EQ(root.GetValue().GetInt(), 10);
    EXPECT_EQ(a.GetValue().GetInt(), 20);
    EXPECT_EQ(b.GetValue().GetInt(), 3);
    EXPECT_EQ(c.GetValue().GetInt(), 4);
    // The property's own value missing, or of the wrong form, is its caller's failure.
    store->DeleteValue("K", "Root");
    EXPECT_THROW(root.Load(*store, "K"), CTQXmlException);
    EXPECT_THROW(root.Load(*store, "Nowhere"), CTQXmlException);
    store->WriteString("ten", "K", "Root");
    EXPECT_THROW(root.Load(*store, "K"), CTQXmlException);
    EXPECT_EQ(root.GetValue().GetInt(), 10);
}

TEST(PropertyModel, AValueTheKindRefusesOnLoadIsThrownAndTheValueKept)
{
    StoreFile file;
    auto store = file.Open(true);
    CTQProperty_Integer p("P", "", "", nullptr, Int(5), nullptr);
    p.SetDomain({CTQDomainT<int>::bdInclusive, 0, CTQDomainT<int>::bdInclusive, 9});
    store->WriteInteger(99, "", "P");
    EXPECT_THROW(p.Load(*store, ""), CTQLogicException);
    EXPECT_EQ(p.GetValue().GetInt(), 5);
}

}  // namespace property_test
