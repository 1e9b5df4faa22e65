#pragma once
// What the tests read of a labelled set of 3D points: its points by label,
// or their angles.
#include <array>
#include <map>
#include <string>

#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"

namespace Qev::varlo::testing {

using Points = std::map<std::string, std::array<double, 3>>;

// The items' coordinates (an item that is no double point reads -1e300),
// or with `angles` their angles about X, Y and Z.
inline Points SetPoints(IDatatype* set, bool angles = false)
{
    class Reader final : public ILabelledCollectionConstVisitor<IDatatype> {
    public:
        explicit Reader(bool angles) : m_angles(angles) {}
        bool Visit(const char* label, IDatatype* item) override
        {
            std::array<double, 3> values{-1e300, -1e300, -1e300};
            if (auto* rotate = dynamic_cast<I3DRotate*>(item); m_angles && rotate)
                rotate->GetAngles(values.data());
            else if (auto* point = dynamic_cast<IGeometricPoint3DDouble*>(item); !m_angles && point)
                values = {point->GetX(), point->GetY(), point->GetZ()};
            points[label] = values;
            return true;
        }
        Points points;

    private:
        bool m_angles;
    } reader(angles);
    if (auto* labelled = dynamic_cast<ILabelledSet*>(set))
        labelled->Accept(&reader);
    return reader.points;
}

inline Points SetAngles(IDatatype* set) { return SetPoints(set, true); }

// Whether the set holds the points named prefix + 0, 1 ... count - 1 at
// xyz (three doubles each), compared exactly.
inline bool HoldsNumberedPoints(IDatatype* set, const std::string& prefix, int count, const double* xyz)
{
    const Points points = SetPoints(set);
    for (int i = 0; i < count; ++i) {
        const auto found = points.find(prefix + std::to_string(i));
        if (found == points.end() || found->second != std::array<double, 3>{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]})
            return false;
    }
    return true;
}

}  // namespace Qev::varlo::testing
