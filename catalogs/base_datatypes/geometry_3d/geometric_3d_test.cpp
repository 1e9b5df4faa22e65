#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"
#include "catalogs/base_datatypes/geometry_2d/size2d.h"
#include "catalogs/base_datatypes/testing/geometric_3d_classes.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/module.h"
#include "kernel/patch/counted.h"

namespace Qev {
namespace geometric_3d_test {

using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

constexpr double kPi = std::numbers::pi;

class Geometric3DTest : public ::testing::Test {
public:
    Geometric3DTest()
    {
        testing::RegisterGeometric3DClasses(m_services);
        m_services.Register<CPoint2DIntImpl>("base", "point_2d_int");
        m_services.Register<CPoint2DDoubleImpl>("base", "point_2d_double");
        m_services.Register<CSize2DIntImpl>("base", "size2d_int");
        m_services.Register<CLine2DDoubleImpl>("base", "line_2d_double");
        m_services.Register<CRectangle2DIntImpl>("base", "rectangle_2d_int");
        m_services.Register<CEllipse2DDoubleImpl>("base", "ellipse_2d_double");
        SetModuleStringTable(&base::LookUpBaseMessage);
    }
    counted<IDatatype> New(const std::string& classID)
    {
        IDatatype* made = m_services.CreateDatatype("base", ("base_geometric_" + classID).c_str());
        EXPECT_NE(made, nullptr) << classID;
        return counted<IDatatype>(made);
    }

