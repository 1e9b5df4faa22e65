#include "hosts/controls/model/compound_properties.h"

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/model/property_test_support.h"

namespace compound_properties_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tqc::testing::Int;
using tqc::testing::RecordingHandler;
using tqc::testing::StoreFile;
using tqc::testing::TextOf;

CTQPropertyCategory* const kNoCategory = nullptr;

int PartInt(const CTQProperty& p, const char* part) { return p.GetChild(part)->GetValue().GetInt(); }

std::vector<int> ColorParts(const CTQProperty& p)
{
    return {PartInt(p, "SubProp:Red"), PartInt(p, "SubProp:Green"), PartInt(p, "SubProp:Blue")};
}

// Answers the size question as told and counts the questions.
struct SizeAnswers {
    explicit SizeAnswers(bool yes)
    {
        CTQProperty_MatrixInt::SetSizeQuestion([this, yes](const char* text, const char* title) {
            ++asked;
            lastText = text;
            lastTitle = title;
            return yes;
        });
    }
    ~SizeAnswers() { CTQProperty_MatrixInt::SetSizeQuestion(nullptr); }
    int asked = 0;
    std::string lastText;
    std::string lastTitle;
};

CTQMatrix Sequence(int rows, int columns)
{
    CTQMatrix m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = r * 1000 + c;
    return m;
}

LOGFONTA Font(const char* face, LONG height, LONG weight)
{
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, face);
    font.lfHeight = height;
    font.lfWeight = weight;
    return font;
}

// ---- Colour -------------------------------------------------------------------------------

TEST(CompoundProperties, AColourAndItsComponents)
{
    CTQProperty_Color color("Back", "", "", kNoCategory, CTQValue(COLORREF{0x302FF}), nullptr);
    EXPECT_EQ(ColorParts(color), (std::vector<int>{255, 2, 3}));
    RecordingHandler h;
    h.Attach(&color);
    h.Attach(color.GetChild("SubProp:Green"));
    color.GetChild("SubProp:Green")->SetValue(Int(16), &h);
    EXPECT_EQ(color.GetValue().GetColor(), 0x310FFu);
    EXPECT_EQ(ColorParts(color), (std::vector<int>{255, 16, 3}));
    // The whole tells its handlers after its parts have their normalised values.
    EXPECT_THAT(h.events, ElementsAre("value SubProp:Green was 16", "value Back was 255; 2; 3"));
    h.events.clear();
    color.SetValue(CTQValue(COLORREF{0x010203}), nullptr);
    EXPECT_EQ(ColorParts(color), (std::vector<int>{3, 2, 1}));
    EXPECT_THAT(h.events, ElementsAre("value SubProp:Green was 16", "value Back was 255; 16; 3"));
    EXPECT_THROW(color.GetChild("SubProp:Blue")->SetValue(Int(300), nullptr), CTQLogicException);
    EXPECT_EQ(color.GetValue().GetColor(), 0x010203u);
    EXPECT_EQ(color.GetChild("SubProp:Red")->GetDescription(), "Red Component");
    EXPECT_EQ(color.GetDefaultColor(), 0xFFFFFFFFu);
}

