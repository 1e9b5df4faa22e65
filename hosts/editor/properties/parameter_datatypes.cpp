#include "hosts/editor/properties/parameter_datatypes.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include "common/base/exceptions.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"
#include "qev/ISize2D.h"

namespace qev::editor {

namespace {

template <class I>
const I& As(const Qev::IDatatype* value)
{
    const auto* typed = dynamic_cast<const I*>(value);
    if (!typed)
        throw CTQCastException();
    return *typed;
}

template <class I>
I& As(Qev::IDatatype* value)
{
    auto* typed = dynamic_cast<I*>(value);
    if (!typed)
        throw CTQCastException();
    return *typed;
}

template <class T>
T At(const std::vector<double>& in, std::size_t i)
{
    return i < in.size() ? static_cast<T>(in[i]) : T{};
}

template <class T, std::size_t N, class Get>
void ReadArray(std::vector<double>& out, Get get)
{
    T values[N] = {};
    get(values);
    out.assign(values, values + N);
}

// One reader-writer per datatype family, over its int or double interface I.
#define QEV_COMPONENTS(Interface, ReadBody, WriteBody)                                                       \
    template <class T, class I>                                                                                \
        requires std::is_base_of_v<Interface<T>, I>                                                            \
    bool Handle(bool write, const Qev::IDatatype* in, Qev::IDatatype* out, std::vector<double>& numbers)       \
    {                                                                                                          \
        if (write) {                                                                                           \
            I& v = As<I>(out);                                                                                 \
            const std::vector<double>& n = numbers;                                                            \
            WriteBody;                                                                                         \
        } else {                                                                                               \
            const I& v = As<I>(in);                                                                            \
            std::vector<double>& n = numbers;                                                                  \
            ReadBody;                                                                                          \
        }                                                                                                      \
        return true;                                                                                           \
    }

QEV_COMPONENTS(Qev::IGeometricRectangle3D_T, (ReadArray<T, 6>(n, [&](T* a) { v.GetRectangle(a); })),
               (v.SetRectangle(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3), At<T>(n, 4), At<T>(n, 5))))
QEV_COMPONENTS(Qev::IGeometricSize3D_T, (n = {double(v.GetX()), double(v.GetY()), double(v.GetZ())}),
               (v.SetSize(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2))))
QEV_COMPONENTS(Qev::IGeometricEllipse3D_T, (ReadArray<T, 6>(n, [&](T* a) { v.GetEllipse(a); })),
               (v.SetEllipse(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3), At<T>(n, 4), At<T>(n, 5))))
QEV_COMPONENTS(Qev::IGeometricTriangle3D_T, (ReadArray<T, 9>(n, [&](T* a) { v.GetTriangle(a); })),
               (v.SetTriangle(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3), At<T>(n, 4), At<T>(n, 5),
                              At<T>(n, 6), At<T>(n, 7), At<T>(n, 8))))
QEV_COMPONENTS(Qev::IGeometricLine3D_T, (ReadArray<T, 6>(n, [&](T* a) { v.GetLine(a); })),
               (v.SetLine(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3), At<T>(n, 4), At<T>(n, 5))))
QEV_COMPONENTS(Qev::IGeometricPoint3D_T, (ReadArray<T, 3>(n, [&](T* a) { v.GetPoint(a); })),
               (v.SetPoint(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2))))
QEV_COMPONENTS(Qev::IPoint2D_T, (n = {double(v.GetX()), double(v.GetY())}), (v.SetPoint(At<T>(n, 0), At<T>(n, 1))))
QEV_COMPONENTS(Qev::IPoint3D_T, (n = {double(v.GetX()), double(v.GetY()), double(v.GetZ())}),
               (v.SetValue(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2))))
QEV_COMPONENTS(Qev::ILine2D_T, (n = {double(v.GetX1()), double(v.GetY1()), double(v.GetX2()), double(v.GetY2())}),
               (v.SetLine(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3))))
QEV_COMPONENTS(Qev::IRectangle2D_T,
               (n = [&v] {
                   T x1{}, y1{}, x2{}, y2{};
                   v.GetCorners(&x1, &y1, &x2, &y2);
                   return std::vector<double>{double(x1), double(y1), double(x2), double(y2)};
               }()),
               (v.SetCorners(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3))))
QEV_COMPONENTS(Qev::IEllipse2D_T,
               (n = {double(v.GetCenterX()), double(v.GetCenterY()), double(v.GetRadiusX()), double(v.GetRadiusY())}),
               (v.SetEllipse(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2), At<T>(n, 3))))
QEV_COMPONENTS(Qev::IRoi2D_T,
               (n = {v.IsNull() ? 1.0 : 0.0, double(v.GetValue()[0]), double(v.GetValue()[1]),
                     double(v.GetValue()[2]), double(v.GetValue()[3])}),
               (v.SetNull(At<double>(n, 0) != 0.0), v.SetValue(At<T>(n, 1), At<T>(n, 2), At<T>(n, 3), At<T>(n, 4))))