    testing::FakeDatatypeServices m_services;
};

template <class F>
F& As(IDatatype& value)
{
    F* face = dynamic_cast<F*>(&value);
    EXPECT_NE(face, nullptr);
    return *face;
}

// Sets a value from a text form of its shape, checking that it reads.
void Read(IDatatype& value, const char* text) { ASSERT_TRUE(value.UnserializeFromText(text)) << text; }

std::string ShortString(IDatatype& value, bool withKeyword)
{
    char buffer[kStringConversionBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    As<IStringConversion>(value).ConvertToString(withKeyword, buffer);
    return buffer;
}

std::vector<double> Matrix2D(IDatatype& value)
{
    double m[6];
    As<ITransformations2D>(value).GetTransformationMatrix(m);
    return std::vector<double>(m, m + 6);
}

const std::vector<double> kIdentity2D = {1, 0, 0, 1, 0, 0};
const std::int32_t kSwapXY[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};

// One worked example: a value of the class (its text), what is done to it, and
// the text it must end with.
struct Example {
    const char* what;
    const char* classID;  // after "base_geometric_"
    const char* start;
    std::function<void(IDatatype&)> act;
    const char* expected;
};

void RunExamples(Geometric3DTest& fixture, const std::vector<Example>& examples)
{
    for (const Example& example : examples) {
        SCOPED_TRACE(std::string(example.classID) + ": " + example.what);
        counted<IDatatype> value = fixture.New(example.classID);
        Read(*value, example.start);
        example.act(*value);
        EXPECT_EQ(TextOf(*value), example.expected);
    }
}

TEST_F(Geometric3DTest, PointExamples)
{
    const auto rescaleX = [](std::int32_t f0, std::int32_t f1) {
        return [=](IDatatype& v) {
            As<I3DRescaleInRange<std::int32_t>>(v).RescaleInRange(f0, f1, 0, 100, 0, 1, 0, 1, 0, 1, 0, 1);
        };
    };
    RunExamples(*this, {
        {"the text form", "point_3d_double", "(1;2.5;-3)\n0,0.5,0", [](IDatatype&) {},
         "(  1.00;  2.50; -3.00)\n  0.00,  0.50,  0.00\n"},
        {"thirds round to two decimals", "point_3d_double", "(0;0;0) 0,0,0",
         [](IDatatype& v) { As<IGeometricPoint3DDouble>(v).SetPoint(1.0 / 3, 2.0 / 3, -2); },
         "(  0.33;  0.67; -2.00)\n  0.00,  0.00,  0.00\n"},
        {"single precision of an int", "point_3d_int", "(0;0;0)0,0,0",
         [](IDatatype& v) { As<IGeometricPoint3DInt>(v).SetPoint(16777217, 0, 0); },
         "(16777216.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"lines joined", "point_3d_int", "(1;2;3)0,0,0", [](IDatatype&) {},
         "(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n"},
        {"spaces before the numbers", "point_3d_int", "( 1; 2; 3)\n 0, 0, 0", [](IDatatype&) {},
         "(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n"},
        {"a quarter turn about Z, double", "point_3d_double", "(1;0;0)0,0,0",
         [](IDatatype& v) { As<I3DRotate>(v).RotateZ(kPi / 2); }, "(  0.00;  1.00;  0.00)\n  0.00,  0.00,  1.57\n"},
        {"a quarter turn about Z, int", "point_3d_int", "(1;0;0)0,0,0",
         [](IDatatype& v) { As<I3DRotate>(v).RotateZ(kPi / 2); }, "(  0.00;  1.00;  0.00)\n  0.00,  0.00,  1.57\n"},
        {"rescale inside", "point_3d_int", "(5;0;0)0,0,0", rescaleX(0, 10),
         "( 50.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"rescale below", "point_3d_int", "(-1;0;0)0,0,0", rescaleX(0, 10),
         "(  0.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"rescale above", "point_3d_int", "(11;0;0)0,0,0", rescaleX(0, 10),
         "(100.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"reversed range inside", "point_3d_double", "(5;0;0)0,0,0", rescaleX(10, 0),
         "( 50.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"reversed range above", "point_3d_double", "(11;0;0)0,0,0", rescaleX(10, 0),
         "(  0.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"reversed range below", "point_3d_double", "(-1;0;0)0,0,0", rescaleX(10, 0),
         "(100.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"a range of no width gives its start", "point_3d_int", "(5;0;0)0,0,0",
         [](IDatatype& v) { As<I3DRescaleInRange<double>>(v).RescaleInRange(5, 5, 7, 9, 0, 1, 0, 1, 0, 1, 0, 1); },
         "(  7.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"remap swaps X and Y with their angles", "point_3d_double", "(1;2;3)0.5,0.25,0",
         [](IDatatype& v) { As<I3DRemapAxis>(v).RemapAxis(kSwapXY); }, "(  2.00;  1.00;  3.00)\n  0.25,  0.50,  0.00\n"},
        {"integer division truncates", "point_3d_int", "(7;-7;8)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpInt>(v).DivideInt(2); }, "(  3.00; -3.00;  4.00)\n  0.00,  0.00,  0.00\n"},
        {"a real maximum compares as a real", "point_3d_int", "(2;3;0)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).MaxDouble(2.5); },
         "(  2.00;  3.00;  2.00)\n  0.00,  0.00,  0.00\n"},
        {"a real factor is truncated first", "point_3d_int", "(2;3;4)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).MultiplyDouble(0.5); },
         "(  0.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
        {"scale and translate", "point_3d_double", "(1;2;3)0,0,0",
         [](IDatatype& v) {
             As<I3DScale>(v).Scale(2, 3, 4);
             As<I3DTranslate_T<double>>(v).Translate(1, 1, 1);
         },
         "(  3.00;  7.00; 13.00)\n  0.00,  0.00,  0.00\n"},
    });
}

TEST_F(Geometric3DTest, PointEdgeCases)
{
    counted<IDatatype> point = New("point_3d_double");
    Read(*point, "(1;2.5;-3)\n0,0.5,0");
    EXPECT_EQ(ShortString(*point, true), "point 1.000000 2.500000 -3.000000 0.000000 0.500000 0.000000");
    EXPECT_EQ(ShortString(*point, false), "1.000000 2.500000 -3.000000 0.000000 0.500000 0.000000");
    auto& face = As<IGeometricPoint3DDouble>(*point);
    EXPECT_EQ(face.GetComponentCount(), 3);
    EXPECT_EQ(face.GetComponent(1), 2.5);
    EXPECT_EQ(ThrownText([&] { face.GetComponent(3); }),
              "CBaseGeometricPoint3D_T<Interface>::GetComponent - out of bounds");
    EXPECT_EQ(ThrownText([&] { face.SetComponent(-1, 0); }),
              "CBaseGeometricPoint3D_T<Interface>::SetComponent - out of bounds");
    // A thirds value reloads in single precision; the exact quarter turn.
    face.SetPoint(1.0 / 3, 2.0 / 3, -2);
    counted<IDatatype> reloaded = New("point_3d_double");
    Read(*reloaded, TextOf(*point).c_str());
    EXPECT_EQ(As<IGeometricPoint3DDouble>(*reloaded).GetX(), static_cast<double>(0.33f));
    face.SetPoint(1, 0, 0);
    As<I3DRotate>(*point).RotateZ(kPi / 2);
    EXPECT_NEAR(face.GetX(), 6.1e-17, 1e-18);
    EXPECT_EQ(face.GetY(), 1);
    // An int beyond single precision reloads as the rounded number.
    counted<IDatatype> big = New("point_3d_int");
    Read(*big, "(16777217;0;0)0,0,0");
    EXPECT_EQ(As<IGeometricPoint3DInt>(*big).GetX(), 16777216);
    // Int and double points of equal values have one binary form of 48 bytes.
    counted<IDatatype> whole = New("point_3d_int");
    counted<IDatatype> real = New("point_3d_double");
    Read(*whole, "(1;2;3)0,0.5,0");
    Read(*real, "(1;2;3)0,0.5,0");
    EXPECT_EQ(PayloadOf(*whole).bytes.size(), 48u);
    EXPECT_EQ(PayloadOf(*whole).bytes, PayloadOf(*real).bytes);
    EXPECT_TRUE(whole->IsEqual(real.get()));
    EXPECT_FALSE(whole->IsEqual(nullptr));
    // Max and Min compare and change nothing.
    counted<IDatatype> other = New("point_3d_int");
    Read(*whole, "(1;5;3)0,0,0");
    Read(*other, "(1;4;3)0,0,0");
    EXPECT_TRUE(As<IArithOp>(*whole).Max(other.get()));
    EXPECT_FALSE(As<IArithOp>(*other).Max(whole.get()));
    EXPECT_TRUE(As<IArithOp>(*other).Min(whole.get()));
    EXPECT_EQ(TextOf(*whole), "(  1.00;  5.00;  3.00)\n  0.00,  0.00,  0.00\n");
    // Another flavour is refused with the cast exception.
    EXPECT_EQ(ThrownText([&] { As<IArithOp>(*whole).Add(real.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { whole->CopyFrom(real.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { whole->Swap(real.get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    // No init info.
    EXPECT_EQ(ThrownText([&] { whole->Init(reinterpret_cast<IDatatypeInitInfo*>(whole.get())); }),
              "The geometric datatypes do not expect an initinfo");
}

// Text and binary readers keep the value when they cannot read all of it; the
// int flavours refuse a division by zero before they change anything.
TEST_F(Geometric3DTest, ReadersAndDivisionsKeepTheValueWhenTheyFail)
{
    struct Case {
        const char* classID;
        std::function<bool(IDatatype&)> act;
    };
    const auto text = [](const char* t) { return [t](IDatatype& v) { return v.UnserializeFromText(t); }; };
    const auto block = [](std::uint32_t size) {
        return [size](IDatatype& v) {
            std::vector<std::uint8_t> bytes(size + sizeof(SERIALIZATION_BUFFER), 0);
            auto* buffer = reinterpret_cast<SERIALIZATION_BUFFER*>(bytes.data());
            buffer->size = size;
            return v.Unserialize(buffer);
        };
    };
    const auto throws = [](std::function<void(IDatatype&)> f) {
        return [f](IDatatype& v) { return ThrownText([&] { f(v); }) != "Division by zero"; };
    };
    const Case cases[] = {
        {"point_3d_int", text("(1;2;3)")},
        {"point_3d_double", text("")},
        {"point_3d_double", text("(1;2;x)0,0,0")},
        {"triangle_3d_double", text("(1;2;3)\n(4;5;6)\n0,0,0\n")},  // two vertex lines
        {"ellipse_3d_int", text("(1;2;3)(4;5;6)")},
        {"point_3d_int", block(40)},
        {"ellipse_3d_double", block(48)},
        {"triangle_3d_int", block(72)},
        {"point_3d_int", throws([](IDatatype& v) { As<IScalarArithOpInt>(v).DivideInt(0); })},
        {"line_3d_int", throws([](IDatatype& v) { As<IScalarArithOpDouble>(v).DivideDouble(0.5); })},
        {"size_3d_int", throws([](IDatatype& v) { As<IScalarArithOpInt>(v).DivideInverseInt(4); })},
        {"triangle_3d_int", throws([](IDatatype& v) { As<IArithOp>(v).Divide(&v); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classID);
        counted<IDatatype> value = New(c.classID);
        // Every shape reads its own text; its last coordinate is 0 (the division cases).
        std::string start = "(1;2;3)";
        counted<IDatatype> probe = New(c.classID);
        const std::string probeText = TextOf(*probe);
        const int triples = static_cast<int>(std::count(probeText.begin(), probeText.end(), '('));
        for (int t = 1; t < triples; ++t)
            start += "(4;5;0)";
        start += "0.5,0,0";
        if (triples == 1 && std::string(c.classID) == "size_3d_int")
            start = "(1;0;3)0.5,0,0";
        Read(*value, start.c_str());
        const std::string before = TextOf(*value);
        EXPECT_FALSE(c.act(*value));
        EXPECT_EQ(TextOf(*value), before);
    }
    // The double flavours divide as IEEE numbers.
    counted<IDatatype> real = New("point_3d_double");
    Read(*real, "(1;0;-1)0,0,0");
    As<IScalarArithOpInt>(*real).DivideInt(0);
    EXPECT_TRUE(std::isinf(As<IGeometricPoint3DDouble>(*real).GetX()));
    EXPECT_TRUE(std::isnan(As<IGeometricPoint3DDouble>(*real).GetY()));
}

TEST_F(Geometric3DTest, SizeExamples)
{
    const std::int32_t rotateAndMirror[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    RunExamples(*this, {
        {"translate does nothing", "size_3d_int", "(1;2;3)0,0,0",
         [](IDatatype& v) { As<I3DTranslate_T<std::int32_t>>(v).Translate(5, 5, 5); },
         "(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n"},
        {"rotation turns the angles only", "size_3d_double", "(1;2;3)0,0,0",
         [](IDatatype& v) { As<I3DRotate>(v).RotateY(0.5); }, "(  1.00;  2.00;  3.00)\n  0.00,  0.50,  0.00\n"},
        {"remap sums with |M|", "size_3d_int", "(1;2;3)0,0,0",
         [&](IDatatype& v) { As<I3DRemapAxis>(v).RemapAxis(rotateAndMirror); },
         "(  2.00;  1.00;  3.00)\n  0.00,  0.00,  0.00\n"},
        {"the absolute difference subtracts", "size_3d_double", "(1;2;3)0,0,0",
         [this](IDatatype& v) {
             counted<IDatatype> other = New("size_3d_double");
             Read(*other, "(5;5;5)0,0,0");
             As<IArithOp>(v).SubtractAbsolute(other.get());
         },
         "( -4.00; -3.00; -2.00)\n  0.00,  0.00,  0.00\n"},
        {"rescale maps the extents", "size_3d_int", "(5;0;0)0,0,0",
         [](IDatatype& v) { As<I3DRescaleInRange<std::int32_t>>(v).RescaleInRange(0, 10, 0, 100, 0, 1, 0, 1, 0, 1, 0, 1); },
         "( 50.00;  0.00;  0.00)\n  0.00,  0.00,  0.00\n"},
    });
    counted<IDatatype> size = New("size_3d_int");
    Read(*size, "(1;2;3)0,0,0");
    std::int32_t centre[3] = {9, 9, 9};
    As<IGeometric3D_T<std::int32_t>>(*size).GetCentre(centre);
    EXPECT_EQ(std::vector<std::int32_t>(centre, centre + 3), (std::vector<std::int32_t>{0, 0, 0}));
    counted<IDatatype> flat(As<I3DConversion2D>(*size).ConvertTo2D(1));
    ASSERT_TRUE(flat);
    EXPECT_EQ(As<ISize2DInt>(*flat).GetWidth(), 1);
    EXPECT_EQ(As<ISize2DInt>(*flat).GetHeight(), 3);
    EXPECT_EQ(ShortString(*size, true), "size   1.00   2.00   3.00   0.00   0.00   0.00");
}

TEST_F(Geometric3DTest, LineExamples)
{
    RunExamples(*this, {
        {"the text form", "line_3d_double", "(0;0;0)(1;2;3)0,0,0", [](IDatatype&) {},
         "(  0.00;  0.00;  0.00)\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n"},
        {"translate moves both ends", "line_3d_int", "(0;0;0)(1;2;3)0,0,0",
         [](IDatatype& v) { As<I3DTranslate_T<std::int32_t>>(v).Translate(1, 1, 1); },
         "(  1.00;  1.00;  1.00)\n(  2.00;  3.00;  4.00)\n  0.00,  0.00,  0.00\n"},
        {"both ends turn, the angle once", "line_3d_double", "(1;0;0)(0;1;0)0,0,0",
         [](IDatatype& v) { As<I3DRotate>(v).RotateZ(kPi); },
         "( -1.00;  0.00;  0.00)\n( -0.00; -1.00;  0.00)\n  0.00,  0.00,  3.14\n"},
    });
    counted<IDatatype> line = New("line_3d_int");
    Read(*line, "(0;0;0)(3;-3;1)0,0,0");
    std::int32_t centre[3];
    As<IGeometric3D_T<std::int32_t>>(*line).GetCentre(centre);
    EXPECT_EQ(std::vector<std::int32_t>(centre, centre + 3), (std::vector<std::int32_t>{1, -1, 0}));
    counted<IDatatype> other = New("line_3d_int");
    Read(*other, "(0;0;0)(3;-3;2)0,0,0");
    EXPECT_FALSE(As<IArithOp>(*line).Max(other.get()));
    EXPECT_TRUE(As<IArithOp>(*other).Max(line.get()));
    counted<IDatatype> real = New("line_3d_double");
    Read(*real, "(1;2;3)(4;5;6)0,0,0");
    counted<IDatatype> flat(As<I3DConversion2D>(*real).ConvertTo2D(2));
    auto& line2D = As<ILine2D_T<double>>(*flat);
    EXPECT_EQ((std::vector<double>{line2D.GetX1(), line2D.GetY1(), line2D.GetX2(), line2D.GetY2()}),
              (std::vector<double>{1, 2, 4, 5}));
    EXPECT_EQ(Matrix2D(*flat), kIdentity2D);
}

TEST_F(Geometric3DTest, RectangleExamples)
{
    const auto with = [this](const char* classID, const char* text, auto op) {
        return [=, this](IDatatype& v) {
            counted<IDatatype> other = New(classID);
            Read(*other, text);
            op(As<IArithOp>(v), other.get());
        };
    };
    RunExamples(*this, {
        {"multiply pairwise", "rectangle_3d_int", "(1;2;3)(4;5;6)0,0,0",
         with("rectangle_3d_int", "(2;2;2)(2;2;2)0,0,0", [](IArithOp& a, IDatatype* o) { a.Multiply(o); }),
         "(  2.00;  4.00;  6.00)\n(  8.00; 10.00; 12.00)\n  0.00,  0.00,  0.00\n"},
        {"a scalar leaves the extents", "rectangle_3d_double", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).MultiplyDouble(2); },
         "(  2.00;  4.00;  6.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"scalar maximum", "rectangle_3d_double", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).MaxDouble(10); },
         "( 10.00; 10.00; 10.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"integer division", "rectangle_3d_int", "(8;6;4)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpInt>(v).DivideInt(2); },
         "(  4.00;  3.00;  2.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"SetInt leaves z", "rectangle_3d_int", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpInt>(v).SetInt(7); },
         "(  7.00;  7.00;  3.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"SetDouble sets z too", "rectangle_3d_int", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).SetDouble(7); },
         "(  7.00;  7.00;  7.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"remap: the point by M, the extents by |M|", "rectangle_3d_int", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) {
             const std::int32_t mirror[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
             As<I3DRemapAxis>(v).RemapAxis(mirror);
         },
         "( -1.00;  2.00;  3.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
    });
    counted<IDatatype> box = New("rectangle_3d_double");
    Read(*box, "(0;0;0)(2;4;6)0,0,0");
    double corners[24];
    As<IGeometricRectangle3DDouble>(*box).GetVertices(corners);
    EXPECT_EQ(std::vector<double>(corners, corners + 3), (std::vector<double>{-1, -2, 3}));
    EXPECT_EQ(std::vector<double>(corners + 18, corners + 21), (std::vector<double>{1, 2, -3}));
    counted<IDatatype> wide = New("rectangle_3d_int");
    counted<IDatatype> narrow = New("rectangle_3d_int");
    Read(*wide, "(0;0;0)(5;5;5)0,0,0");
    Read(*narrow, "(1;1;1)(3;3;3)0,0,0");
    EXPECT_TRUE(As<IArithOp>(*wide).Max(narrow.get()));
    EXPECT_FALSE(As<IArithOp>(*wide).Min(narrow.get()));
    Read(*wide, "(1;2;3)(4;5;6)0,0,0");
    counted<IDatatype> flat(As<I3DConversion2D>(*wide).ConvertTo2D(2));
    std::int32_t x1, y1, x2, y2;
    As<IRectangle2D_T<std::int32_t>>(*flat).GetCorners(&x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<std::int32_t>{x1, y1, x2, y2}), (std::vector<std::int32_t>{1, 2, 5, 7}));
}

TEST_F(Geometric3DTest, TriangleExamples)
{
    RunExamples(*this, {
        {"the text form has four lines", "triangle_3d_double", "(1;2;3)(4;5;6)(7;8;9)0,0,0", [](IDatatype&) {},
         "(  1.00;  2.00;  3.00)\n(  4.00;  5.00;  6.00)\n(  7.00;  8.00;  9.00)\n  0.00,  0.00,  0.00\n"},
        {"subtract from a scalar", "triangle_3d_int", "(1;2;3)(4;5;6)(7;8;9)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpInt>(v).SubtractInverseInt(10); },
         "(  9.00;  8.00;  7.00)\n(  6.00;  5.00;  4.00)\n(  3.00;  2.00;  1.00)\n  0.00,  0.00,  0.00\n"},
    });
    counted<IDatatype> triangle = New("triangle_3d_int");
    Read(*triangle, "(0;0;0)(1;1;1)(1;-4;2)0,0,0");
    std::int32_t centre[3];
    As<IGeometric3D_T<std::int32_t>>(*triangle).GetCentre(centre);
    EXPECT_EQ(std::vector<std::int32_t>(centre, centre + 3), (std::vector<std::int32_t>{0, -1, 1}));
    counted<IDatatype> other = New("triangle_3d_int");
    Read(*other, "(0;0;0)(1;1;1)(1;-4;3)0,0,0");
    EXPECT_FALSE(As<IArithOp>(*triangle).Max(other.get()));
    // The two-vertex-line text is refused (see ReadersAndDivisions...).
    counted<IDatatype> real = New("triangle_3d_double");
    Read(*real, "(0;0;0)(3;0;0)(0;3;0)0,0,0");
    counted<IDatatype> flat(As<I3DConversion2D>(*real).ConvertTo2D(2));
    EXPECT_EQ(As<IPoint2DDouble>(*flat).GetX(), 1);
    EXPECT_EQ(As<IPoint2DDouble>(*flat).GetY(), 1);
}

TEST_F(Geometric3DTest, EllipseExamples)
{
    RunExamples(*this, {
        {"the text form", "ellipse_3d_double", "(1;2;3)\n(4;5;6)\n0,0,0.25\n", [](IDatatype&) {},
         "(  1.00;  2.00;  3.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.25\n"},
        {"lines joined", "ellipse_3d_int", "(1;2;3)(4;5;6)0,0,0", [](IDatatype&) {},
         "(  1.00;  2.00;  3.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"a scalar moves the centre", "ellipse_3d_double", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).AddDouble(1.5); },
         "(  2.50;  3.50;  4.50)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"an int centre takes the truncated scalar", "ellipse_3d_int", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).AddDouble(1.5); },
         "(  2.00;  3.00;  4.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"scalar maximum on the radii", "ellipse_3d_double", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpDouble>(v).MaxDouble(5); },
         "(  1.00;  2.00;  3.00)\n(  5.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"scalar minimum on the radii", "ellipse_3d_int", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<IScalarArithOpInt>(v).MinInt(5); },
         "(  1.00;  2.00;  3.00)\n(  4.00;  5.00;  5.00)\n  0.00,  0.00,  0.00\n"},
        {"scale doubles x and its radius", "ellipse_3d_int", "(1;2;3)(4;5;6)0,0,0",
         [](IDatatype& v) { As<I3DScale>(v).Scale(2, 1, 1); },
         "(  2.00;  2.00;  3.00)\n(  8.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
        {"remap swaps centre, radii and angles", "ellipse_3d_double", "(1;2;3)(4;5;6)0.5,0,0",
         [](IDatatype& v) { As<I3DRemapAxis>(v).RemapAxis(kSwapXY); },
         "(  2.00;  1.00;  3.00)\n(  5.00;  4.00;  6.00)\n  0.00,  0.50,  0.00\n"},
        {"a mirror keeps radius and angle", "ellipse_3d_double", "(1;2;3)(4;5;6)0.5,0,0",
         [](IDatatype& v) {
             const std::int32_t mirror[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
             As<I3DRemapAxis>(v).RemapAxis(mirror);
         },
         "( -1.00;  2.00;  3.00)\n(  4.00;  5.00;  6.00)\n  0.50,  0.00,  0.00\n"},
        {"rescale leaves the radii", "ellipse_3d_double", "(5;0;0)(4;5;6)0,0,0",
         [](IDatatype& v) { As<I3DRescaleInRange<double>>(v).RescaleInRange(0, 10, 0, 100, 0, 1, 0, 1, 0, 1, 0, 1); },
         "( 50.00;  0.00;  0.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n"},
    });
    counted<IDatatype> whole = New("ellipse_3d_int");
    counted<IDatatype> real = New("ellipse_3d_double");
    Read(*whole, "(1;2;3)(4;5;6)0,0,0");
    Read(*real, "(1;2;3)(4;5;6)0,0,0");
    EXPECT_EQ(PayloadOf(*whole).bytes.size(), 72u);
    EXPECT_EQ(PayloadOf(*whole).bytes, PayloadOf(*real).bytes);
    EXPECT_EQ(ShortString(*real, false), "  1.00   2.00   3.00   4.00   5.00   6.00   0.00   0.00   0.00");
    EXPECT_EQ(ShortString(*real, true), "ellipse   1.00   2.00   3.00   4.00   5.00   6.00   0.00   0.00   0.00");
    counted<IDatatype> other = New("ellipse_3d_int");
    Read(*other, "(9;9;9)(4;5;7)0,0,0");
    EXPECT_FALSE(As<IArithOp>(*whole).Max(other.get()));
    Read(*other, "(9;9;9)(1;1;1)0,0,0");
    EXPECT_TRUE(As<IArithOp>(*whole).Max(other.get()));
    struct Plane {
        std::int32_t plane;
        std::vector<double> centreAndRadii;
    };
    for (const Plane& p : {Plane{2, {1, 2, 4, 5}}, Plane{0, {2, 3, 5, 6}}, Plane{3, {0, 0, 0, 0}}}) {
        counted<IDatatype> flat(As<I3DConversion2D>(*real).ConvertTo2D(p.plane));
        auto& ellipse = As<IEllipse2D_T<double>>(*flat);
        EXPECT_EQ((std::vector<double>{ellipse.GetCenterX(), ellipse.GetCenterY(), ellipse.GetRadiusX(),
                                       ellipse.GetRadiusY()}),
                  p.centreAndRadii)
            << p.plane;
        EXPECT_EQ(Matrix2D(*flat), kIdentity2D);
    }
}

// The conversions to 2D take the rotation's entries of the plane.
TEST_F(Geometric3DTest, ConversionTo2DCarriesTheRotationOfThePlane)
{
    counted<IDatatype> point = New("point_3d_double");
    Read(*point, "(1;2;3)0.5,0.25,0.75");
    double r[9];
    As<IGeometric3D_T<double>>(*point).GetRotationMatrix(r);
    const double cx = std::cos(0.5), sx = std::sin(0.5), cy = std::cos(0.25), sy = std::sin(0.25);
    const double cz = std::cos(0.75), sz = std::sin(0.75);
    const double expected[9] = {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx,
                                sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx,
                                -sy,     cy * sx,                cy * cx};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(r[i], expected[i]) << i;
    struct Case {
        std::int32_t plane;
        double x, y;
        std::vector<double> matrix;
    };
    const Case cases[] = {
        {0, 2, 3, {r[4], r[5], r[7], r[8], 0, 0}},
        {1, 1, 3, {r[0], r[2], r[6], r[8], 0, 0}},
        {2, 1, 2, {r[0], r[1], r[3], r[4], 0, 0}},
        {5, 0, 0, kIdentity2D},
    };
    for (const Case& c : cases) {
        counted<IDatatype> flat(As<I3DConversion2D>(*point).ConvertTo2D(c.plane));
        EXPECT_EQ(As<IPoint2DDouble>(*flat).GetX(), c.x) << c.plane;
        EXPECT_EQ(As<IPoint2DDouble>(*flat).GetY(), c.y) << c.plane;
        EXPECT_EQ(Matrix2D(*flat), c.matrix) << c.plane;
    }
}

// Copy and swap take the values and the angles, not the times.
TEST_F(Geometric3DTest, CopyAndSwapTakeValuesAndAngles)
{
    counted<IDatatype> a = New("triangle_3d_double");
    counted<IDatatype> b = New("triangle_3d_double");
    Read(*a, "(1;2;3)(4;5;6)(7;8;9)0.5,0.25,0");
    a->SetCreationTime(42);
    b->CopyFrom(a.get());
    EXPECT_TRUE(b->IsEqual(a.get()));
    EXPECT_NE(b->GetCreationTime(), 42);
    Read(*b, "(0;0;0)(0;0;0)(0;0;0)0,0,1");
    const std::string textA = TextOf(*a), textB = TextOf(*b);
    a->Swap(b.get());
    EXPECT_EQ(TextOf(*a), textB);
    EXPECT_EQ(TextOf(*b), textA);
    EXPECT_EQ(a->GetCreationTime(), 42);
}

}  // namespace geometric_3d_test
}  // namespace Qev
