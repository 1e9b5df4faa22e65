#pragma once
// The values that the catalog's feature blocks copy out of hands, pointables
// and gestures: the kinds of value, the class each is written as, and one
// value of any kind.
#include <cstdint>
#include <string>

#include "catalogs/leap/datatypes/leap_interfaces.h"

namespace Qev::leap {

// A 3D point or vector of doubles of catalog "base", a kernel double, int or
// string, or a kernel list of strings.
enum class FeatureKind { Point, Vector, Double, Int, String, List };

struct DatatypeClass {
    const char* catalogID;
    const char* classID;
};

constexpr DatatypeClass ClassOfFeature(FeatureKind kind)
{
    switch (kind) {
    case FeatureKind::Point:
        return {"base", "base_geometric_point_3d_double"};
    case FeatureKind::Vector:
        return {"base", "vector_3d_double"};
    case FeatureKind::Double:
        return {"kernel", "double"};
    case FeatureKind::Int:
        return {"kernel", "int"};
    case FeatureKind::String:
        return {"kernel", "string"};
    case FeatureKind::List:
        break;
    }
    return {"kernel", "list"};
}

// One feature of one item: the field of its kind is read.
struct FeatureValue {
    double xyz[3] = {0, 0, 0};
    double number = 0;
    std::int32_t integer = 0;
    std::string text;
    LeapIDList ids;
};

}  // namespace Qev::leap
