#pragma once
// The labels of the points that the tracking blocks output: "Label %d" with a
// running number, the point stored as a copy under it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/patch/counted.h"
#include "qev/ILabelledSet.h"

namespace Qev::opencv {

inline std::string PointLabel(std::int32_t number)
{
    char label[32];
    std::snprintf(label, sizeof label, "Label %d", static_cast<int>(number));
    return label;
}

// Adds a copy of the point to the set under the label of the number.
inline void AddLabelledPoint(ILabelledSet& set, std::int32_t number, IDatatype* point)
{
    const counted<ILabelledSet::iterator_type> added(set.AddItem(PointLabel(number).c_str(), point));
}

}  // namespace Qev::opencv
