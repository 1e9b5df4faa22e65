#include "kernel/remote/datatype_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>
#include <typeinfo>
#include <stdexcept>
#include <string>

#include "kernel/remote/wire_conversion.h"
#include "qev/ICatalog.h"
#include "qev/IImage.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISerialize.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"

namespace Qev::remote {

namespace {

template <class T>
wire_matrix<T> ToWireMatrix(const IMatrix<T>& matrix)
{
    const std::int32_t rows = matrix.GetRows();
    const std::int32_t columns = matrix.GetCols();
    wire_matrix<T> wire(static_cast<std::size_t>(std::max(rows, 0)), static_cast<std::size_t>(std::max(columns, 0)));
    for (std::int32_t r = 0; r < rows; ++r) {
        const T* row = matrix.GetRowData(r);
        for (std::int32_t c = 0; c < columns; ++c)
            wire(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) = row[c];
    }
    return wire;
}

template <class Wire, class... V>
Wire Fixed(V... values)
{
    Wire wire;
    wire.values = {values...};
    return wire;
}

template <class T, class Point2D, class Graphic2D, class Point3D>
bool ReadPoint(IDatatype* datatype, point_value& out)
{
    const IPoint2D_T<T>* plane = dynamic_cast<Point2D*>(datatype);
    if (!plane)
        plane = dynamic_cast<Graphic2D*>(datatype);
    if (plane) {
        out = Fixed<point<T, 2>>(plane->GetX(), plane->GetY());
        return true;
    }
    if (auto* space = dynamic_cast<Point3D*>(datatype)) {
        out = Fixed<point<T, 3>>(space->GetX(), space->GetY(), space->GetZ());
        return true;
    }
    return false;
}

template <class T, class Rectangle2D, class Graphic2D, class Rectangle3D>
bool ReadRectangle(IDatatype* datatype, rect_value& out)
{
    const IRectangle2D_T<T>* rectangle = dynamic_cast<Rectangle2D*>(datatype);
    if (!rectangle)
        rectangle = dynamic_cast<Graphic2D*>(datatype);
    if (rectangle) {
        T x{}, y{}, width{}, height{};
        rectangle->GetRectangle(&x, &y, &width, &height);
        rect<T, 2> wire;
        wire.region.origin = Fixed<point<T, 2>>(x, y);
        wire.region.extent = Fixed<size<T, 2>>(width, height);
        out = wire;
        return true;
    }
    if (auto* rectangle3 = dynamic_cast<Rectangle3D*>(datatype)) {
        T values[5] = {};
        rectangle3->GetRectangle(values);
        rect<T, 3> wire;
        wire.region.origin = Fixed<point<T, 3>>(values[0], values[1], values[2]);
        wire.region.extent = Fixed<size<T, 3>>(values[3], values[4], T{});
        out = wire;
        return true;
    }
    return false;
}

template <class Roi, class T>
roi<T, 2> ToWireRoi(const Roi& region)
{
    const T* values = region.GetValue();
    roi<T, 2> wire;
    wire.origin = Fixed<point<T, 2>>(values[0], values[1]);
    wire.extent = Fixed<size<T, 2>>(values[2], values[3]);
    return wire;
}

// The bytes of a buffer of the kernel's form (a byte count, then the bytes).
memory_block BlockOf(SERIALIZATION_BUFFER* buffer)
{
    memory_block block;
    if (buffer) {
        const std::uint8_t* data = SerializationBufferData(buffer);
        block.bytes.assign(data, data + buffer->size);
    }
    return block;
}

// The numbers of a geometric value's text in the forms get prints it: a
// point "(x; y)", a size "width; height", a region or rectangle "(x; y)
// width; height" (the parentheses and the separators may be left out), each
// a number that the item type holds; nothing for any other text.
template <class T>
std::optional<std::vector<T>> NumbersOfText(const std::string& text)
{
    std::string spaced = text;
    for (char& c : spaced)
        if (c == '(' || c == ')' || c == ';' || c == ',')
            c = ' ';
    std::vector<T> numbers;
    std::istringstream words(spaced);
    for (std::string word; words >> word;) {
        try {
            if constexpr (std::is_integral_v<T>)
                numbers.push_back(ToInt(parameter_value(word)));
            else
                numbers.push_back(ToDouble(parameter_value(word)));
        } catch (const ValueRefused&) {
            return std::nullopt;
        }
    }
    return numbers;
}

template <class T, int N>
std::size_t ItemsOf(const point<T, N>*)
{
    return N;
}
template <class T, int N>
std::size_t ItemsOf(const size<T, N>*)
{
    return N;
}
template <class T, int N>
std::size_t ItemsOf(const roi<T, N>*)
{
    return 2 * N;
}
template <class T, int N>
std::size_t ItemsOf(const rect<T, N>*)
{
    return 2 * N;
}
template <class T, int N>
void Fill(point<T, N>& value, const std::vector<T>& numbers)
{
    std::copy_n(numbers.begin(), N, value.values.begin());
}
template <class T, int N>
void Fill(size<T, N>& value, const std::vector<T>& numbers)
{
    std::copy_n(numbers.begin(), N, value.values.begin());
}
template <class T, int N>
void Fill(roi<T, N>& value, const std::vector<T>& numbers)
{
    std::copy_n(numbers.begin(), N, value.origin.values.begin());
    std::copy_n(numbers.begin() + N, N, value.extent.values.begin());
}
template <class T, int N>
void Fill(rect<T, N>& value, const std::vector<T>& numbers)
{
    Fill(value.region, numbers);
}
template <template <class, int> class W, class T, int N>
T ItemOf(const W<T, N>*);

// The geometric value of the exact alternative W inside the wire value's
// alternative Outer, or of its text as get prints it; any other value is
// refused (it gave zeros once, and the client was told it was set).
template <class W, class Outer>
W HeldIn(const parameter_value& value, const char* takes)
{
    if (const auto* outer = boost::get<Outer>(&value))
        if (const W* held = boost::get<W>(outer))
            return *held;
    if (const auto* text = boost::get<std::string>(&value)) {
        using Item = decltype(ItemOf(static_cast<const W*>(nullptr)));
        const std::optional<std::vector<Item>> numbers = NumbersOfText<Item>(*text);
        if (numbers && numbers->size() == ItemsOf(static_cast<const W*>(nullptr))) {
            W held{};
            Fill(held, *numbers);
            return held;
        }
    }
    throw ValueRefused(std::string("it takes ") + takes + ", or its text as get prints it");
}

std::int32_t Dimension(std::size_t count)
{
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("CPatchControlChannel::CreateDatatype -- the matrix is too large");
    return static_cast<std::int32_t>(count);
}

// The matrix datatype takes the wire matrix's shape through its init info,
// then the elements row by row.
template <class T>
void FillMatrix(IKernelServices& services, const char* classID, IDatatype& datatype, const wire_matrix<T>& wire)
{
    // A matrix without elements is 0 x 0, whatever its other count says.
    const bool empty = wire.size1() == 0 || wire.size2() == 0;
    const std::int32_t rows = empty ? 0 : Dimension(wire.size1());
    const std::int32_t columns = empty ? 0 : Dimension(wire.size2());
    counted_ref<IDatatypeInitInfo> initInfo(services.CreateDatatypeInitInfo("kernel", classID));
    auto& shape = dynamic_cast<IMatrixInitInfo&>(*initInfo.get());
    shape.rows = rows;
    shape.columns = columns;
    datatype.Done();
    datatype.Init(initInfo.get());
    auto& matrix = dynamic_cast<IMatrix<T>&>(datatype);
    for (std::int32_t r = 0; r < rows; ++r) {
        T* row = matrix.GetRowData(r);
        for (std::int32_t c = 0; c < columns; ++c)
            row[c] = wire(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
    }
}

// The most items a matrix given as text may have.
constexpr std::size_t MOST_TEXT_MATRIX_ITEMS = 1u << 24;

std::string MatrixTakes(std::int32_t rows, std::int32_t columns)
{
    return "it takes a matrix: \"RxC: a b; c d\" as get prints it, rows joined by \"; \" (\"1 0; 0 1\"), or the " +
           std::to_string(static_cast<std::int64_t>(rows) * columns) + " items of its " + std::to_string(rows) + "x" +
           std::to_string(columns) + " matrix row by row";
}

// A matrix text, in the forms the patch files and get know: "RxC: a b; c d",
// rows joined by ";" ("1 0; 0 1"), or the items alone row by row, which take
// the shape of the parameter's matrix when they are as many (else one row).
// Items are numbers (whole ones within 32 bits for an integer matrix); rows
// of unequal length, a shape the items do not fill and anything else are
// refused.
template <class T>
wire_matrix<T> MatrixOfText(const std::string& text, const IDatatype* current)
{
    std::int32_t currentRows = 0, currentColumns = 0;
    if (const auto* matrix = dynamic_cast<const IMatrix<T>*>(current)) {
        currentRows = matrix->GetRows();
        currentColumns = matrix->GetCols();
    }
    const std::string takes = MatrixTakes(currentRows, currentColumns);
    std::string body = text;
    std::optional<std::pair<std::size_t, std::size_t>> shape;
    if (const std::size_t colon = body.find(':'); colon != std::string::npos) {
        unsigned long long rows = 0, columns = 0;
        char x = 0;
        std::istringstream head(body.substr(0, colon));
        std::string rest;
        if (!(head >> rows >> x >> columns) || x != 'x' || (head >> rest))
            throw ValueRefused(takes);
        shape.emplace(static_cast<std::size_t>(rows), static_cast<std::size_t>(columns));
        body = body.substr(colon + 1);
    }
    std::vector<std::vector<T>> rows;
    std::size_t items = 0;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line, ';');) {
        std::istringstream words(line);
        std::vector<T> row;
        for (std::string word; words >> word;) {
            if (++items > MOST_TEXT_MATRIX_ITEMS)
                throw ValueRefused("the matrix has more than " + std::to_string(MOST_TEXT_MATRIX_ITEMS) + " items");
            if constexpr (std::is_integral_v<T>)
                row.push_back(ToInt(parameter_value(word)));
            else
                row.push_back(ToDouble(parameter_value(word)));
        }
        rows.push_back(std::move(row));
    }
    // "a b; c d;" and a body of blanks alone end without one more row.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    if (items == 0 && !(shape && (shape->first == 0 || shape->second == 0)))
        throw ValueRefused(takes);
    for (const std::vector<T>& row : rows)
        if (row.size() != rows.front().size())
            throw ValueRefused("its rows hold different numbers of items; " + takes);
    std::size_t height = rows.size();
    std::size_t width = rows.empty() ? 0 : rows.front().size();
    if (!shape && height == 1 && currentRows > 1 &&
        width == static_cast<std::size_t>(currentRows) * static_cast<std::size_t>(currentColumns)) {
        shape.emplace(static_cast<std::size_t>(currentRows), static_cast<std::size_t>(currentColumns));
    }
    if (shape && (shape->first * shape->second != items || (height > 1 && height != shape->first)))
        throw ValueRefused("the shape " + std::to_string(shape->first) + "x" + std::to_string(shape->second) +
                           " does not hold its " + std::to_string(items) + " items");
    if (shape) {
        height = shape->first;
        width = shape->second;
    }
    wire_matrix<T> wire(height, width);
    std::size_t k = 0;
    for (const std::vector<T>& row : rows)
        for (const T& item : row) {
            wire(k / std::max<std::size_t>(width, 1), k % std::max<std::size_t>(width, 1)) = item;
            ++k;
        }
    return wire;
}

template <class T, class Wire>
Wire MatrixOf(const parameter_value& value, const IDatatype* current)
{
    if (const auto* text = boost::get<std::string>(&value))
        return MatrixOfText<T>(*text, current);
    if (const auto* outer = boost::get<matrix_value>(&value))
        if (const Wire* held = boost::get<Wire>(outer))
            return *held;
    std::int32_t rows = 0, columns = 0;
    if (const auto* matrix = dynamic_cast<const IMatrix<T>*>(current)) {
        rows = matrix->GetRows();
        columns = matrix->GetCols();
    }
    throw ValueRefused(MatrixTakes(rows, columns));
}

template <class T>
void SetRoi(IRoi2D_T<T>& region, const roi<T, 2>& wire)
{
    region.SetValue(wire.origin.values[0], wire.origin.values[1], wire.extent.values[0], wire.extent.values[1]);
}

}  // namespace