TEST(CompoundProperties, ASystemColourShowsItsRgbComponents)
{
    const COLORREF window = tqc::GetSysColor(COLOR_WINDOW);
    tqc::SetSysColor(COLOR_WINDOW, RGB(10, 20, 30));
    CTQProperty_Color color("Back", "", "", kNoCategory, CTQValue(COLORREF{OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW}),
                            nullptr);
    EXPECT_EQ(ColorParts(color), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(color.GetValue().GetColor(), OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW);
    tqc::SetSysColor(COLOR_WINDOW, window);
}

TEST(CompoundProperties, ANullColourHasNullPartsAndAPartChangeThenFails)
{
    CTQProperty_Color color("Back", "", "", kNoCategory, CTQValue(CTQValue::vtColor), nullptr);
    for (const char* part : {"SubProp:Red", "SubProp:Green", "SubProp:Blue"})
        EXPECT_TRUE(color.GetChild(part)->GetValue().IsNull()) << part;
    EXPECT_THROW(color.GetChild("SubProp:Red")->SetValue(Int(1), nullptr), CTQLogicException);
    EXPECT_EQ(PartInt(color, "SubProp:Red"), 1);
    EXPECT_TRUE(color.GetValue().IsNull());
}

TEST(CompoundProperties, AColourItsPartsCannotShowIsRefusedWithValueAndPartsKept)
{
    CTQProperty_Color color("Back", "", "", kNoCategory, CTQValue(COLORREF{0x302FF}), nullptr);
    RecordingHandler h;
    h.Attach(&color);
    EXPECT_THROW(color.SetValue(CTQValue(CLR_DEFAULT), nullptr), CTQCOMException);
    EXPECT_EQ(color.GetValue().GetColor(), 0x302FFu);
    EXPECT_EQ(ColorParts(color), (std::vector<int>{255, 2, 3}));
    EXPECT_THAT(h.events, IsEmpty());
    EXPECT_THROW(CTQProperty_Color("Fore", "", "", kNoCategory, CTQValue(CLR_DEFAULT), nullptr), CTQCOMException);
}

// ---- Font -----------------------------------------------------------------------------------

TEST(CompoundProperties, AFontAndItsParts)
{
    LOGFONTA record = Font("Courier", -16, 700);
    record.lfCharSet = 204;
    record.lfItalic = 1;
    record.lfQuality = 4;
    CTQProperty_Font font("Font", "", "", kNoCategory, CTQValue(&record), nullptr);
    EXPECT_EQ(TextOf(font.GetChild("SubProp:Name")->GetValue()), "Courier");
    EXPECT_DOUBLE_EQ(font.GetChild("SubProp:Size")->GetValue().GetDouble(), 12.0);
    EXPECT_TRUE(font.GetChild("SubProp:Bold")->GetValue().GetBool());
    EXPECT_TRUE(font.GetChild("SubProp:Italic")->GetValue().GetBool());
    EXPECT_FALSE(font.GetChild("SubProp:Underline")->GetValue().GetBool());

    font.GetChild("SubProp:Bold")->SetValue(CTQValue(false), nullptr);
    const LOGFONTA* after = font.GetValue().GetFont();
    EXPECT_EQ(after->lfWeight, 400);
    EXPECT_STREQ(after->lfFaceName, "Courier");
    EXPECT_EQ(after->lfHeight, -16);
    EXPECT_EQ(after->lfCharSet, 204);
    EXPECT_EQ(after->lfQuality, 4);
    EXPECT_EQ(after->lfItalic, 1);

    font.GetChild("SubProp:Size")->SetValue(CTQValue(8.0), nullptr);
    EXPECT_EQ(font.GetValue().GetFont()->lfHeight, -10);
    font.GetChild("SubProp:Name")->SetValue(CTQValue("A face name of more than thirty-one characters"), nullptr);
    EXPECT_STREQ(font.GetValue().GetFont()->lfFaceName, "A face name of more than thirty");
    EXPECT_EQ(TextOf(font.GetChild("SubProp:Name")->GetValue()), "A face name of more than thirty");
    EXPECT_THROW(font.GetChild("SubProp:Size")->SetValue(CTQValue(-1.0), nullptr), CTQLogicException);
}

TEST(CompoundProperties, ANullFontRefusesPartChanges)
{
    CTQProperty_Font font("Font", "", "", kNoCategory, CTQValue(CTQValue::vtFont), nullptr);
    EXPECT_TRUE(font.GetChild("SubProp:Name")->GetValue().IsNull());
    EXPECT_THROW(font.GetChild("SubProp:Bold")->SetValue(CTQValue(true), nullptr), CTQLogicException);
    EXPECT_TRUE(font.GetValue().IsNull());
}

TEST(CompoundProperties, AFontTheWindowLayerCannotMakeIsRefused)
{
    CTQProperty_Font::SetFontTest([](const LOGFONTA& f) { return std::strcmp(f.lfFaceName, "Missing") != 0; });
    LOGFONTA arial = Font("Arial", -13, 400);
    LOGFONTA missing = Font("Missing", -13, 400);
    CTQProperty_Font font("Font", "", "", kNoCategory, CTQValue(&arial), nullptr);
    EXPECT_THROW(font.SetValue(CTQValue(&missing), nullptr), CTQLogicException);
    EXPECT_THROW(font.GetChild("SubProp:Name")->SetValue(CTQValue("Missing"), nullptr), CTQLogicException);
    EXPECT_STREQ(font.GetValue().GetFont()->lfFaceName, "Arial");
    CTQProperty_Font::SetFontTest(nullptr);
    EXPECT_NO_THROW(font.SetValue(CTQValue(&missing), nullptr));
}

// ---- Real point and size ---------------------------------------------------------------------

TEST(CompoundProperties, ASizeRefusesANegativeWidthAndAcceptsZero)
{
    CTQProperty_SizeReal size("Size", "", "Extent", kNoCategory, CTQValue(CTQSizeReal{2, 3}), nullptr);
    EXPECT_THROW(size.GetChild("SubProp:Width")->SetValue(CTQValue(-1.0), nullptr), CTQLogicException);
    EXPECT_THROW(size.SetValue(CTQValue(CTQSizeReal{-1, 3}), nullptr), CTQLogicException);
    EXPECT_EQ(size.GetValue().GetSize().cx, 2.0);
    size.GetChild("SubProp:Width")->SetValue(CTQValue(0.0), nullptr);
    EXPECT_EQ(size.GetValue().GetSize().cx, 0.0);
    EXPECT_EQ(size.GetValue().GetSize().cy, 3.0);
    EXPECT_EQ(size.GetInfoText(), "Extent\nWidth: [ 0, +Inf ); Height:[ 0, +Inf );");
}

TEST(CompoundProperties, APointAndItsDomains)
{
    CTQProperty_PointReal point("Origin", "", "Where", kNoCategory, CTQValue(CTQPointReal{-4.5, 7}), nullptr);
    EXPECT_EQ(point.GetChild("SubProp:X")->GetValue().GetDouble(), -4.5);
    EXPECT_EQ(point.GetInfoText(), "Where\nX: ( -Inf, +Inf ); Y:( -Inf, +Inf );");
    RecordingHandler h;
    h.Attach(&point);
    using R = CTQDomainT<double>;
    point.SetDomains({R::bdInclusive, -10, R::bdInclusive, 10}, {R::bdExclusive, 0, R::bdNone, 0});
    EXPECT_THAT(h.events, ElementsAre("attributes Origin"));
    EXPECT_EQ(point.GetYDomain().GetText(), "( 0, +Inf )");
    EXPECT_THROW(point.SetValue(CTQValue(CTQPointReal{11, 1}), nullptr), CTQLogicException);
    point.GetChild("SubProp:Y")->SetValue(CTQValue(0.25), nullptr);
    EXPECT_EQ(point.GetValue().GetPointReal().y, 0.25);
    EXPECT_EQ(point.GetValue().GetPointReal().x, -4.5);
}

// ---- Matrices -------------------------------------------------------------------------------------

TEST(CompoundProperties, ConfirmSizeAsksForEveryShapeOf4096ElementsOrMore)
{
    struct Case {
        int rows;
        int columns;
        bool asks;
    };
    const Case cases[] = {{63, 65, false}, {64, 63, false}, {4095, 1, false}, {0, 100000, false},
                          {64, 64, true},  {4096, 1, true},  {1, INT32_MAX, true}, {46340, 46340, true}};
    for (const Case& c : cases) {
        SizeAnswers no(false);
        EXPECT_EQ(CTQProperty_MatrixInt::ConfirmSize(c.rows, c.columns), !c.asks) << c.rows << "x" << c.columns;
        EXPECT_EQ(no.asked, c.asks ? 1 : 0) << c.rows << "x" << c.columns;
    }
    SizeAnswers yes(true);
    EXPECT_TRUE(CTQProperty_MatrixInt::ConfirmSize(64, 64));
    EXPECT_EQ(yes.lastTitle, "Warning");
    CTQString text;
    tqc::LoadSharedString(text, 5533);
    EXPECT_EQ(yes.lastText, text.GetString());
}

TEST(CompoundProperties, ConfirmSizeRefusesShapesWhoseCountLeavesThe32BitRange)
{
    // Each product wraps in 32 bits to a count below 4096 (0 for 65536 x 65536).
    const std::pair<int, int> refused[] = {{65536, 65536}, {-1, 5000}, {5000, -1}, {46341, 46341}, {2, INT32_MAX}};
    for (const auto& [rows, columns] : refused) {
        SizeAnswers yes(true);
        EXPECT_THROW(CTQProperty_MatrixInt::ConfirmSize(rows, columns), CTQLogicException) << rows << "x" << columns;
        EXPECT_EQ(yes.asked, 0);
    }
}

TEST(CompoundProperties, WithoutAQuestionALargeMatrixIsRefused)
{
    CTQProperty_MatrixInt::SetSizeQuestion(nullptr);
    EXPECT_FALSE(CTQProperty_MatrixInt::ConfirmSize(64, 64));
    EXPECT_TRUE(CTQProperty_MatrixInt::ConfirmSize(64, 63));
}

TEST(CompoundProperties, AMatrixFollowsItsRowCount)
{
    CTQProperty_MatrixReal matrix("M", "", "", kNoCategory, CTQValue(Sequence(60, 50)), nullptr);
    CTQProperty* rows = matrix.GetChild("SubProp:NumRows");
    EXPECT_EQ(rows->GetValue().GetInt(), 60);
    EXPECT_EQ(PartInt(matrix, "SubProp:NumCols"), 50);
    EXPECT_EQ(matrix.GetChild("SubProp:NumCols")->GetCaption(), "Num. Colums");
    {
        SizeAnswers no(false);
        rows->SetValue(Int(40), nullptr);
        EXPECT_EQ(no.asked, 0);
        const CTQMatrix& m = matrix.GetValue().GetMatrixReal();
        ASSERT_EQ(m.GetRows(), 40);
        EXPECT_EQ(m.GetColumns(), 50);
        EXPECT_EQ(m(39, 49), 39049.0);
        RecordingHandler h;
        h.Attach(rows);
        rows->SetValue(Int(100), nullptr);
        EXPECT_EQ(no.asked, 1);
        EXPECT_EQ(rows->GetValue().GetInt(), 40);
        EXPECT_EQ(matrix.GetValue().GetMatrixReal().GetRows(), 40);
        // The part is put back while its own change is still being told.
        EXPECT_THAT(h.events, ElementsAre("value SubProp:NumRows was 100", "value SubProp:NumRows was 40"));
    }
    SizeAnswers yes(true);
    rows->SetValue(Int(100), nullptr);
    const CTQMatrix& m = matrix.GetValue().GetMatrixReal();
    ASSERT_EQ(m.GetRows(), 100);
    EXPECT_EQ(m(39, 0), 39000.0);
    EXPECT_EQ(m(99, 49), 0.0);
    matrix.GetChild("SubProp:NumCols")->SetValue(Int(2), nullptr);
    EXPECT_EQ(matrix.GetValue().GetMatrixReal().GetColumns(), 2);
    EXPECT_EQ(matrix.GetValue().GetMatrixReal()(1, 1), 1001.0);
}

TEST(CompoundProperties, ARowCountTheMatrixCannotHaveIsPutBack)
{
    SizeAnswers yes(true);
    CTQProperty_MatrixInt matrix("M", "", "", kNoCategory, CTQValue(CTQMatrixT<int>(1, 65536)), nullptr);
    CTQProperty* rows = matrix.GetChild("SubProp:NumRows");
    EXPECT_THROW(rows->SetValue(Int(65536), nullptr), CTQLogicException);
    EXPECT_EQ(yes.asked, 0);
    EXPECT_EQ(rows->GetValue().GetInt(), 1);
    EXPECT_EQ(matrix.GetValue().GetMatrixInt().GetRows(), 1);
    EXPECT_EQ(matrix.GetValue().GetMatrixInt().GetColumns(), 65536);
}

TEST(CompoundProperties, AMatrixWithoutRowsIsRefusedAndANullOneHasNullCounts)
{
    CTQProperty_MatrixInt matrix("M", "", "", kNoCategory, CTQValue(CTQMatrixT<int>(2, 3)), nullptr);
    EXPECT_THROW(matrix.SetValue(CTQValue(CTQMatrixT<int>(0, 3)), nullptr), CTQLogicException);
    EXPECT_EQ(matrix.GetValue().GetMatrixInt().GetRows(), 2);
    EXPECT_EQ(PartInt(matrix, "SubProp:NumRows"), 2);
    matrix.SetValue(CTQValue(CTQValue::vtMatrixInt), nullptr);
    EXPECT_TRUE(matrix.GetChild("SubProp:NumRows")->GetValue().IsNull());
    // Counts of a null matrix change nothing.
    matrix.GetChild("SubProp:NumRows")->SetValue(Int(5), nullptr);
    EXPECT_TRUE(matrix.GetValue().IsNull());
}

TEST(CompoundProperties, FixedCountsDisableTheirPart)
{
    CTQProperty_MatrixReal matrix("M", "", "", kNoCategory, CTQValue(Sequence(2, 3)), nullptr);
    CTQProperty* rows = matrix.GetChild("SubProp:NumRows");
    RecordingHandler h;
    h.Attach(&matrix);
    h.Attach(rows);
    matrix.SetFixedRows(4);
    EXPECT_FALSE(rows->IsEnabled());
    EXPECT_EQ(rows->GetValue().GetInt(), 2);
    EXPECT_EQ(matrix.GetValue().GetMatrixReal().GetRows(), 2);
    EXPECT_THAT(h.events, ElementsAre("enable SubProp:NumRows", "value SubProp:NumRows was 2",
                                      "value SubProp:NumRows was 4", "attributes M"));
    matrix.SetFixedRows(0);
    EXPECT_TRUE(rows->IsEnabled());
    EXPECT_EQ(matrix.GetFixedRows(), 0);
    matrix.SetFixedColumns(3);
    EXPECT_FALSE(matrix.GetChild("SubProp:NumCols")->IsEnabled());
}

TEST(CompoundProperties, ClonedMatricesKeepTheirFixedCountsInTheirParts)
{
    CTQProperty_MatrixInt ints("I", "", "", kNoCategory, CTQValue(CTQMatrixT<int>(2, 2)), nullptr);
    ints.SetFixedRows(2);
    CTQProperty_MatrixReal reals("R", "", "", kNoCategory, CTQValue(Sequence(2, 2)), nullptr);
    reals.SetFixedColumns(2);
    CTQPropertySet set;
    auto* intCopy = static_cast<CTQProperty_MatrixInt*>(ints.Clone(&set));
    auto* realCopy = static_cast<CTQProperty_MatrixReal*>(reals.Clone(&set));
    EXPECT_EQ(intCopy->GetFixedRows(), 2);
    EXPECT_FALSE(intCopy->GetChild("SubProp:NumRows")->IsEnabled());
    EXPECT_TRUE(intCopy->GetChild("SubProp:NumCols")->IsEnabled());
    EXPECT_EQ(realCopy->GetFixedColumns(), 2);
    EXPECT_FALSE(realCopy->GetChild("SubProp:NumCols")->IsEnabled());
    EXPECT_EQ(realCopy->GetValue(), reals.GetValue());
    intCopy->DeleteTree();
    realCopy->DeleteTree();
}

// ---- Composite ----------------------------------------------------------------------------------

struct Box {
    Box() : composite("Box", "", "", kNoCategory, nullptr)
    {
        for (const char* name : {"X", "Y", "Z"})
            composite.AddInteger(name, name, "");
    }
    std::vector<std::string> Children() const
    {
        std::vector<std::string> texts;
        for (const CTQProperty* child : composite.GetChildren().GetProperties())
            texts.push_back(TextOf(child->GetValue()));
        return texts;
    }
    CTQProperty_Composite composite;
};

TEST(CompoundProperties, CompositeTexts)
{
    struct Case {
        const char* text;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"1;2;3", {"1", "2", "3"}},
        {" 4 ; 5;6 ", {"4", "5", "6"}},
        {"7", {"7", "null", "null"}},
        {"; 2; 3", {"null", "2", "3"}},
        {";;", {"null", "null", "null"}},
        {"", {"null", "null", "null"}},
    };
    for (const Case& c : cases) {
        Box box;
        box.composite.SetValue(CTQValue(c.text), nullptr);
        EXPECT_EQ(box.Children(), c.children) << c.text;
        EXPECT_EQ(TextOf(box.composite.GetValue()), c.text);
    }
}

