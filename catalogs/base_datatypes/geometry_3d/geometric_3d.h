#pragma once
// The geometric 3D datatypes of catalog "base": point, size, line, rectangle
// (a box), triangle and ellipse (an ellipsoid), int and double
// ("base_geometric_<shape>_3d_int"/"_double").
//
// A value is up to three triples of coordinates, each a position (turned,
// moved, rescaled and remapped as a point) or an extent (only scaled, and
// remapped with |M|), and three orientation angles. One class template,
// CBaseGeometric3D_T, gives every shape the whole family's behaviour; a
// ShapeLayout says how each operation reads the shape's values, and the
// accessor layers below give each shape its own interface.
//
// - Text: "(%6.2f;%6.2f;%6.2f)\n" per triple, then "%6.2f,%6.2f,%6.2f\n" with
//   the angles, every number in single precision first. Reading scans the same
//   pattern (a line feed matches any white space, also none) and keeps the old
//   value unless every number was read.
// - Binary: the coordinates (as doubles, int ones too) and the angles, one
//   little-endian double each; a shorter block is refused.
// - Int flavours: real results are truncated toward zero (into the int range),
//   integer results wrap as 32-bit numbers; integer division by zero raises
//   "Division by zero" before anything changes.
// - Init takes no init info (message 8003).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/datatype_impl.h"
#include "qev/IGeometric3D.h"
#include "qev/IOperators.h"

namespace Qev {

namespace geometry_3d {

enum class Role : std::uint8_t { Position, Extent };
// What Max and Min compare: every value, the far corner (reference point plus
// extents, per axis), or the three radii.
enum class Compare : std::uint8_t { EveryValue, CornerSums, Radii };
// What the conversion to 2D makes of the shape.
enum class Projection : std::uint8_t { Point, Size, Line, Rectangle, Centroid, Ellipse };

// Values [begin, end) of a shape.
struct Range {
    int begin;
    int end;
};

struct ShapeLayout {
    const char* keyword;       // of the short string form
    const char* numberFormat;  // of the short string form
    int triples;
    Role roles[3];
    bool rescalesExtents;  // a size rescales its extents
    Range scalar;          // what the scalar operations change
    Range maxMin;          // what the scalar Max and Min change
    Range setInt;          // what SetInt changes
    bool absoluteDifference;  // false: SubtractAbsolute subtracts
    Compare compare;
    Projection projection;
    const char* classes2D[2];  // made by ConvertTo2D: int, double
};

extern const ShapeLayout kPoint, kSize, kLine, kRectangle, kTriangle, kEllipse;

enum class ScalarOp : std::uint8_t { Add, Subtract, SubtractInverse, Multiply, Divide, DivideInverse, Max, Min, Set };
enum class ArithOp : std::uint8_t { Add, Subtract, SubtractAbsolute, Multiply, Divide };

// R = Rz Ry Rx of the three angles, row by row.
void RotationMatrix(const double angles[3], double matrix[9]);

// A shape's values and angles with the family's operations.
template <class T>
struct Value3D {
    const ShapeLayout* layout = nullptr;
    T values[9] = {};
    double angles[3] = {};

    int Count() const { return layout->triples * 3; }

    void Rotate(int axis, double angle);
    void Scale(const double factors[3]);
    void Translate(const T delta[3]);
    // Twelve values: per axis from start, from end, to start, to end.
    void Rescale(const std::int32_t ranges[12]);
    void Rescale(const double ranges[12]);
    void Remap(const std::int32_t matrix[9]);
    // `intScalar`: the scalar came as an int.
    void ApplyScalar(ScalarOp op, double scalar, bool intScalar);
    void ApplyArith(ArithOp op, const T* other);
    // Whether this is at least (at most) the other in what the shape compares.
    bool Dominates(const T* other, bool atLeast) const;
    void Centre(T* centre) const;

    std::string Text() const;
    bool ReadText(const char* text);
    std::uint32_t BinarySize() const { return static_cast<std::uint32_t>(Count() + 3) * sizeof(double); }
    void WriteBinary(std::uint8_t* data) const;
    bool ReadBinary(const std::uint8_t* data, std::uint32_t size);
    void ShortString(bool withKeyword, char* buffer) const;