parameter_value ToParameterValue(IDatatype* datatype)
{
    if (!datatype || dynamic_cast<ITrigger*>(datatype))
        return trigger{};
    if (auto* value = dynamic_cast<IInt*>(datatype))
        return value->GetValue();
    if (auto* value = dynamic_cast<IDouble*>(datatype))
        return value->GetValue();
    if (auto* value = dynamic_cast<IBool*>(datatype))
        return value->GetValue();
    if (auto* value = dynamic_cast<IString*>(datatype))
        return std::string(value->GetValue() ? value->GetValue() : "");
    // Times read as parameters as they read as outputs.
    if (auto* value = dynamic_cast<ITime*>(datatype))
        return Microseconds(value->GetValue());
    if (dynamic_cast<IIntMatrix*>(datatype))
        if (auto* matrix = dynamic_cast<IMatrix<int>*>(datatype))
            return matrix_value(ToWireMatrix(*matrix));
    if (dynamic_cast<IDoubleMatrix*>(datatype))
        if (auto* matrix = dynamic_cast<IMatrix<double>*>(datatype))
            return matrix_value(ToWireMatrix(*matrix));
    point_value wirePoint;
    if (ReadPoint<std::int32_t, IPoint2DInt, IGraphicPoint2DInt, IPoint3DInt>(datatype, wirePoint) ||
        ReadPoint<double, IPoint2DDouble, IGraphicPoint2DDouble, IPoint3DDouble>(datatype, wirePoint))
        return wirePoint;
    rect_value rectangle;
    if (ReadRectangle<std::int32_t, IRectangle2DInt, IGraphicRectangle2DInt, IRectangle3DInt>(datatype, rectangle) ||
        ReadRectangle<double, IRectangle2DDouble, IGraphicRectangle2DDouble, IRectangle3DDouble>(datatype, rectangle))
        return rectangle;
    if (auto* region = dynamic_cast<IRoi2DInt*>(datatype))
        return roi_value(ToWireRoi<IRoi2DInt, std::int32_t>(*region));
    if (auto* region = dynamic_cast<IRoi2DDouble*>(datatype))
        return roi_value(ToWireRoi<IRoi2DDouble, double>(*region));
    if (auto* extent = dynamic_cast<ISize2DInt*>(datatype))
        return size_value(Fixed<size<std::int32_t, 2>>(extent->GetWidth(), extent->GetHeight()));
    if (auto* extent = dynamic_cast<ISize2DDouble*>(datatype))
        return size_value(Fixed<size<double, 2>>(extent->GetWidth(), extent->GetHeight()));
    return trigger{};
}