TEST(CompoundProperties, ACompositeBuildsItsTextFromItsChildren)
{
    Box box;
    box.composite.SetValue(CTQValue("1;2;3"), nullptr);
    box.composite.GetChild("Y")->SetValue(Int(5), nullptr);
    EXPECT_EQ(TextOf(box.composite.GetValue()), "1; 5; 3");
    box.composite.GetChild("X")->SetValue(CTQValue(CTQValue::vtInt), nullptr);
    EXPECT_EQ(TextOf(box.composite.GetValue()), "; 5; 3");
    box.composite.SetValue(CTQValue(CTQValue::vtString), nullptr);
    EXPECT_EQ(box.Children(), (std::vector<std::string>{"null", "null", "null"}));
    EXPECT_EQ(TextOf(box.composite.BuildText()), "; ; ");
}

TEST(CompoundProperties, ACompositeTextTheChildrenCannotTakeIsRefused)
{
    for (const char* text : {"1;2;3;4", "1;x;3", "1;2;3.5"}) {
        Box box;
        box.composite.SetValue(CTQValue("7;8;9"), nullptr);
        RecordingHandler h;
        h.Attach(&box.composite);
        EXPECT_THROW(box.composite.SetValue(CTQValue(text), nullptr), CTQLogicException) << text;
        EXPECT_EQ(TextOf(box.composite.GetValue()), "7;8;9") << text;
        EXPECT_EQ(box.Children(), (std::vector<std::string>{"7", "8", "9"})) << text;
        EXPECT_THAT(h.events, IsEmpty());
    }
}