    // A new 2D datatype of the projection onto the plane.
    IDatatype* ConvertTo2D(IKernelServices* services, int plane) const;
    // The eight corners of a box.
    void BoxCorners(double corners[24]) const;
};

extern template struct Value3D<std::int32_t>;
extern template struct Value3D<double>;

}  // namespace geometry_3d

template <class I, class T, const geometry_3d::ShapeLayout& Layout>
class CBaseGeometric3D_T : public CDatatypeImpl<I>,
                           public IGeometric3D_T<T>,
                           public IArithOp,
                           public IScalarArithOpInt,
                           public IScalarArithOpDouble {
    using Base = CDatatypeImpl<I>;

public:
    using Coordinate = T;
    explicit CBaseGeometric3D_T(const OBJECT_CREATIONCTX* context) : Base(context) { m_value.layout = &Layout; }

    void Destroy() override { Base::Destroy(); }

    // ---- IDatatype ------------------------------------------------------------------
    void Init(IDatatypeInitInfo* initInfo) override
    {
        datatypes::RefuseInitInfo(initInfo, base::MSG_GEOMETRIC_NO_INIT_INFO);
    }
    void CopyFrom(ISerialize* other) override
    {
        const auto& that = datatypes::CastToSameClass<CBaseGeometric3D_T>(other);
        m_value = that.m_value;
    }
    void Swap(IDatatype* other) override
    {
        CheckDatatypesCompatible(this, other);
        std::swap(m_value, datatypes::CastToSameClass<CBaseGeometric3D_T>(other).m_value);
    }
    SERIALIZATION_BUFFER* Serialize() override
    {
        SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(m_value.BinarySize());
        if (buffer)
            m_value.WriteBinary(SerializationBufferData(buffer));
        return buffer;
    }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return buffer && m_value.ReadBinary(SerializationBufferData(buffer), buffer->size);
    }
    char* SerializeAsText() override { return DuplicateText(m_value.Text()); }
    bool UnserializeFromText(const char* text) override { return text && m_value.ReadText(text); }

    // ---- IGeometric3D_T and its faces -------------------------------------------------
    IDatatype* ConvertTo2D(std::int32_t plane) override { return m_value.ConvertTo2D(this->GetKernelServices(), plane); }
    void GetCentre(T* centre) override { m_value.Centre(centre); }
    void GetRotationMatrix(double* matrix) override { geometry_3d::RotationMatrix(m_value.angles, matrix); }
    void RotateX(double angle) override { m_value.Rotate(0, angle); }
    void RotateY(double angle) override { m_value.Rotate(1, angle); }
    void RotateZ(double angle) override { m_value.Rotate(2, angle); }
    void SetAngleX(double angle) override { m_value.angles[0] = angle; }
    void SetAngleY(double angle) override { m_value.angles[1] = angle; }
    void SetAngleZ(double angle) override { m_value.angles[2] = angle; }
    void GetAngles(double* angles) override
    {
        for (int i = 0; i < 3; ++i)
            angles[i] = m_value.angles[i];
    }
    void Scale(double sx, double sy, double sz) override
    {
        const double factors[3] = {sx, sy, sz};
        m_value.Scale(factors);
    }
    void Translate(T dx, T dy, T dz) override
    {
        const T delta[3] = {dx, dy, dz};
        m_value.Translate(delta);
    }
    void RescaleInRange(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                        std::int32_t f, std::int32_t g, std::int32_t h, std::int32_t i, std::int32_t j,
                        std::int32_t k, std::int32_t l) override
    {
        const std::int32_t ranges[12] = {a, b, c, d, e, f, g, h, i, j, k, l};
        m_value.Rescale(ranges);
    }
    void RescaleInRange(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                        double j, double k, double l) override
    {
        const double ranges[12] = {a, b, c, d, e, f, g, h, i, j, k, l};
        m_value.Rescale(ranges);
    }
    void RemapAxis(const std::int32_t matrix[9]) override { m_value.Remap(matrix); }
    void ConvertToString(bool withKeyword, char* buffer) override { m_value.ShortString(withKeyword, buffer); }

    // The values and angles themselves, for this catalog's 3D labelled sets,
    // which read and write their points in bulk.
    geometry_3d::Value3D<T>& Values() { return m_value; }

