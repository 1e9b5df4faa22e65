#pragma once
// The stored forms shared by the datatypes that keep a list of lab-library
// points (trajectories, contours): the point texts joined with ";" (escape
// "\") by the base catalog's escaped-string helpers, the record of graphic
// values that closes the list of a graphic kind, and the temporary point
// datatypes that copies go through.
#include <array>
#include <cstddef>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "kernel/objects/exception_impl.h"
#include "libs/lab_geometry/kr_exceptions.h"
#include "qev/IException.h"
#include "kernel/patch/counted.h"
#include "sdk/typed_access.h"

namespace Qev::point_list_forms {

// The point texts joined into a list's text form.
std::string JoinPointTexts(const std::vector<std::string>& items);
// The point texts of a list's text form; false for a dangling escape at the
// end or an empty item.
bool SplitPointTexts(const char* text, std::vector<std::string>& items);
// A lab-library text (freed here) as a string; std::bad_alloc for none.
std::string TakeLabText(char* text);
// The lab texts of a container's points in its order, with room for the
// record that a graphic kind appends.
template <class C>
std::vector<std::string> PointTexts(const C& container)
{
    const int count = container.GetNumberOfPoints();
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        items.push_back(TakeLabText(container.GetPoint(i).WriteText()));
    return items;
}
// A new point datatype of catalog "base" as a PI, initialised without init
// info; the cast exception when the class gives none.
template <class PI>
counted<PI> NewPointDatatype(IKernelServices* services, const char* classID)
{
    counted<PI> point = CreateDatatypeAs<PI>(services, "base", classID);
    if (!point)
        throw CCastExceptionImpl();
    point->Init(nullptr);
    return point;
}

// The record of a graphic kind's values (stroke, and fill for shapes): each
// value through a 32-bit float, "%f" in the C locale, one blank apart.
std::string GraphicRecordText(std::span<const double> values);
// The record's numbers, read as "%f" one blank apart reads them (32-bit
// floats, C locale, any run of white space between them), into `values` when
// the record begins with values.size() of them (what follows is not read);
// otherwise false and `values` as they were.
bool ReadGraphicRecord(const std::string& record, std::span<double> values);

// The points of the items, each read by the container's point type; false
// at the first item that is no point text of that type.
template <class Point>
bool ReadPointItems(const std::vector<std::string>& items, std::vector<Point>& points)
{
    // Sized once: a point copied by construction would lose its matrix.
    std::vector<Point> read(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!read[i].ReadText(items[i].c_str()))
            return false;
    points.swap(read);
    return true;
}

// The container's points become `points`, the first the latest.
template <class C>
void ReplacePoints(C& container, const std::vector<typename C::Point>& points)
{
    container.Clear();
    for (auto point = points.rbegin(); point != points.rend(); ++point)
        container.AddPoint(*point);
}

// Runs a reading step; any exception on the way answers false.
template <class F>
bool ReadingStep(F&& step) noexcept
{
    try {
        return step();
    } catch (const std::exception&) {
        return false;
    } catch (const IException&) {
        return false;
    } catch (const KRLibs::IKRException&) {
        return false;
    }
}

// Replaces the container's points by those of a list's text, the first item
// becoming the latest point, when every item is a point text that the
// container's point type reads; otherwise false, and the points stay. Never
// throws.
template <class C>
bool ReadPointList(C& container, const char* text)
{
    return ReadingStep([&] {
        std::vector<std::string> items;
        std::vector<typename C::Point> points;
        if (!SplitPointTexts(text, items) || !ReadPointItems(items, points))
            return false;
        ReplacePoints(container, points);
        return true;
    });
}

// The list's text of a graphic kind: the last item is its record of N
// values, the others its points. A record that does not begin with N
// numbers (or a text of no item) gives `defaults`; the record item is
// dropped either way. When every other item is a point text, the values go
// to `take` and the points replace the container's, the first item becoming
// the latest point; otherwise false, and the container keeps its points and
// values. Never throws.
template <class C, std::size_t N, class Take>
bool ReadGraphicPointList(C& container, const char* text, const std::array<double, N>& defaults, Take&& take)
{
    return ReadingStep([&] {
        std::vector<std::string> items;
        if (!SplitPointTexts(text, items))
            return false;
        std::array<double, N> values = defaults;
        if (!items.empty()) {
            static_cast<void>(ReadGraphicRecord(items.back(), values));
            items.pop_back();
        }
        std::vector<typename C::Point> points;
        if (!ReadPointItems(items, points))
            return false;
        take(values);
        ReplacePoints(container, points);
        return true;
    });
}

}  // namespace Qev::point_list_forms
