#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/graphics/axis_maps.h"
#include "common/graphics/truncation.h"
#include "qev/IGeometric2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"
#include "qev/ISize2D.h"

namespace Qev::geometry_3d {

namespace {
constexpr Role P = Role::Position;
constexpr Role E = Role::Extent;
constexpr Range kAll3{0, 3};
}  // namespace

//                          keyword      format  triples roles      rescale   scalar       maxMin        setInt
const ShapeLayout kPoint = {"point", "%f", 1, {P, P, P}, false, kAll3, kAll3, kAll3, true, Compare::EveryValue,
                            Projection::Point, {"point_2d_int", "point_2d_double"}};
const ShapeLayout kSize = {"size", "%6.2f", 1, {E, E, E}, true, kAll3, kAll3, kAll3, false, Compare::EveryValue,
                           Projection::Size, {"size2d_int", "size2d_double"}};
const ShapeLayout kLine = {"line", "%6.2f", 2, {P, P, P}, false, {0, 6}, {0, 6}, {0, 6}, true, Compare::EveryValue,
                           Projection::Line, {"line_2d_int", "line_2d_double"}};
const ShapeLayout kRectangle = {"rectangle", "%6.2f", 2, {P, E, E}, false, kAll3, kAll3, {0, 2}, true,
                                Compare::CornerSums, Projection::Rectangle,
                                {"rectangle_2d_int", "rectangle_2d_double"}};
const ShapeLayout kTriangle = {"triangle", "%6.2f", 3, {P, P, P}, false, {0, 9}, {0, 9}, {0, 9}, true,
                               Compare::EveryValue, Projection::Centroid, {"point_2d_int", "point_2d_double"}};
const ShapeLayout kEllipse = {"ellipse", "%6.2f", 2, {P, E, E}, false, kAll3, {3, 6}, kAll3, true, Compare::Radii,
                              Projection::Ellipse, {"ellipse_2d_int", "ellipse_2d_double"}};

void RotationMatrix(const double angles[3], double m[9])
{
    detail::RotationMatrixFromAngles(angles, m);
}

namespace {

template <class T>
constexpr bool kIsInt = std::is_same_v<T, std::int32_t>;

// A real result stored in the flavour's type.
template <class T>
T FromReal(double value)
{
    if constexpr (kIsInt<T>)
        return detail::TruncateToInt32(value);
    else
        return value;
}

// An integer result wrapped into 32 bits.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The nearest single-precision number, infinite past the float range.
float ToSingle(double value)
{
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

[[noreturn]] void ThrowDivisionByZero() { throw base::BaseError(base::MSG_DIVISION_BY_ZERO); }

template <class T>
T Combine(ArithOp op, T a, T b)
{
    if constexpr (kIsInt<T>) {
        const std::int64_t x = a, y = b;
        switch (op) {
        case ArithOp::Add: return Wrap(x + y);
        case ArithOp::Subtract: return Wrap(x - y);
        case ArithOp::SubtractAbsolute: return Wrap(x > y ? x - y : y - x);
        case ArithOp::Multiply: return Wrap(x * y);
        case ArithOp::Divide: return Wrap(x / y);  // y checked by the caller
        }
    } else {
        switch (op) {
        case ArithOp::Add: return a + b;
        case ArithOp::Subtract: return a - b;
        case ArithOp::SubtractAbsolute: return std::fabs(a - b);
        case ArithOp::Multiply: return a * b;
        case ArithOp::Divide: return a / b;
        }
    }
    return a;
}

// (First, second) axes of a plane: 0 YZ, 1 XZ, 2 XY.
constexpr int kPlaneAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};

template <class Face>
Face& FaceOf(IDatatype* made)
{
    return *CheckCastResult(dynamic_cast<Face*>(made));
}

}  // namespace

template <class T>
void Value3D<T>::Rotate(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // The two coordinates that turn, in the order of the rotation's formula.
    const int a = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    const int b = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    for (int t = 0; t < layout->triples; ++t) {
        if (layout->roles[t] != Role::Position)
            continue;
        T* p = values + 3 * t;
        const double u = static_cast<double>(p[a]), w = static_cast<double>(p[b]);
        p[a] = FromReal<T>(u * c - w * s);
        p[b] = FromReal<T>(u * s + w * c);
    }
    angles[axis] += angle;
}

template <class T>
void Value3D<T>::Scale(const double factors[3])
{
    for (int i = 0; i < Count(); ++i)
        values[i] = FromReal<T>(static_cast<double>(values[i]) * factors[i % 3]);
}

template <class T>
void Value3D<T>::Translate(const T delta[3])
{
    for (int t = 0; t < layout->triples; ++t)
        if (layout->roles[t] == Role::Position)
            for (int axis = 0; axis < 3; ++axis)
                values[3 * t + axis] = Combine(ArithOp::Add, values[3 * t + axis], delta[axis]);
}

template <class T>
void Value3D<T>::Rescale(const std::int32_t ranges[12])
{
    for (int t = 0; t < layout->triples; ++t) {
        if (layout->roles[t] != Role::Position && !layout->rescalesExtents)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const std::int32_t* r = ranges + 4 * axis;
            const double v = detail::TruncateToInt32(static_cast<double>(values[3 * t + axis]));
            const std::int32_t mapped = detail::TruncateToInt32(detail::MapIntoRange(v, r[0], r[1], r[2], r[3]));
            values[3 * t + axis] = static_cast<T>(mapped);
        }
    }
}