    // ---- IArithOp -----------------------------------------------------------------------
    void Add(IDatatype* other) override { Arith(geometry_3d::ArithOp::Add, other); }
    void Subtract(IDatatype* other) override { Arith(geometry_3d::ArithOp::Subtract, other); }
    void SubtractAbsolute(IDatatype* other) override { Arith(geometry_3d::ArithOp::SubtractAbsolute, other); }
    void Multiply(IDatatype* other) override { Arith(geometry_3d::ArithOp::Multiply, other); }
    void Divide(IDatatype* other) override { Arith(geometry_3d::ArithOp::Divide, other); }
    bool Max(IDatatype* other) override { return m_value.Dominates(Other(other).values, true); }
    bool Min(IDatatype* other) override { return m_value.Dominates(Other(other).values, false); }

    // ---- IScalarArithOpInt, IScalarArithOpDouble ----------------------------------------
#define QEV_SCALAR_3D(Name, Op)                                                                       \
    void Name##Int(std::int32_t value) override { m_value.ApplyScalar(geometry_3d::ScalarOp::Op, value, true); } \
    void Name##Double(double value) override { m_value.ApplyScalar(geometry_3d::ScalarOp::Op, value, false); }
    QEV_SCALAR_3D(Add, Add)
    QEV_SCALAR_3D(Subtract, Subtract)
    QEV_SCALAR_3D(SubtractInverse, SubtractInverse)
    QEV_SCALAR_3D(Multiply, Multiply)
    QEV_SCALAR_3D(Divide, Divide)
    QEV_SCALAR_3D(DivideInverse, DivideInverse)
    QEV_SCALAR_3D(Max, Max)
    QEV_SCALAR_3D(Min, Min)
    QEV_SCALAR_3D(Set, Set)
#undef QEV_SCALAR_3D

protected:
    T At(int index) const { return m_value.values[index]; }
    void CopyOut(T* out) const
    {
        for (int i = 0; i < m_value.Count(); ++i)
            out[i] = m_value.values[i];
    }
    void Store(std::initializer_list<T> values)
    {
        int i = 0;
        for (T value : values)
            m_value.values[i++] = value;
    }

    geometry_3d::Value3D<T> m_value;

private:
    // The value of another datatype of the same interface; the cast exception
    // for any other.
    const geometry_3d::Value3D<T>& Other(IDatatype* other)
    {
        return datatypes::CastToSameClass<CBaseGeometric3D_T>(other).m_value;
    }
    void Arith(geometry_3d::ArithOp op, IDatatype* other)
    {
        const geometry_3d::Value3D<T> that = Other(other);
        m_value.ApplyArith(op, that.values);
    }
    static char* DuplicateText(const std::string& text);
};

// ---- The accessor layers --------------------------------------------------------------

// x, y and z of the first triple (a point, an extent, a reference point, a centre).
template <class Base>
class CFirstTriple3D_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    T GetX() const override { return this->At(0); }
    T GetY() const override { return this->At(1); }
    T GetZ() const override { return this->At(2); }
};

// The two first vertices of lines and triangles.
template <class Base>
class CTwoVertices3D_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    T GetX1() const override { return this->At(0); }
    T GetY1() const override { return this->At(1); }
    T GetZ1() const override { return this->At(2); }
    T GetX2() const override { return this->At(3); }
    T GetY2() const override { return this->At(4); }
    T GetZ2() const override { return this->At(5); }
};

template <class Base>
class CBaseGeometricPoint3D_T : public CFirstTriple3D_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CFirstTriple3D_T<Base>::CFirstTriple3D_T;
    void GetPoint(T* xyz) const override { this->CopyOut(xyz); }
    void SetPoint(T x, T y, T z) override { this->Store({x, y, z}); }
    std::int32_t GetComponentCount() const override { return 3; }
    T GetComponent(std::int32_t index) const override
    {
        if (index < 0 || index > 2)
            throw CLogicExceptionImpl("CBaseGeometricPoint3D_T<Interface>::GetComponent - out of bounds");
        return this->At(index);
    }
    void SetComponent(std::int32_t index, T value) override
    {
        if (index < 0 || index > 2)
            throw CLogicExceptionImpl("CBaseGeometricPoint3D_T<Interface>::SetComponent - out of bounds");
        this->m_value.values[index] = value;
    }
};