bool IsScalarDatatype(IDatatype* datatype)
{
    return dynamic_cast<ITrigger*>(datatype) || dynamic_cast<IInt*>(datatype) || dynamic_cast<IDouble*>(datatype) ||
           dynamic_cast<IBool*>(datatype) || dynamic_cast<IString*>(datatype) || dynamic_cast<ITime*>(datatype);
}

std::optional<output_value> ToScalarOutputValue(IDatatype* datatype)
{
    if (!datatype || dynamic_cast<ITrigger*>(datatype))
        return output_value(trigger{});
    if (auto* value = dynamic_cast<IInt*>(datatype))
        return output_value(value->GetValue());
    if (auto* value = dynamic_cast<IDouble*>(datatype))
        return output_value(value->GetValue());
    if (auto* value = dynamic_cast<IBool*>(datatype))
        return output_value(value->GetValue());
    if (auto* value = dynamic_cast<IString*>(datatype))
        return output_value(std::string(value->GetValue() ? value->GetValue() : ""));
    if (auto* value = dynamic_cast<ITime*>(datatype))
        return output_value(Microseconds(value->GetValue()));
    return std::nullopt;
}

output_value ToOutputValue(IDatatype* datatype, double jpegQuality)
{
    if (!datatype)
        throw std::runtime_error("CPatchControlChannel::GetOutputValue -- null datatype pointer");
    const parameter_value typed = ToParameterValue(datatype);
    if (typed.which() != WIRE_TRIGGER || dynamic_cast<ITrigger*>(datatype))
        return boost::apply_visitor([](const auto& value) -> output_value { return value; }, typed);
    if (auto* image = dynamic_cast<IImageExchangeFormat*>(datatype)) {
        SERIALIZATION_BUFFER* buffer = image->SaveMemory(0, jpegQuality);
        memory_block block = BlockOf(buffer);
        image->FreeMemory(buffer);
        return block;
    }
    SERIALIZATION_BUFFER* buffer = datatype->Serialize();
    memory_block block = BlockOf(buffer);
    datatype->FreeSerializeBuffer(buffer);
    return block;
}