template <class T>
void Value3D<T>::Rescale(const double ranges[12])
{
    for (int t = 0; t < layout->triples; ++t) {
        if (layout->roles[t] != Role::Position && !layout->rescalesExtents)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const double* r = ranges + 4 * axis;
            T& v = values[3 * t + axis];
            v = FromReal<T>(detail::MapIntoRange(static_cast<double>(v), r[0], r[1], r[2], r[3]));
        }
    }
}

template <class T>
void Value3D<T>::Remap(const std::int32_t m[9])
{
    for (int t = 0; t < layout->triples; ++t) {
        const bool absolute = layout->roles[t] == Role::Extent;
        T* p = values + 3 * t;
        T mapped[3];
        for (int row = 0; row < 3; ++row) {
            double sum = 0;
            std::int64_t integerSum = 0;
            for (int column = 0; column < 3; ++column) {
                const std::int64_t entry = absolute ? std::abs(static_cast<std::int64_t>(m[3 * row + column]))
                                                    : m[3 * row + column];
                if constexpr (kIsInt<T>)
                    integerSum = Wrap(integerSum + Wrap(entry * p[column]));
                else
                    sum += static_cast<double>(entry) * p[column];
            }
            if constexpr (kIsInt<T>)
                mapped[row] = detail::TruncateToInt32(ToSingle(static_cast<double>(integerSum)));
            else
                mapped[row] = ToSingle(sum);
        }
        std::copy(mapped, mapped + 3, p);
    }
    double turned[3];
    for (int row = 0; row < 3; ++row) {
        double sum = 0;
        for (int column = 0; column < 3; ++column)
            sum += std::fabs(static_cast<double>(m[3 * row + column])) * angles[column];
        turned[row] = ToSingle(sum);
    }
    std::copy(turned, turned + 3, angles);
}

template <class T>
void Value3D<T>::ApplyScalar(ScalarOp op, double scalar, bool intScalar)
{
    const Range range = op == ScalarOp::Max || op == ScalarOp::Min ? layout->maxMin
                        : op == ScalarOp::Set && intScalar        ? layout->setInt
                                                                  : layout->scalar;
    T s;
    if constexpr (kIsInt<T>) {
        // An int value compares with a real scalar as a real and takes it truncated.
        if ((op == ScalarOp::Max || op == ScalarOp::Min) && !intScalar) {
            const std::int32_t stored = detail::TruncateToInt32(scalar);
            for (int i = range.begin; i < range.end; ++i)
                if (op == ScalarOp::Max ? scalar > values[i] : scalar < values[i])
                    values[i] = stored;
            return;
        }
        s = intScalar ? static_cast<std::int32_t>(scalar) : detail::TruncateToInt32(scalar);
        if (op == ScalarOp::Divide && s == 0)
            ThrowDivisionByZero();
        if (op == ScalarOp::DivideInverse)
            for (int i = range.begin; i < range.end; ++i)
                if (values[i] == 0)
                    ThrowDivisionByZero();
    } else {
        s = scalar;
    }
    for (int i = range.begin; i < range.end; ++i) {
        T& c = values[i];
        switch (op) {
        case ScalarOp::Add: c = Combine(ArithOp::Add, c, s); break;
        case ScalarOp::Subtract: c = Combine(ArithOp::Subtract, c, s); break;
        case ScalarOp::SubtractInverse: c = Combine(ArithOp::Subtract, s, c); break;
        case ScalarOp::Multiply: c = Combine(ArithOp::Multiply, c, s); break;
        case ScalarOp::Divide: c = Combine(ArithOp::Divide, c, s); break;
        case ScalarOp::DivideInverse: c = Combine(ArithOp::Divide, s, c); break;
        case ScalarOp::Max: c = s > c ? s : c; break;
        case ScalarOp::Min: c = s < c ? s : c; break;
        case ScalarOp::Set: c = s; break;
        }
    }
}