template <class Base>
class CBaseGeometricSize3D_T : public CFirstTriple3D_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CFirstTriple3D_T<Base>::CFirstTriple3D_T;
    void GetSize(T* xyz) const override { this->CopyOut(xyz); }
    void SetSize(T x, T y, T z) override { this->Store({x, y, z}); }
};

template <class Base>
class CBaseGeometricLine3D_T : public CTwoVertices3D_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CTwoVertices3D_T<Base>::CTwoVertices3D_T;
    void GetLine(T* ends) const override { this->CopyOut(ends); }
    void SetLine(T x1, T y1, T z1, T x2, T y2, T z2) override { this->Store({x1, y1, z1, x2, y2, z2}); }
};

template <class Base>
class CBaseGeometricRectangle3D_T : public CFirstTriple3D_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CFirstTriple3D_T<Base>::CFirstTriple3D_T;
    void GetRectangle(T* values) const override { this->CopyOut(values); }
    T GetWidth() const override { return this->At(3); }
    T GetHeight() const override { return this->At(4); }
    T GetDepth() const override { return this->At(5); }
    void SetRectangle(T x, T y, T z, T width, T height, T depth) override
    {
        this->Store({x, y, z, width, height, depth});
    }
    void GetVertices(double* corners) const override { this->m_value.BoxCorners(corners); }
};

template <class Base>
class CBaseGeometricTriangle3D_T : public CTwoVertices3D_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CTwoVertices3D_T<Base>::CTwoVertices3D_T;
    void GetTriangle(T* vertices) const override { this->CopyOut(vertices); }
    T GetX3() const override { return this->At(6); }
    T GetY3() const override { return this->At(7); }
    T GetZ3() const override { return this->At(8); }
    void SetTriangle(T x1, T y1, T z1, T x2, T y2, T z2, T x3, T y3, T z3) override
    {
        this->Store({x1, y1, z1, x2, y2, z2, x3, y3, z3});
    }
};

template <class Base>
class CBaseGeometricEllipse3D_T : public CFirstTriple3D_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CFirstTriple3D_T<Base>::CFirstTriple3D_T;
    void GetEllipse(T* values) const override { this->CopyOut(values); }
    T GetRadiusX() const override { return this->At(3); }
    T GetRadiusY() const override { return this->At(4); }
    T GetRadiusZ() const override { return this->At(5); }
    void SetEllipse(T x, T y, T z, T radiusX, T radiusY, T radiusZ) override
    {
        this->Store({x, y, z, radiusX, radiusY, radiusZ});
    }
};

template <class I, class T, const geometry_3d::ShapeLayout& Layout>
char* CBaseGeometric3D_T<I, T, Layout>::DuplicateText(const std::string& text)
{
    // Allocated with the C heap, as FreeSerializeText releases it.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// ---- The classes ---------------------------------------------------------------------

#define QEV_GEOMETRIC_3D_CLASSES(Shape, layout)                                                              \
    using CBaseGeometric##Shape##3DIntImpl = CBaseGeometric##Shape##3D_T<                                    \
        CBaseGeometric3D_T<IGeometric##Shape##3DInt, std::int32_t, geometry_3d::layout>>;                  \
    using CBaseGeometric##Shape##3DDoubleImpl =                                                              \
        CBaseGeometric##Shape##3D_T<CBaseGeometric3D_T<IGeometric##Shape##3DDouble, double, geometry_3d::layout>>;
QEV_GEOMETRIC_3D_CLASSES(Point, kPoint)
QEV_GEOMETRIC_3D_CLASSES(Size, kSize)
QEV_GEOMETRIC_3D_CLASSES(Line, kLine)
QEV_GEOMETRIC_3D_CLASSES(Rectangle, kRectangle)
QEV_GEOMETRIC_3D_CLASSES(Triangle, kTriangle)
QEV_GEOMETRIC_3D_CLASSES(Ellipse, kEllipse)
#undef QEV_GEOMETRIC_3D_CLASSES

}  // namespace Qev
