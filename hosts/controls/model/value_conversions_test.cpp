#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/controls/model/value.h"

namespace value_conversions_test {

using V = CTQValue;

V Typed(V::EValueType type, const V& source)
{
    V value(type);
    value.ConvertFrom(source);
    return value;
}

std::string Text(const V& value)
{
    return Typed(V::vtString, value).GetString();
}

V Read(V::EValueType type, const char* text) { return Typed(type, V(text)); }

V Font(const char* face, LONG height, LONG weight, bool italic = false, bool underline = false, bool strikeOut = false)
{
    LOGFONTA font{};
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    return V(&font);
}

template <class Record>
V RecordValue(V::EValueType type, void (V::*setter)(const Record&), const Record& record)
{
    V value(type);
    (value.*setter)(record);
    return value;
}

V Point(int x, int y) { return RecordValue(V::vtPoint, &V::SetPoint, CTQPoint{x, y}); }
V Point3D(int x, int y, int z) { return RecordValue(V::vtPoint3D, &V::SetPoint3D, CTQPoint3D{x, y, z}); }
V Point3DReal(double x, double y, double z)
{
    return RecordValue(V::vtPoint3DReal, &V::SetPoint3DReal, CTQPoint3DReal{x, y, z});
}
V Rect3DReal(const CTQRect3DReal& r) { return RecordValue(V::vtRect3DReal, &V::SetRect3DReal, r); }

// ---- Between kinds -----------------------------------------------------------------------

TEST(ValueConversions, BetweenNumbers)
{
    const struct {
        V source;
        V expected;
    } cases[] = {
        {V(-5L), V(-5LL)},
        {V(-5L), V(-5.0)},
        {V(-5L), V(true)},
        {V(0L), V(false)},
        {V(0x1234567890LL), V(0x34567890L)},            // the low 32 bits
        {V(0x80000000LL), V(-2147483648L)},
        {V((1LL << 53) + 1), V(9007199254740992.0)},    // the nearest double
        {V(0LL), V(false)},
        {V(2.5), V(3L)},
        {V(-2.5), V(-2L)},
        {V(2.4), V(2L)},
        {V(-1.7), V(-1L)},
        {V(2.5), V(3LL)},
        {V(1e300), V(static_cast<long>(INT32_MIN))},   // beyond the range: the x86 result
        {V(std::nan("")), V(static_cast<long>(INT32_MIN))},
        {V(2147483647.5), V(static_cast<long>(INT32_MIN))},
        {V(1e300), V(static_cast<long long>(INT64_MIN))},
        {V(0.0), V(false)},
        {V(-0.0), V(false)},
        {V(std::nan("")), V(true)},
        {V(true), V(1L)},
        {V(true), V(1LL)},
        {V(false), V(0.0)},
    };
    for (const auto& c : cases) {
        const V converted = Typed(c.expected.GetType(), c.source);
        EXPECT_TRUE(converted == c.expected) << Text(c.source) << " -> " << Text(converted);
    }
}

TEST(ValueConversions, BetweenIntegerAndRealGeometry)
{
    EXPECT_TRUE(Typed(V::vtPoint, V(CTQPointReal{2.5, -1.5})) == Point(3, -1));
    EXPECT_TRUE(Typed(V::vtPointReal, Point(3, -1)) == V(CTQPointReal{3, -1}));
    EXPECT_STREQ(Text(Typed(V::vtSize, V(CTQSizeReal{0.5, -0.5}))).c_str(), "1; 0");
    EXPECT_STREQ(Text(Typed(V::vtRect, RecordValue(V::vtRectReal, &V::SetRectReal, CTQRectReal{2.5, -2.5, 1.49, -0.7})))
                     .c_str(),
                 "3; -2; 1; 0");
    EXPECT_STREQ(Text(Typed(V::vtRectReal, RecordValue(V::vtRect, &V::SetRect, CTQRect{1, 2, 3, 4}))).c_str(),
                 "1; 2; 3; 4");
    // In three dimensions real coordinates are truncated.
    EXPECT_TRUE(Typed(V::vtPoint3D, Point3DReal(2.9, -2.9, 0.5)) == Point3D(2, -2, 0));
    EXPECT_TRUE(Typed(V::vtPoint3DReal, Point3D(2, -2, 0)) == Point3DReal(2, -2, 0));
    EXPECT_STREQ(
        Text(Typed(V::vtSize3D, RecordValue(V::vtSize3DReal, &V::SetSize3DReal, CTQSize3DReal{1.9, -1.9, 1e10})))
            .c_str(),
        "1; -1; -2147483648");
    EXPECT_STREQ(Text(Typed(V::vtRect3D, Rect3DReal({{1.5, 2.5, 3.5, -4.5, 5.5, 6.5}}))).c_str(), "1; 2; 3; -4; 5; 6");
    EXPECT_STREQ(Text(Typed(V::vtRect3DReal, RecordValue(V::vtRect3D, &V::SetRect3D, CTQRect3D{{1, 2, 3, 4, 5, 6}})))
                     .c_str(),
                 "1; 2; 3; 4; 5; 6");
}

TEST(ValueConversions, GeometryKeepsItsShapeAndDimension)
{
    const struct {
        V source;
        V::EValueType target;
    } refused[] = {
        {Point(1, 2), V::vtSizeReal},        {Point(1, 2), V::vtSize},
        {V(CTQSizeReal{1, 2}), V::vtPoint},  {V(CTQSizeReal{1, 2}), V::vtPoint3D},
        {Point3DReal(1, 2, 3), V::vtPoint},  {Point3DReal(1, 2, 3), V::vtPointReal},
        {Rect3DReal({}), V::vtRect},         {Point(1, 2), V::vtRealPair},
        {V(1L), V::vtColor},                 {V(COLORREF{5}), V::vtInt},
        {V(1L), V::vtFont},                  {V(1.5), V::vtPointReal},
        {V(true), V::vtMatrixInt},
    };
    for (const auto& c : refused) {
        V target(c.target);
        EXPECT_THROW(target.ConvertFrom(c.source), CTQLogicException) << c.source.GetType() << " -> " << c.target;
        EXPECT_TRUE(target.IsNull());
    }
}

TEST(ValueConversions, BetweenMatrices)
{
    const int ints[] = {1, -2, 3, 4, 5, 6};
    const V converted = Typed(V::vtMatrixReal, V(CTQMatrixT<int>(2, 3, ints)));
    EXPECT_EQ(converted.GetMatrixReal().GetRows(), 2);
    EXPECT_STREQ(converted.GetMatrixReal().Format(), "1 -2 3; 4 5 6");
    const double reals[] = {1.9, -1.9};
    const V back = Typed(V::vtMatrixInt, V(CTQMatrixT<double>(1, 2, reals)));
    EXPECT_STREQ(back.GetMatrixInt().Format(), "1 -1");
}

TEST(ValueConversions, NullSourcesMakeAnyTargetNull)
{
    V font = Font("Arial", -13, 400);
    font.ConvertFrom(V(V::vtInt));  // not a supported pair, but the source is null
    EXPECT_TRUE(font.IsNull());
    V block(V::vtMemoryBlock);
    block.ConvertFrom(V(V::vtString));
    EXPECT_TRUE(block.IsNull());
    V empty;
    EXPECT_THROW(empty.ConvertFrom(V(1L)), CTQLogicException);
    V target(V::vtInt);
    EXPECT_THROW(target.ConvertFrom(V()), CTQLogicException);
}

// ---- Text forms ---------------------------------------------------------------------------

TEST(ValueConversions, TextForms)
{
    const int ints[] = {1, 2, 3, 4, 5, 6};
    const double reals[] = {0.5, 1e-7};
    CTQDateTime date(2014, 9, 2, 0, 5, 23, 500);
    tqc::SetSysColor(COLOR_WINDOW, RGB(10, 20, 30));
    const struct {
        V value;
        const char* text;
    } cases[] = {
        {V(-42L), "-42"},
        {V(-9000000000LL), "-9000000000"},
        {V(0.1), "0.1"},
        {V(1e20), "1e+20"},
        {V(true), "1"},
        {V(false), "0"},
        {V("as it is"), "as it is"},
        {V(COLORREF{0x302FF}), "255; 2; 3"},
        {V(OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW), "10; 20; 30"},
        {V(COLORREF{0x04112233}), "51; 34; 17"},
        {Font("Arial", -13, 700, true), "Arial; 9.75; Bold; Italic; "},
        {Font("Courier New", -16, 400, false, true, true), "Courier New; 12; Underlined; Strikeout; "},
        {Font("", 0, 0), "; 0; "},
        {Point(-1, 2), "-1; 2"},
        {RecordValue(V::vtSize, &V::SetSizeInt, CTQSize{3, 4}), "3; 4"},
        {RecordValue(V::vtRect, &V::SetRect, CTQRect{1, 2, 3, 4}), "1; 2; 3; 4"},
        {V(CTQPointReal{0.5, -2}), "0.5; -2"},
        {V(CTQSizeReal{1e-10, 3}), "1e-10; 3"},
        {RecordValue(V::vtRectReal, &V::SetRectReal, CTQRectReal{0.25, 1, 2, 3}), "0.25; 1; 2; 3"},
        {RecordValue(V::vtDateTime, &V::SetDateTime, date), "02/09/2014 00:05:23"},
        {V(CTQTimeSpan(3905LL * 10000000)), "1h5m5s"},
        {V(CTQTimeSpan(5000000)), ""},
        {RecordValue(V::vtGuid, &V::SetGuid, GUID{0x0F3C2A9E, 0x71B8, 0x4D0F, {0xA6, 0xE2, 0x91, 0xF7, 0xC0, 0x3B, 0x58, 0xD4}}),
         "{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}"},
        {V(ACCEL{FVIRTKEY | FCONTROL | FSHIFT, 'S', 0}), "Ctrl+Shift+S"},
        {V(CTQMatrixT<int>(2, 3, ints)), "1 2 3; 4 5 6"},
        {V(CTQMatrixT<double>(1, 2, reals)), "0.5 1e-07"},
        {Point3D(1, -2, 3), "1; -2; 3"},
        {RecordValue(V::vtSize3D, &V::SetSize3D, CTQSize3D{4, 5, 6}), "4; 5; 6"},
        {RecordValue(V::vtRect3D, &V::SetRect3D, CTQRect3D{{1, 2, 3, 4, 5, 6}}), "1; 2; 3; 4; 5; 6"},
        {Point3DReal(1, 2.5, 3), "1; 2.5; 3"},
        {RecordValue(V::vtSize3DReal, &V::SetSize3DReal, CTQSize3DReal{0.5, 1, 2}), "0.5; 1; 2"},
        {Rect3DReal({{1, 2, 3, 4, 5, 6.5}}), "1; 2; 3; 4; 5; 6.5"},
        {RecordValue(V::vtRealPair, &V::SetRealPair, CTQRealPair{{0.5, 2}}), "0.500000; 2.000000"},
        {RecordValue(V::vtRealTriple, &V::SetRealTriple, CTQRealTriple{{1, -1, 0.125}}), "1.000000; -1.000000; 0.125000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.value), c.text) << c.value.GetType();
    V block(V::vtMemoryBlock);
    block.SetMemoryBlock("x", 1, true);
    EXPECT_THROW(Text(block), CTQLogicException);
}

TEST(ValueConversions, ColorsThatDoNotTranslateHaveNoText)
{
    V text("kept");
    EXPECT_THROW(text.ConvertFrom(V(CLR_DEFAULT)), CTQCOMException);
    EXPECT_THROW(text.ConvertFrom(V(COLORREF{0x10000000})), CTQCOMException);
    EXPECT_STREQ(text.GetString(), "kept");
}

// Fonts at 10 points are exact only where a point is a whole number of pixels
// (72 or 144 pixels per inch); at 96 a 10-point font is 13 pixels high, 9.75 points.
TEST(ValueConversions, FontTextsAtTheScreensResolution)
{
    const struct {
        int pixelsPerInch;
        const char* text;
        LONG height;
        const char* written;
    } cases[] = {
        {96, "Arial; 10; Bold; Italic; ", -13, "Arial; 9.75; Bold; Italic; "},
        {144, "Arial; 10; Bold; Italic; ", -20, "Arial; 10; Bold; Italic; "},
        {72, "Arial; 10; Bold; Italic; ", -10, "Arial; 10; Bold; Italic; "},
        {96, "Tahoma; 8", -10, "Tahoma; 7.5; "},
    };
    for (const auto& c : cases) {
        tqc::SetScreenMetrics({c.pixelsPerInch});
        const V font = Read(V::vtFont, c.text);
        EXPECT_EQ(font.GetFont()->lfHeight, c.height) << c.pixelsPerInch;
        EXPECT_EQ(Text(font), c.written) << c.pixelsPerInch;
    }
    tqc::SetScreenMetrics({96});
}

// ---- Text readings ------------------------------------------------------------------------

TEST(ValueConversions, ReadsNumbersWholly)
{
    const struct {
        V::EValueType type;
        const char* text;
        V expected;
    } cases[] = {
        {V::vtInt, "42", V(42L)},
        {V::vtInt, "  -42", V(-42L)},
        {V::vtInt, "", V(0L)},
        {V::vtInt, "99999999999", V(2147483647L)},   // the 32-bit C library's reading
        {V::vtInt, "-99999999999", V(static_cast<long>(INT32_MIN))},
        {V::vtLongInt, "99999999999", V(99999999999LL)},
        {V::vtLongInt, "", V(0LL)},
        {V::vtDouble, " 2.5", V(2.5)},
        {V::vtDouble, "-1e-3", V(-0.001)},
        {V::vtDouble, "", V(0.0)},
        {V::vtBool, "0", V(false)},
        {V::vtBool, "7", V(true)},
        {V::vtBool, "", V(false)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Read(c.type, c.text) == c.expected) << c.text;
    const struct {
        V::EValueType type;
        const char* text;
    } refused[] = {
        {V::vtInt, "42 "},   {V::vtInt, "4.2"},  {V::vtInt, "x"},      {V::vtInt, " "},
        {V::vtDouble, "2,5"}, {V::vtDouble, "2.5 "}, {V::vtBool, "true"}, {V::vtLongInt, "1e3"},
    };
    for (const auto& c : refused) {
        V value(c.type);
        EXPECT_THROW(value.ConvertFrom(V(c.text)), CTQLogicException) << c.text;
        EXPECT_TRUE(value.IsNull()) << c.text;
    }
}

TEST(ValueConversions, ReadsTuplesFieldByField)
{
    const struct {
        V::EValueType type;
        const char* text;
        const char* written;  // the value read, as text
    } cases[] = {
        {V::vtPoint, "1;2", "1; 2"},
        {V::vtPoint, "1; 2; 3; 4", "1; 2"},  // what follows a further ';' is ignored
        {V::vtPoint, "5;", "5; 0"},          // an empty field reads as 0
        {V::vtPoint, ";", "0; 0"},
        {V::vtPoint, "  1;  2", "1; 2"},
        {V::vtSize, "-3; 4", "-3; 4"},
        {V::vtRect, "1; 2; 3; 4", "1; 2; 3; 4"},
        {V::vtColor, "255; 2; 3", "255; 2; 3"},
        {V::vtColor, "256; -1; 515", "0; 255; 3"},  // each component cut to 8 bits
        {V::vtPointReal, " 2.5; -1e2", "2.5; -100"},
        {V::vtSizeReal, "1;2;x", "1; 2"},
        {V::vtRectReal, "0.5; 1; 2; 3", "0.5; 1; 2; 3"},
        {V::vtPoint3D, "1; 2; 3", "1; 2; 3"},
        {V::vtSize3D, "1; 2; 3;", "1; 2; 3"},
        {V::vtRect3D, "1; 2; 3; 4; 5; 6", "1; 2; 3; 4; 5; 6"},
        {V::vtPoint3DReal, "1; 2; 3", "1; 2; 3"},
        {V::vtSize3DReal, "0.5; 0.25; 8", "0.5; 0.25; 8"},
        {V::vtRect3DReal, "1; 2; 3; 4; 5; 6.5", "1; 2; 3; 4; 5; 6.5"},
        {V::vtRealPair, "0.5; 1", "0.500000; 1.000000"},
        {V::vtRealTriple, "1; 2; 3", "1.000000; 2.000000; 3.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Read(c.type, c.text)), c.written) << c.text;
    const struct {
        V::EValueType type;
        const char* text;
    } refused[] = {
        {V::vtPoint, ""},           {V::vtPoint, "5"},        {V::vtPoint, "1 ;2"},  // a space before the ';'
        {V::vtPoint, "1.5; 2"},     {V::vtColor, ""},         {V::vtColor, "1; 2"},
        {V::vtRect, "1; 2; 3"},     {V::vtPointReal, "1,5; 2"}, {V::vtRect3D, "1; 2; 3; 4; 5"},
        {V::vtRealTriple, "1; 2"},
    };
    for (const auto& c : refused) {
        V value(c.type);
        EXPECT_THROW(value.ConvertFrom(V(c.text)), CTQLogicException) << c.text;
        EXPECT_TRUE(value.IsNull()) << c.text;
    }
}

TEST(ValueConversions, ATupleIsNeverHalfStored)
{
    V point = Point(7, 8);
    EXPECT_THROW(point.ConvertFrom(V("1; x")), CTQLogicException);
    EXPECT_TRUE(point == Point(7, 8));
}

TEST(ValueConversions, ReadsFonts)
{
    const V font = Read(V::vtFont, "  Arial ; 10; bold;ITALIC; ;underlined ; Strikeout");
    EXPECT_STREQ(font.GetFont()->lfFaceName, "Arial");
    EXPECT_EQ(font.GetFont()->lfHeight, -13);
    EXPECT_EQ(font.GetFont()->lfWeight, 700);
    EXPECT_EQ(font.GetFont()->lfItalic, 1);
    EXPECT_EQ(font.GetFont()->lfUnderline, 1);
    EXPECT_EQ(font.GetFont()->lfStrikeOut, 1);

    const V faceOnly = Read(V::vtFont, "Times New Roman");
    EXPECT_STREQ(faceOnly.GetFont()->lfFaceName, "Times New Roman");
    EXPECT_EQ(faceOnly.GetFont()->lfWeight, 0);
    EXPECT_EQ(faceOnly.GetFont()->lfHeight, 0);

    const V noSize = Read(V::vtFont, "Arial; ; Italic");
    EXPECT_EQ(noSize.GetFont()->lfHeight, 0);
    EXPECT_EQ(noSize.GetFont()->lfWeight, 400);
    EXPECT_EQ(noSize.GetFont()->lfItalic, 1);

    const V longFace = Read(V::vtFont, "A face name that is longer than the thirty-one bytes it may hold");
    EXPECT_EQ(std::strlen(longFace.GetFont()->lfFaceName), 31u);

    for (const char* text : {"Arial; 0", "Arial; -2", "Arial; x", "Arial; nan", "Arial; 10; Heavy", "Arial; 10; Bold Italic"}) {
        V value = Font("kept", -13, 400);
        EXPECT_THROW(value.ConvertFrom(V(text)), CTQLogicException) << text;
        EXPECT_STREQ(value.GetFont()->lfFaceName, "kept");
    }
}

TEST(ValueConversions, ReadsDatesSpansMatricesGuidsAndAccelerators)
{
    const V date = Read(V::vtDateTime, "02/09/2014 00:05:23");
    EXPECT_EQ(date.GetDateTime().GetYear(), 2014);
    EXPECT_EQ(date.GetDateTime().GetMonth(), 9);
    EXPECT_EQ(date.GetDateTime().GetSecond(), 23);
    // The zero date of the variant conversion reads as no date.
    EXPECT_TRUE(Read(V::vtDateTime, "30/12/1899 00:00:00").IsNull());
    EXPECT_TRUE(Read(V::vtDateTime, "00:00").IsNull());
    EXPECT_FALSE(Read(V::vtDateTime, "00:00:01").IsNull());

    EXPECT_EQ(Read(V::vtTime, "1h 5m, 5s").GetTime().GetTicks(), 3905LL * 10000000);
    EXPECT_EQ(Read(V::vtTime, "1h5m5s").GetTime().GetTicks(), 3905LL * 10000000);

    EXPECT_STREQ(Read(V::vtMatrixInt, "1 2; 3 4").GetMatrixInt().Format(), "1 2; 3 4");
    EXPECT_STREQ(Read(V::vtMatrixReal, "0.5 1.5").GetMatrixReal().Format(), "0.5 1.5");

    const GUID guid = Read(V::vtGuid, "{0f3c2a9e-71b8-4d0f-a6e2-91f7c03b58d4}").GetGuid();
    EXPECT_EQ(guid.Data1, 0x0F3C2A9Eu);
    EXPECT_EQ(guid.Data4[7], 0xD4);

    const ACCEL accel = Read(V::vtAccelerator, "ctrl+alt+F5").GetAccelerator();
    EXPECT_EQ(accel.fVirt, FVIRTKEY | FCONTROL | FALT);
    EXPECT_EQ(accel.key, VK_F1 + 4);
    EXPECT_EQ(accel.cmd, 0);

    const struct {
        V::EValueType type;
        const char* text;
    } refused[] = {
        {V::vtDateTime, "yesterday"}, {V::vtDateTime, "31/02/2014 00:00:00"}, {V::vtTime, "5 minutes"},
        {V::vtTime, "1h1h"},          {V::vtMatrixInt, "1 2; 3"},            {V::vtMatrixReal, "a"},
        {V::vtGuid, ""},              {V::vtGuid, "0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4"},
        {V::vtAccelerator, "Ctrl+Nokey"},  {V::vtAccelerator, "Hyper+X"},         {V::vtMemoryBlock, ""},
        {V::vtMemoryBlock, "abc"},
    };
    for (const auto& c : refused) {
        V value(c.type);
        EXPECT_THROW(value.ConvertFrom(V(c.text)), CTQLogicException) << c.text;
        EXPECT_TRUE(value.IsNull()) << c.text;
    }
}

TEST(ValueConversions, EmptyTextsMakeDatesSpansAndMatricesNull)
{
    for (V::EValueType type : {V::vtDateTime, V::vtTime, V::vtMatrixInt, V::vtMatrixReal}) {
        V value = Read(type, type == V::vtDateTime ? "01/01/2000 00:00:00" : type == V::vtTime ? "5s" : "1 2");
        ASSERT_FALSE(value.IsNull()) << type;
        value.ConvertFrom(V(""));
        EXPECT_TRUE(value.IsNull()) << type;
    }
}

// Every kind with a text form reads its own text back to the same value.
TEST(ValueConversions, TextsReadBack)
{
    const int ints[] = {INT32_MIN, 0, INT32_MAX, -7};
    const double reals[] = {0.5, -0.25, 1e-300, 6e20};
    const V values[] = {
        V(INT32_MIN * 1L),
        V(INT64_MIN * 1LL),
        V(0.125),
        V(true),
        V("; ;"),
        V(COLORREF{0x00ABCDEF}),
        Font("Arial", -20, 700, true, false, true),
        Point(INT32_MIN, INT32_MAX),
        V(CTQPointReal{-0.5, 1e-10}),
        RecordValue(V::vtDateTime, &V::SetDateTime, CTQDateTime(1999, 12, 31, 23, 59, 59)),
        V(CTQTimeSpan(((2LL * 24 + 3) * 3600 + 4 * 60 + 5) * 10000000)),
        RecordValue(V::vtGuid, &V::SetGuid, GUID{0xFFFFFFFF, 0, 0xABCD, {1, 2, 3, 4, 5, 6, 7, 8}}),
        V(ACCEL{FVIRTKEY | FALT, VK_DELETE, 0}),
        V(CTQMatrixT<int>(2, 2, ints)),
        V(CTQMatrixT<double>(4, 1, reals)),
        Point3D(-1, 0, 1),
        Rect3DReal({{0.5, 1, 2, 3, 4, 5}}),
        RecordValue(V::vtRealTriple, &V::SetRealTriple, CTQRealTriple{{0.5, -0.25, 8}}),
    };
    tqc::SetScreenMetrics({144});  // whole pixels per point: font sizes are exact
    for (const V& value : values) {
        const std::string text = Text(value);
        EXPECT_TRUE(Read(value.GetType(), text.c_str()) == value) << value.GetType() << ": " << text;
    }
    tqc::SetScreenMetrics({96});
}

TEST(ValueConversions, TextsIgnoreTheProgramLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    EXPECT_EQ(Text(V(2.5)), "2.5");
    EXPECT_EQ(Text(V(CTQPointReal{0.5, 1.5})), "0.5; 1.5");
    EXPECT_EQ(Text(RecordValue(V::vtRealPair, &V::SetRealPair, CTQRealPair{{0.5, 2}})), "0.500000; 2.000000");
    EXPECT_EQ(Text(Font("Arial", -13, 400)), "Arial; 9.75; ");
    EXPECT_TRUE(Read(V::vtDouble, "2.5") == V(2.5));
    EXPECT_EQ(Read(V::vtFont, "Arial; 7.5").GetFont()->lfHeight, -10);
    EXPECT_STREQ(Read(V::vtMatrixReal, "0.5 1.5").GetMatrixReal().Format(), "0.5 1.5");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(ValueConversions, AsBool)
{
    EXPECT_FALSE(V("0").AsBool(true));
    EXPECT_TRUE(V("12").AsBool(false));
    EXPECT_TRUE(V(0.5).AsBool(false));
    EXPECT_FALSE(V(0LL).AsBool(true));
    EXPECT_TRUE(V(true).AsBool(false));
    EXPECT_TRUE(V(V::vtInt).AsBool(true));
    EXPECT_FALSE(V(V::vtPoint).AsBool(false));
    EXPECT_THROW(V("yes").AsBool(false), CTQLogicException);
    EXPECT_THROW(Point(1, 1).AsBool(false), CTQLogicException);
    EXPECT_THROW(V().AsBool(false), CTQLogicException);
}


}  // namespace value_conversions_test
