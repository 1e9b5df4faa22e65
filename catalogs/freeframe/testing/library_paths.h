#pragma once
// For the FreeFrame tests: where a catalog's library tree files each block class.
#include <map>
#include <string>

#include "qev/IObjectClass.h"

namespace Qev::freeframe::testing {

// The dotted library paths below `library` under which each block class is
// filed, by class id ("A.B;C" for a class in two libraries).
inline void CollectLibraryPaths(ILibrary* library, const std::string& path, std::map<std::string, std::string>& filed)
{
    for (std::int32_t i = 0; i < library->GetBlockClasses()->GetSize(); ++i) {
        std::string& paths = filed[library->GetBlockClasses()->GetAt(i)->GetID()];
        paths += (paths.empty() ? "" : ";") + path;
    }
    for (std::int32_t i = 0; i < library->GetLibraries()->GetSize(); ++i) {
        ILibrary* child = library->GetLibraries()->GetAt(i);
        CollectLibraryPaths(child, path.empty() ? child->GetID() : path + "." + child->GetID(), filed);
    }
}

inline std::map<std::string, std::string> LibraryPaths(ILibrary* root)
{
    std::map<std::string, std::string> filed;
    CollectLibraryPaths(root, "", filed);
    return filed;
}

}  // namespace Qev::freeframe::testing