TEST(CompoundProperties, SetPartValueTellsTheCompositesHandlersOnce)
{
    Box box;
    box.composite.SetValue(CTQValue("1;2;3"), nullptr);
    RecordingHandler h;
    h.Attach(&box.composite);
    box.composite.SetPartValue("Z", Int(9), nullptr);
    EXPECT_THAT(h.events, ElementsAre("value Box was 1;2;3"));
    EXPECT_EQ(TextOf(box.composite.GetValue()), "1; 2; 9");
    EXPECT_FALSE(box.composite.IsUpdating());
    EXPECT_THROW(box.composite.SetPartValue("W", Int(1), nullptr), CTQLogicException);
    EXPECT_FALSE(box.composite.IsUpdating());
    EXPECT_THROW(box.composite.SetPartValue("Z", CTQValue("z"), nullptr), CTQLogicException);
    EXPECT_FALSE(box.composite.IsUpdating());
    EXPECT_EQ(TextOf(box.composite.GetValue()), "1; 2; 9");
}

TEST(CompoundProperties, CompositeChildrenOfEachKind)
{
    CTQProperty_Composite composite("C", "", "", kNoCategory, nullptr);
    CTQProperty_Boolean* flag = composite.AddBoolean("On", "On", "");
    CTQProperty_Real* gain = composite.AddReal("Gain", "Gain", "");
    EXPECT_TRUE(flag->IsPart());
    EXPECT_TRUE(flag->GetEnablesChildren());
    EXPECT_EQ(gain->GetDomain().GetText(), "( -Inf, +Inf )");
    EXPECT_TRUE(composite.GetValue().IsNull());
    composite.SetValue(CTQValue("1; 0.5"), nullptr);
    EXPECT_TRUE(flag->GetValue().GetBool());
    EXPECT_EQ(gain->GetValue().GetDouble(), 0.5);
    EXPECT_EQ(TextOf(composite.BuildText()), "1; 0.5");
}

