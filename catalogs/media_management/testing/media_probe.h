#pragma once
// What the ffprobe command (QEV_FFPROBE) finds in a media file the tests
// made, and a file size limit under which writes fail as on a full disk.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "common/files/testing/file_size_limit.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"

namespace Qev::testing {

namespace pt = boost::property_tree;

// What ffprobe finds in a file, with the packets of each stream counted
// ("nb_read_packets": a fragmented file has no count in its header).
inline pt::ptree Probe(const tqc::testing::TestFolder& folder, const std::string& file)
{
    tqc::testing::TestProcess run({QEV_FFPROBE, "-v", "error", "-count_packets", "-show_streams", "-show_format", "-of",
                                   "json", file},
                                  folder / "probe.json", folder / "probe.err");
    pt::ptree tree;
    if (!run.Started() || run.Wait() != 0) {
        ADD_FAILURE() << "ffprobe failed on " << file << ": " << run.Err();
        return tree;
    }
    pt::read_json(folder / "probe.json", tree);
    return tree;
}

inline std::vector<pt::ptree> Streams(const pt::ptree& probe)
{
    std::vector<pt::ptree> streams;
    if (const auto list = probe.get_child_optional("streams"))
        for (const auto& [key, stream] : *list)
            streams.push_back(stream);
    return streams;
}

// The container's tags, keys in lower case, without those the muxer adds.
inline std::map<std::string, std::string> Tags(const pt::ptree& probe, const std::string& where = "format.tags")
{
    std::map<std::string, std::string> tags;
    const pt::ptree* from = &probe;
    pt::ptree stream;
    if (where == "stream" && probe.get_child_optional("streams") && !probe.get_child("streams").empty())
        stream = probe.get_child("streams").front().second;
    if (where == "stream")
        from = &stream;
    if (const auto list = from->get_child_optional(where == "stream" ? "tags" : where))
        for (const auto& [key, value] : *list) {
            std::string lower = key;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower != "encoder" && lower != "major_brand" && lower != "minor_version" &&
                lower != "compatible_brands" && lower != "software")
                tags[lower] = value.data();
        }
    return tags;
}

using tqc::testing::FileSizeLimit;

}  // namespace Qev::testing