template <class T>
void Value3D<T>::ApplyArith(ArithOp op, const T* other)
{
    if (op == ArithOp::SubtractAbsolute && !layout->absoluteDifference)
        op = ArithOp::Subtract;
    if constexpr (kIsInt<T>)
        if (op == ArithOp::Divide)
            for (int i = 0; i < Count(); ++i)
                if (other[i] == 0)
                    ThrowDivisionByZero();
    for (int i = 0; i < Count(); ++i)
        values[i] = Combine(op, values[i], other[i]);
}

template <class T>
bool Value3D<T>::Dominates(const T* other, bool atLeast) const
{
    const auto holds = [atLeast](double mine, double theirs) { return atLeast ? mine >= theirs : mine <= theirs; };
    switch (layout->compare) {
    case Compare::EveryValue:
        for (int i = 0; i < Count(); ++i)
            if (!holds(values[i], other[i]))
                return false;
        return true;
    case Compare::CornerSums:
        for (int axis = 0; axis < 3; ++axis)
            if (!holds(static_cast<double>(values[axis]) + values[3 + axis],
                       static_cast<double>(other[axis]) + other[3 + axis]))
                return false;
        return true;
    case Compare::Radii:
        for (int axis = 3; axis < 6; ++axis)
            if (!holds(values[axis], other[axis]))
                return false;
        return true;
    }
    return false;
}

template <class T>
void Value3D<T>::Centre(T* centre) const
{
    int positions = 0;
    T sum[3] = {};
    for (int t = 0; t < layout->triples; ++t) {
        if (layout->roles[t] != Role::Position)
            continue;
        ++positions;
        for (int axis = 0; axis < 3; ++axis)
            sum[axis] = Combine(ArithOp::Add, sum[axis], values[3 * t + axis]);
    }
    for (int axis = 0; axis < 3; ++axis)
        centre[axis] = positions ? Combine(ArithOp::Divide, sum[axis], static_cast<T>(positions)) : T{};
}

template <class T>
std::string Value3D<T>::Text() const
{
    std::string text;
    char field[128];
    for (int t = 0; t < layout->triples; ++t) {
        const T* p = values + 3 * t;
        std::snprintf(field, sizeof field, "(%6.2f;%6.2f;%6.2f)\n", static_cast<double>(ToSingle(p[0])),
                      static_cast<double>(ToSingle(p[1])), static_cast<double>(ToSingle(p[2])));
        text += field;
    }
    std::snprintf(field, sizeof field, "%6.2f,%6.2f,%6.2f\n", static_cast<double>(ToSingle(angles[0])),
                  static_cast<double>(ToSingle(angles[1])), static_cast<double>(ToSingle(angles[2])));
    return text + field;
}

template <class T>
bool Value3D<T>::ReadText(const char* text)
{
    float read[12] = {};
    int scanned = 0;
    switch (layout->triples) {
    case 1:
        scanned = std::sscanf(text, "(%f;%f;%f)\n%f,%f,%f", &read[0], &read[1], &read[2], &read[3], &read[4],
                              &read[5]);
        break;
    case 2:
        scanned = std::sscanf(text, "(%f;%f;%f)\n(%f;%f;%f)\n%f,%f,%f", &read[0], &read[1], &read[2], &read[3],
                              &read[4], &read[5], &read[6], &read[7], &read[8]);
        break;
    default:
        scanned = std::sscanf(text, "(%f;%f;%f)\n(%f;%f;%f)\n(%f;%f;%f)\n%f,%f,%f", &read[0], &read[1], &read[2],
                              &read[3], &read[4], &read[5], &read[6], &read[7], &read[8], &read[9], &read[10],
                              &read[11]);
        break;
    }
    if (scanned != Count() + 3)
        return false;
    for (int i = 0; i < Count(); ++i)
        values[i] = FromReal<T>(read[i]);
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] = read[Count() + axis];
    return true;
}