TEST(CompoundProperties, AClonedCompositeHasItsOwnChildrenAndTheSameText)
{
    Box box;
    box.composite.SetValue(CTQValue("1;2;3"), nullptr);
    CTQPropertySet set;
    CTQProperty* copy = box.composite.Clone(&set);
    ASSERT_EQ(copy->GetChildren().GetCount(), 3);
    EXPECT_NE(copy->GetChild("X"), box.composite.GetChild("X"));
    EXPECT_TRUE(copy->GetChild("X")->IsPart());
    EXPECT_EQ(copy->GetChild("Z")->GetValue().GetInt(), 3);
    EXPECT_EQ(TextOf(copy->GetValue()), "1;2;3");
    copy->GetChild("X")->SetValue(Int(6), nullptr);
    EXPECT_EQ(TextOf(copy->GetValue()), "6; 2; 3");
    EXPECT_EQ(TextOf(box.composite.GetValue()), "1;2;3");
    copy->DeleteTree();
    EXPECT_EQ(set.GetCount(), 0);
}

// ---- Clones of the member-part kinds ---------------------------------------------------------

TEST(CompoundProperties, ClonesOfCompoundsBuildTheirOwnParts)
{
    CTQProperty_Integer parent("Parent", "", "", kNoCategory, Int(0), nullptr);
    CTQProperty_Color color("Back", "", "", kNoCategory, CTQValue(COLORREF{0x302FF}), nullptr);
    color.SetDefaultColor(0x00FFFFFF);
    CTQProperty_Integer extra("Alpha", "", "", &color, Int(128), false);
    CTQProperty* copy = color.Clone(&parent);
    EXPECT_EQ(copy->GetParent(), &parent);
    EXPECT_EQ(ColorParts(*copy), (std::vector<int>{255, 2, 3}));
    EXPECT_EQ(static_cast<CTQProperty_Color*>(copy)->GetDefaultColor(), 0xFFFFFFFFu);
    ASSERT_EQ(copy->GetChildren().GetCount(), 4);
    EXPECT_EQ(copy->GetChild("Alpha")->GetValue().GetInt(), 128);
    EXPECT_THAT(copy->GetChild("SubProp:Red")->GetHandlers(), ElementsAre(copy));
    copy->DeleteTree();
    EXPECT_FALSE(parent.HasChildren());
}

