#pragma once
// The stored forms shared by the datatypes that keep a list of lab-library
// points (trajectories, contours): the point texts joined with ";" (escape
// "\") by the base catalog's escaped-string helpers, and the temporary point
// datatypes that copies go through.
#include <exception>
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

// Replaces the container's points by those of a list's text, the first item
// becoming the latest point, when every item is a point text that the
// container's point type reads; otherwise false, and the points stay. Never
// throws: any exception on the way answers false.
template <class C>
bool ReadPointList(C& container, const char* text)
{
    using Point = typename C::Point;
    try {
        std::vector<std::string> items;
        if (!SplitPointTexts(text, items))
            return false;
        // Sized once: a point copied by construction would lose its matrix.
        std::vector<Point> points(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!points[i].ReadText(items[i].c_str()))
                return false;
        container.Clear();
        for (auto point = points.rbegin(); point != points.rend(); ++point)
            container.AddPoint(*point);
        return true;
    } catch (const std::exception&) {
        return false;
    } catch (const IException&) {
        return false;
    } catch (const KRLibs::IKRException&) {
        return false;
    }
}

}  // namespace Qev::point_list_forms