datatype_info DatatypeInfo(const IDatatype& datatype, TIME stepTime)
{
    const auto known = [](TIME time) { return time == TIME_UNKNOWN ? TIME{0} : time; };
    const TIME creation = known(datatype.GetCreationTime());
    const TIME duration = known(datatype.GetDuration());
    TIME presentation = datatype.GetPresentationTime();
    if (presentation == TIME_UNKNOWN)
        presentation = duration > 1 ? (creation + duration / 2) / duration * duration : creation;
    const TIME media = datatype.GetMediaTime() == TIME_UNKNOWN ? creation : datatype.GetMediaTime();
    datatype_info info;
    info.step_time = Microseconds(stepTime);
    info.creation_time = Microseconds(creation);
    info.presentation_time = Microseconds(presentation);
    info.media_time = Microseconds(media);
    info.duration = Microseconds(duration);
    return info;
}

namespace {


counted_ref<IDatatype> MakeWireDatatype(IKernelServices& services, const std::string& catalog, const std::string& id,
                                        const parameter_value& value, const IDatatype* current)
{
    auto make = [&] {
        counted_ref<IDatatype> datatype(services.CreateDatatype(catalog.c_str(), id.c_str()));
        if (!datatype)
            throw std::runtime_error("CPatchControlChannel::CreateDatatype -- no datatype (" + catalog + ", " + id + ")");
        return datatype;
    };
    // Converts first (a bad text fails before anything is made), then sets.
    auto with = [&](auto converted, auto set) {
        counted_ref<IDatatype> datatype = make();
        set(*datatype.get(), converted);
        return datatype;
    };
    if (catalog == "kernel") {
        if (id == "int")
            return with(ToInt(value), [](IDatatype& d, std::int32_t v) { dynamic_cast<IInt&>(d).SetValue(v); });
        if (id == "double")
            return with(ToDouble(value), [](IDatatype& d, double v) { dynamic_cast<IDouble&>(d).SetValue(v); });
        if (id == "bool")
            return with(ToBool(value), [](IDatatype& d, bool v) { dynamic_cast<IBool&>(d).SetValue(v); });
        if (id == "string")
            return with(ToText(value),
                        [](IDatatype& d, const std::string& v) { dynamic_cast<IString&>(d).SetValue(v.c_str()); });
        if (id == "time")
            return with(Ticks(ToTime(value)), [](IDatatype& d, TIME v) { dynamic_cast<ITime&>(d).SetValue(v); });
        if (id == "trigger")
            return make();
        if (id == "int-matrix")
            return with(MatrixOf<int, int_matrix>(value, current), [&](IDatatype& d, const int_matrix& v) {
                FillMatrix<int>(services, "int-matrix", d, v);
            });
        if (id == "double-matrix")
            return with(MatrixOf<double, double_matrix>(value, current), [&](IDatatype& d, const double_matrix& v) {
                FillMatrix<double>(services, "double-matrix", d, v);
            });
    }
    if (catalog == "base") {
        if (id == "point_2d_int")
            return with(HeldIn<point<int, 2>, point_value>(value, "a point of two integers"), [](IDatatype& d, const point<int, 2>& v) {
                dynamic_cast<IPoint2DInt&>(d).SetPoint(v.values[0], v.values[1]);
            });
        if (id == "point_2d_double")
            return with(HeldIn<point<double, 2>, point_value>(value, "a point of two numbers"), [](IDatatype& d, const point<double, 2>& v) {
                dynamic_cast<IPoint2DDouble&>(d).SetPoint(v.values[0], v.values[1]);
            });
        if (id == "point_3d_int")
            return with(HeldIn<point<int, 3>, point_value>(value, "a point of three integers"), [](IDatatype& d, const point<int, 3>& v) {
                dynamic_cast<IPoint3DInt&>(d).SetValue(v.values[0], v.values[1], v.values[2]);
            });
        if (id == "point_3d_double")
            return with(HeldIn<point<double, 3>, point_value>(value, "a point of three numbers"), [](IDatatype& d, const point<double, 3>& v) {
                dynamic_cast<IPoint3DDouble&>(d).SetValue(v.values[0], v.values[1], v.values[2]);
            });
        if (id == "size2d_int")
            return with(HeldIn<size<int, 2>, size_value>(value, "a size of two integers"), [](IDatatype& d, const size<int, 2>& v) {
                dynamic_cast<ISize2DInt&>(d).SetValue(v.values[0], v.values[1]);
            });
        if (id == "size2d_double")
            return with(HeldIn<size<double, 2>, size_value>(value, "a size of two numbers"), [](IDatatype& d, const size<double, 2>& v) {
                dynamic_cast<ISize2DDouble&>(d).SetValue(v.values[0], v.values[1]);
            });
        // Rectangles take the region of the wire value; its angle is dropped.
        if (id == "rectangle_2d_int")
            return with(HeldIn<rect<int, 2>, rect_value>(value, "a rectangle of integers"), [](IDatatype& d, const rect<int, 2>& v) {
                dynamic_cast<IRectangle2DInt&>(d).SetRectangle(v.region.origin.values[0], v.region.origin.values[1],
                                                               v.region.extent.values[0], v.region.extent.values[1]);
            });
        if (id == "rectangle_2d_double")
            return with(HeldIn<rect<double, 2>, rect_value>(value, "a rectangle of numbers"), [](IDatatype& d, const rect<double, 2>& v) {
                dynamic_cast<IRectangle2DDouble&>(d).SetRectangle(v.region.origin.values[0],
                                                                  v.region.origin.values[1],
                                                                  v.region.extent.values[0], v.region.extent.values[1]);
            });
        if (id == "rectangle_3d_int")
            return with(HeldIn<rect<int, 3>, rect_value>(value, "a 3D rectangle of integers"), [](IDatatype& d, const rect<int, 3>& v) {
                const auto& [x, y, z] = v.region.origin.values;
                dynamic_cast<IRectangle3DInt&>(d).SetRectangle(x, y, z, v.region.extent.values[0],
                                                               v.region.extent.values[1]);
            });
        if (id == "rectangle_3d_double")
            return with(HeldIn<rect<double, 3>, rect_value>(value, "a 3D rectangle of numbers"), [](IDatatype& d, const rect<double, 3>& v) {
                const auto& [x, y, z] = v.region.origin.values;
                dynamic_cast<IRectangle3DDouble&>(d).SetRectangle(x, y, z, v.region.extent.values[0],
                                                                  v.region.extent.values[1]);
            });
        if (id == "roi2d_int")
            return with(HeldIn<roi<int, 2>, roi_value>(value, "a region of integers"),
                        [](IDatatype& d, const roi<int, 2>& v) { SetRoi<std::int32_t>(dynamic_cast<IRoi2DInt&>(d), v); });
        if (id == "roi2d_double")
            return with(HeldIn<roi<double, 2>, roi_value>(value, "a region of numbers"),
                        [](IDatatype& d, const roi<double, 2>& v) { SetRoi<double>(dynamic_cast<IRoi2DDouble&>(d), v); });
    }
    throw std::runtime_error("CPatchControlChannel::CreateDatatype -- unknown datatype type");
}

}  // namespace