template <class T>
void Value3D<T>::WriteBinary(std::uint8_t* data) const
{
    for (int i = 0; i < Count() + 3; ++i) {
        const double value = i < Count() ? static_cast<double>(values[i]) : angles[i - Count()];
        std::memcpy(data + i * sizeof(double), &value, sizeof value);
    }
}

template <class T>
bool Value3D<T>::ReadBinary(const std::uint8_t* data, std::uint32_t size)
{
    if (!data || size < BinarySize())
        return false;
    for (int i = 0; i < Count() + 3; ++i) {
        double value;
        std::memcpy(&value, data + i * sizeof(double), sizeof value);
        if (i < Count())
            values[i] = FromReal<T>(value);
        else
            angles[i - Count()] = value;
    }
    return true;
}

template <class T>
void Value3D<T>::ShortString(bool withKeyword, char* buffer) const
{
    std::string text = withKeyword ? layout->keyword : "";
    char field[64];
    for (int i = 0; i < Count() + 3; ++i) {
        const double value = i < Count() ? static_cast<double>(values[i]) : angles[i - Count()];
        std::snprintf(field, sizeof field, layout->numberFormat, static_cast<double>(ToSingle(value)));
        if (!text.empty())
            text += ' ';
        text += field;
    }
    std::snprintf(buffer, kStringConversionBufferSize, "%s", text.c_str());
}

template <class T>
IDatatype* Value3D<T>::ConvertTo2D(IKernelServices* services, int plane) const
{
    const char* classID = layout->classes2D[kIsInt<T> ? 0 : 1];
    IDatatype* made = CreateInitialisedDatatype(services, "base", classID, nullptr);
    if (!made)
        throw CLogicExceptionImpl("The datatype base/%s could not be made", classID);
    if (plane < 0 || plane > 2)
        return made;
    try {
        const int a = kPlaneAxes[plane][0], b = kPlaneAxes[plane][1];
        T centroid[3];
        Centre(centroid);
        const T* v = values;
        switch (layout->projection) {
        case Projection::Point: FaceOf<IPoint2D_T<T>>(made).SetPoint(v[a], v[b]); break;
        case Projection::Centroid: FaceOf<IPoint2D_T<T>>(made).SetPoint(centroid[a], centroid[b]); break;
        case Projection::Size: FaceOf<ISize2D_T<T>>(made).SetValue(v[a], v[b]); break;
        case Projection::Line: FaceOf<ILine2D_T<T>>(made).SetLine(v[a], v[b], v[3 + a], v[3 + b]); break;
        case Projection::Rectangle:
            FaceOf<IRectangle2D_T<T>>(made).SetCorners(v[a], v[b], Combine(ArithOp::Add, v[a], v[3 + a]),
                                                       Combine(ArithOp::Add, v[b], v[3 + b]));
            break;
        case Projection::Ellipse: FaceOf<IEllipse2D_T<T>>(made).SetEllipse(v[a], v[b], v[3 + a], v[3 + b]); break;
        }
        if (layout->projection != Projection::Size) {
            double r[9];
            RotationMatrix(angles, r);
            const double matrix[6] = {r[3 * a + a], r[3 * a + b], r[3 * b + a], r[3 * b + b], 0, 0};
            FaceOf<ITransformations2D>(made).SetTransformationMatrix(matrix);
        }
    } catch (...) {
        made->Destroy();
        throw;
    }
    return made;
}

template <class T>
void Value3D<T>::BoxCorners(double corners[24]) const
{
    // Signs of the half extents, corner by corner.
    static constexpr int kSigns[8][3] = {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1},   {1, -1, 1},
                                         {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}};
    double r[9];
    RotationMatrix(angles, r);
    for (int k = 0; k < 8; ++k) {
        double half[3];
        for (int axis = 0; axis < 3; ++axis)
            half[axis] = kSigns[k][axis] * static_cast<double>(values[3 + axis]) * 0.5;
        for (int row = 0; row < 3; ++row)
            corners[3 * k + row] = static_cast<double>(values[row]) + r[3 * row] * half[0] +
                                   r[3 * row + 1] * half[1] + r[3 * row + 2] * half[2];
    }
}

template struct Value3D<std::int32_t>;
template struct Value3D<double>;

}  // namespace Qev::geometry_3d