// ---- Stored forms -----------------------------------------------------------------------------

TEST(CompoundProperties, CompoundsStoreTheirWholeValueWithAllItsDigits)
{
    StoreFile file;
    auto store = file.Open(true);
    const double third = 1.0 / 3.0;
    CTQProperty_PointReal point("Point", "", "", kNoCategory, CTQValue(CTQPointReal{third, 1e-20}), nullptr);
    const double elements[] = {third, 2.5, -1e300, 0.1};
    CTQProperty_MatrixReal matrix("Matrix", "", "", kNoCategory, CTQValue(CTQMatrix(2, 2, elements)), nullptr);
    point.Save(*store, "K");
    matrix.Save(*store, "K");
    EXPECT_EQ(store->ReadString("K", "Point"), "0.33333333333333331; 9.9999999999999995e-21");
    EXPECT_EQ(store->ReadString("K", "Matrix"),
              "0.33333333333333331 2.5; -1.0000000000000001e+300 0.10000000000000001");
    std::list<CTQString> keys;
    store->GetSubKeyNames("K", keys);
    EXPECT_THAT(keys, IsEmpty());
    const CTQValue pointBefore = point.GetValue();
    const CTQValue matrixBefore = matrix.GetValue();
    point.SetValue(CTQValue(CTQPointReal{0, 0}), nullptr);
    matrix.SetValue(CTQValue(Sequence(1, 1)), nullptr);
    point.Load(*store, "K");
    matrix.Load(*store, "K");
    EXPECT_EQ(point.GetValue(), pointBefore);
    EXPECT_EQ(matrix.GetValue(), matrixBefore);
    EXPECT_EQ(point.GetChild("SubProp:X")->GetValue().GetDouble(), third);
}

TEST(CompoundProperties, AFontOfTheDefaultSizeIsStoredSoThatItLoadsBack)
{
    StoreFile file;
    auto store = file.Open(true);
    LOGFONTA record = Font("Tahoma", 0, 700);
    record.lfUnderline = 1;
    CTQProperty_Font font("Font", "", "", kNoCategory, CTQValue(&record), nullptr);
    font.Save(*store, "K");
    EXPECT_EQ(store->ReadString("K", "Font"), "Tahoma; ; Bold; Underlined; ");
    LOGFONTA other = Font("Arial", -13, 400);
    font.SetValue(CTQValue(&other), nullptr);
    font.Load(*store, "K");
    EXPECT_STREQ(font.GetValue().GetFont()->lfFaceName, "Tahoma");
    EXPECT_EQ(font.GetValue().GetFont()->lfHeight, 0);
    EXPECT_EQ(font.GetValue().GetFont()->lfWeight, 700);
    EXPECT_EQ(font.GetValue().GetFont()->lfUnderline, 1);
}

}  // namespace compound_properties_test