std::string WireValueText(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_STRING: {
        std::string text = boost::get<std::string>(value);
        for (std::size_t nul = text.find('\0'); nul != std::string::npos; nul = text.find('\0', nul + 2))
            text.replace(nul, 1, "\\0");
        return "\"" + text + "\"";
    }
    case WIRE_TRIGGER: return "trigger";
    case WIRE_TIME: return std::to_string(boost::get<time_duration>(value).total_microseconds()) + " us";
    case WIRE_BOOL:
    case WIRE_INT:
    case WIRE_DOUBLE: return ToText(value);
    default: return "of the wire's kind " + std::to_string(value.which());
    }
}

namespace {

// Why a value is no value of any parameter: a number that is not one (NaN,
// also in a matrix), a text with a NUL byte (where the kernel's text ends,
// so that the rest would be dropped in silence). Empty: none.
std::string ValueFault(const parameter_value& value)
{
    if (const auto* number = boost::get<double>(&value); number && std::isnan(*number))
        return "it is not a number";
    if (const auto* matrix = boost::get<matrix_value>(&value))
        if (const auto* reals = boost::get<double_matrix>(matrix))
            if (std::any_of(reals->data().begin(), reals->data().end(), [](double x) { return std::isnan(x); }))
                return "the matrix holds an item that is not a number";
    if (const auto* text = boost::get<std::string>(&value))
        if (const std::size_t nul = text->find('\0'); nul != std::string::npos)
            return "the text holds a NUL byte (at " + std::to_string(nul) + "), where the parameter's text would end";
    return {};
}

}  // namespace

counted_ref<IDatatype> CreateWireDatatype(IKernelServices& services, IParameterPinSignature& parameter,
                                          const parameter_value& value)
{
    if (const std::string fault = ValueFault(value); !fault.empty())
        throw std::runtime_error("The value " + WireValueText(value) + " of parameter \"" +
                                 (parameter.GetID() ? parameter.GetID() : "") + "\" is refused: " + fault);
    IObjectClass* datatypeClass = parameter.GetDatatypeClass();
    const std::string catalog =
        datatypeClass && datatypeClass->GetCatalog() ? datatypeClass->GetCatalog()->GetID() : "";
    const std::string id = datatypeClass ? datatypeClass->GetID() : "";
    try {
        return MakeWireDatatype(services, catalog, id, value, parameter.GetDatatype());
    } catch (const ValueRefused& refused) {
        throw std::runtime_error("The value " + WireValueText(value) + " of parameter \"" +
                                 (parameter.GetID() ? parameter.GetID() : "") + "\" is refused: " + refused.what());
    }
}

}  // namespace Qev::remote
