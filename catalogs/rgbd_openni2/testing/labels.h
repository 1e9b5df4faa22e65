#pragma once
// The labels of a labelled set in its order, for the tests' checks.
#include <string>
#include <vector>

#include "qev/ILabelledSet.h"

namespace Qev::openni2::testing {

inline std::vector<std::string> Labels(ILabelledSet& set)
{
    std::vector<std::string> labels;
    counted<ILabelledSet::iterator_type> it(set.Begin()), end(set.End());
    for (; !it->IsEqual(end.get()); it->Next())
        labels.emplace_back(it->GetLabel());
    return labels;
}

}  // namespace Qev::openni2::testing
