#include "kernel/objects/class_kinds_impl.h"

#include <gtest/gtest.h>

#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/module_bitmaps.h"

namespace class_kinds_impl_test {

using Qev::CBlockClassImpl;

// Setter and getter of one kind of pin text.
struct pin_text_kind {
    const char* name;
    void (CBlockClassImpl::*set)(const char*, const char*);
    const char* (CBlockClassImpl::*get)(const char*) const;
};

const pin_text_kind kPinTextKinds[] = {
    {"input name", &CBlockClassImpl::SetInputName, &CBlockClassImpl::GetInputName},
    {"input description", &CBlockClassImpl::SetInputDescription, &CBlockClassImpl::GetInputDescription},
    {"output name", &CBlockClassImpl::SetOutputName, &CBlockClassImpl::GetOutputName},
    {"output description", &CBlockClassImpl::SetOutputDescription, &CBlockClassImpl::GetOutputDescription},
    {"parameter name", &CBlockClassImpl::SetParameterName, &CBlockClassImpl::GetParameterName},
    {"parameter description", &CBlockClassImpl::SetParameterDescription,
     &CBlockClassImpl::GetParameterDescription},
};

TEST(BlockClass, PinTextsAreKeptPerKindAndExactId)
{
    for (const pin_text_kind& kind : kPinTextKinds) {
        SCOPED_TRACE(kind.name);
        CBlockClassImpl blockClass(nullptr, "delay", "Delay", "");
        (blockClass.*kind.set)("a", "first");
        (blockClass.*kind.set)("a", "second");
        (blockClass.*kind.set)("A", "upper");
        EXPECT_STREQ((blockClass.*kind.get)("a"), "second");
        EXPECT_STREQ((blockClass.*kind.get)("A"), "upper");
        EXPECT_EQ((blockClass.*kind.get)("b"), nullptr);
        // No other kind answers for the id.
        for (const pin_text_kind& other : kPinTextKinds) {
            if (&other != &kind) {
                EXPECT_EQ((blockClass.*other.get)("a"), nullptr) << other.name;
            }
        }
    }
}

TEST(BlockClass, ClassTextsAndBitmapThroughTheInterface)
{
    CBlockClassImpl blockClass(nullptr, "delay", "Delay", "Delays its input");
    Qev::IBlockClass* interface = &blockClass;
    interface->SetName("Wait");
    interface->SetNotes("Notes");
    Qev::HBITMAP callers = new Qev::HBITMAP__{tqc::draw::CTQBitmap(2, 2)};
    Qev::HBITMAP first = interface->SetBitmap(callers);
    Qev::HBITMAP second = interface->SetBitmap(callers);
    Qev::DeleteBitmap(callers);
    EXPECT_NE(first, callers);
    EXPECT_EQ(interface->GetBitmap(), second);
    EXPECT_STREQ(interface->GetName(), "Wait");
    EXPECT_STREQ(interface->GetNotes(), "Notes");
    EXPECT_STREQ(interface->GetDescription(), "Delays its input");
}

TEST(ConverterClass, CatalogIdsComeBeforeClassIdsInTheConstructor)
{
    const Qev::CDatatypeConverterClassImpl converter(nullptr, "int-to-image", "Int to image", "", "kernel", "base",
                                                     "int", "image", 2);
    EXPECT_STREQ(converter.GetSourceCatalogID(), "kernel");
    EXPECT_STREQ(converter.GetSourceClassID(), "int");
    EXPECT_STREQ(converter.GetDestCatalogID(), "base");
    EXPECT_STREQ(converter.GetDestClassID(), "image");
    EXPECT_EQ(converter.GetPrecisionDelta(), 2);
}

TEST(DeviceClass, ReportsItsSharedFlag)
{
    EXPECT_TRUE(Qev::CDeviceClassImpl(nullptr, "midi_in", "MIDI in", "", true).IsShared());
    EXPECT_FALSE(Qev::CDeviceClassImpl(nullptr, "camera", "Camera", "", false).IsShared());
}

TEST(CompositeDatatypeClass, StartsWithEmptyCollections)
{
    Qev::CCompositeDatatypeClassImpl list(nullptr, "list", "List", "");
    EXPECT_TRUE(list.GetDatatypeClasses()->IsEmpty());
    EXPECT_EQ(list.GetInterfaces()->GetCount(), 0);

    list.GetInterfaces()->Add("kernel", "container");
    Qev::CDatatypeClassImpl* member = new Qev::CDatatypeClassImpl(nullptr, "int", "Integer", "");
    list.GetDatatypeClasses()->SetItem(member, "element");
    const Qev::CCompositeDatatypeClassImpl& constant = list;
    EXPECT_EQ(constant.GetDatatypeClasses()->GetItem("element"), member);
    EXPECT_TRUE(constant.GetInterfaces()->Contains("kernel", "container"));
}

// The items of a category as (label, name, description), in collection order.
std::vector<std::vector<std::string>> ItemsOf(const Qev::CCategoryClassImpl& category)
{
    std::vector<std::vector<std::string>> items;
    const Qev::ILabelledCollection<Qev::ICategoryItem>* collection = category.GetItems();
    auto* it = collection->Begin();
    auto* end = collection->End();
    it->AddRef();
    end->AddRef();
    for (; !it->IsEqual(end); it->Next())
        items.push_back({it->GetLabel(), it->GetConst()->GetName(), it->GetConst()->GetDescription()});
    it->Release();
    end->Release();
    return items;
}

TEST(CategoryClass, ItemsComeInItemIdOrderAndAreReplacedAsAWhole)
{
    Qev::CCategoryClassImpl category(nullptr, "development_stage", "Development stage", "");
    EXPECT_EQ(category.GetItems()->GetCount(), 0);
    EXPECT_TRUE(ItemsOf(category).empty());

    category.SetItems({{"beta", {"Beta", "Being tested"}}, {"alpha", {"Alpha", "Early"}}});
    const std::vector<std::vector<std::string>> expected = {{"alpha", "Alpha", "Early"},
                                                            {"beta", "Beta", "Being tested"}};
    EXPECT_EQ(ItemsOf(category), expected);
    EXPECT_STREQ(category.GetItems()->GetItem("beta")->GetDescription(), "Being tested");

    category.SetItems({{"stable", {"Stable", ""}}});
    EXPECT_EQ(ItemsOf(category), (std::vector<std::vector<std::string>>{{"stable", "Stable", ""}}));
    try {
        category.GetItems()->GetItem("alpha");
        FAIL() << "an absent item id must raise";
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "CLabelledCollectionImpl -- item not found");
    }
}

}  // namespace class_kinds_impl_test
