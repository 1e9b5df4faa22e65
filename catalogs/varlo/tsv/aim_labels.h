#pragma once
// The labels of a Qualisys AIM model file (XML): in the first element named
// "Trajectories", every element named "Trajectory" below it in document
// order, each labelled by the text of the first element named "Name" below
// it ("" for a trajectory without one). The document is read as data only:
// no DTD loaded, no external entity resolved or fetched.
#include <string>
#include <vector>

namespace Qev::varlo {

// The labels; false when the file cannot be read or holds no label list,
// with the reason in `error`: "Error accessing file on disk.\n" when the
// file cannot be read, "ILogicException" otherwise (a document that is not
// XML, without "Trajectories", or with a "Name" whose first child is no
// text).
bool LoadAimLabels(const std::string& path, std::vector<std::string>& labels, std::string& error);

}  // namespace Qev::varlo
