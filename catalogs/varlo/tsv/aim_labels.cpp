#include "catalogs/varlo/tsv/aim_labels.h"

#include <cstdio>
#include <exception>

#include "common/files/files.h"
#include "common/files/xml_document.h"

namespace Qev::varlo {

namespace {
constexpr const char* kAccessError = "Error accessing file on disk.\n";
constexpr const char* kLogicError = "ILogicException";
}  // namespace

bool LoadAimLabels(const std::string& path, std::vector<std::string>& labels, std::string& error)
{
    labels.clear();
    // A file that cannot be read (missing, a folder, a FIFO) is an access
    // error, as opposed to a file that is no label list.
    std::FILE* file = tqc::OpenRegularFileStream(path.c_str());
    if (!file) {
        error = kAccessError;
        return false;
    }
    std::fclose(file);
    try {
        const tqc::xml::Document document = tqc::xml::Document::Parse(path);
        tqc::xml::Element* trajectories = tqc::xml::FindElement(document.get(), "Trajectories");
        if (!trajectories) {
            error = kLogicError;
            return false;
        }
        std::vector<std::string> found;
        for (tqc::xml::Element* trajectory : tqc::xml::FindElements(trajectories, "Trajectory")) {
            tqc::xml::Element* name = tqc::xml::FindElement(trajectory, "Name");
            found.push_back(name ? tqc::xml::GetText(name) : std::string());
        }
        labels = std::move(found);
        return true;
    } catch (const std::exception&) {
        error = kLogicError;
        return false;
    }
}

}  // namespace Qev::varlo
