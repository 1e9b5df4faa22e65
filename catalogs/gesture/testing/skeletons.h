#pragma once
// Skeletons for the tests of the skeleton blocks: 3D labelled sets of double
// points, one per joint label, fed to a block's input.
#include <array>
#include <map>
#include <string>

#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

using Joints = std::map<std::string, std::array<double, 3>>;

// A new joint at (x, y, z).
inline Held<IDatatype> NewJoint(double x, double y, double z)
{
    Held<IDatatype> point(Services().CreateDatatype("base", "base_geometric_point_3d_double"));
    dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(x, y, z);
    return point;
}

// The set holds exactly the joints, as a new value.
inline void FillSkeleton(ILabelledSet& set, const Joints& joints)
{
    set.Clear();
    for (const auto& [label, p] : joints)
        Held<ILabelledSet::iterator_type> at(set.AddItem(label.c_str(), NewJoint(p[0], p[1], p[2]).get()));
    Renew(&set);
}

// The item of one label moved, itself, under another.
inline void RelabelJoint(ILabelledSet& set, const char* from, const char* to)
{
    Held<IDatatype> kept(set.GetItem(from));
    set.Remove(from);
    set.SetItem(kept.get(), to);
}

// A new skeleton of the joints, not fed to any block.
inline Held<IDatatype> NewSkeleton(const Joints& joints)
{
    Held<IDatatype> set(Services().CreateDatatype("base", "base_geometric_labelled_set_3d_double"));
    FillSkeleton(dynamic_cast<ILabelledSet&>(*set.get()), joints);
    return set;
}

// A new skeleton on the block's input.
inline ILabelledSet& FeedSkeleton(DrivenBlock& block, const char* inputID, const Joints& joints)
{
    auto& set = dynamic_cast<ILabelledSet&>(*block.Feed(inputID, "base_geometric_labelled_set_3d_double", "base"));
    FillSkeleton(set, joints);
    return set;
}

inline std::array<double, 3> PointOf(IDatatype* datatype)
{
    auto& point = dynamic_cast<IGeometricPoint3DDouble&>(*datatype);
    return {point.GetX(), point.GetY(), point.GetZ()};
}

}  // namespace Qev::testing