QEV_COMPONENTS(Qev::ISize2D_T, (n = {double(v.GetWidth()), double(v.GetHeight())}),
               (v.SetValue(At<T>(n, 0), At<T>(n, 1))))
QEV_COMPONENTS(Qev::IVector2D_T, (n = {double(v.GetX()), double(v.GetY())}),
               (v.SetComponents(At<T>(n, 0), At<T>(n, 1))))
QEV_COMPONENTS(Qev::IVector3D_T, (n = {double(v.GetX()), double(v.GetY()), double(v.GetZ())}),
               (v.Set(At<T>(n, 0), At<T>(n, 1), At<T>(n, 2))))
#undef QEV_COMPONENTS

using Handler = bool (*)(bool, const Qev::IDatatype*, Qev::IDatatype*, std::vector<double>&);
struct Entry {
    std::string_view id;
    Handler handler;
};

// Exact ids, first match wins.
constexpr Entry kEntries[] = {
    {"base_geometric_rectangle_3d_int", &Handle<std::int32_t, Qev::IGeometricRectangle3DInt>},
    {"base_geometric_rectangle_3d_double", &Handle<double, Qev::IGeometricRectangle3DDouble>},
    {"base_geometric_size_3d_int", &Handle<std::int32_t, Qev::IGeometricSize3DInt>},
    {"base_geometric_size_3d_double", &Handle<double, Qev::IGeometricSize3DDouble>},
    {"base_geometric_ellipse_3d_int", &Handle<std::int32_t, Qev::IGeometricEllipse3DInt>},
    {"base_geometric_ellipse_3d_double", &Handle<double, Qev::IGeometricEllipse3DDouble>},
    {"base_geometric_triangle_3d_int", &Handle<std::int32_t, Qev::IGeometricTriangle3DInt>},
    {"base_geometric_triangle_3d_double", &Handle<double, Qev::IGeometricTriangle3DDouble>},
    {"base_geometric_line_3d_int", &Handle<std::int32_t, Qev::IGeometricLine3DInt>},
    {"base_geometric_line_3d_double", &Handle<double, Qev::IGeometricLine3DDouble>},
    {"base_geometric_point_3d_int", &Handle<std::int32_t, Qev::IGeometricPoint3DInt>},
    {"base_geometric_point_3d_double", &Handle<double, Qev::IGeometricPoint3DDouble>},
    {"point_2d_int", &Handle<std::int32_t, Qev::IPoint2DInt>},
    {"point_2d_double", &Handle<double, Qev::IPoint2DDouble>},
    {"point_3d_int", &Handle<std::int32_t, Qev::IPoint3DInt>},
    {"point_3d_double", &Handle<double, Qev::IPoint3DDouble>},
    {"line_2d_int", &Handle<std::int32_t, Qev::ILine2DInt>},
    {"line_2d_double", &Handle<double, Qev::ILine2DDouble>},
    {"rectangle_2d_int", &Handle<std::int32_t, Qev::IRectangle2DInt>},
    {"rectangle_2d_double", &Handle<double, Qev::IRectangle2DDouble>},
    {"ellipse_2d_int", &Handle<std::int32_t, Qev::IEllipse2DInt>},
    {"ellipse_2d_double", &Handle<double, Qev::IEllipse2DDouble>},
    {"roi2d_int", &Handle<std::int32_t, Qev::IRoi2DInt>},
    {"roi2d_double", &Handle<double, Qev::IRoi2DDouble>},
    {"size2d_int", &Handle<std::int32_t, Qev::ISize2DInt>},
    {"size2d_double", &Handle<double, Qev::ISize2DDouble>},
    {"vector_2d_int", &Handle<std::int32_t, Qev::IVector2DInt>},
    {"vector_2d_double", &Handle<double, Qev::IVector2DDouble>},
    {"vector_3d_int", &Handle<std::int32_t, Qev::IVector3DInt>},
    {"vector_3d_double", &Handle<double, Qev::IVector3DDouble>},
};

Handler Find(std::string_view id)
{
    for (const Entry& e : kEntries)
        if (e.id == id)
            return e.handler;
    return nullptr;
}

}  // namespace

bool ReadComponents(std::string_view datatypeID, const Qev::IDatatype* value, std::vector<double>& components)
{
    const Handler handler = Find(datatypeID);
    return handler && handler(false, value, nullptr, components);
}

bool WriteComponents(std::string_view datatypeID, Qev::IDatatype* value, const std::vector<double>& components)
{
    const Handler handler = Find(datatypeID);
    std::vector<double> numbers = components;
    return handler && handler(true, nullptr, value, numbers);
}

}  // namespace qev::editor
