#include "catalogs/imaging/reference_walk/walk_differences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Qev::walk {

namespace {

std::string Trimmed(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != '`')
            out += c;
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            cells.push_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// "every" or a comma list.
std::vector<std::string> List(const std::string& cell)
{
    std::vector<std::string> items;
    if (cell == "every")
        return items;
    std::istringstream in(cell);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(Trimmed(item));
    return items;
}

bool KindMatches(const std::string& pattern, const std::string& kind)
{
    const auto space = pattern.find(' ');
    const auto kindSpace = kind.find(' ');
    if (space == std::string::npos || kindSpace == std::string::npos)
        return pattern == kind;
    const std::string pixel = pattern.substr(0, space), colour = pattern.substr(space + 1);
    return (pixel == "*" || pixel == kind.substr(0, kindSpace)) && (colour == "*" || colour == kind.substr(kindSpace + 1));
}

}  // namespace

std::vector<DifferenceRow> ReadDifferences(const std::string& page)
{
    std::vector<DifferenceRow> rows;
    std::ifstream in(page);
    EXPECT_TRUE(in) << page;
    bool inSection = false;
    int header = 0;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Differences";
            continue;
        }
        if (!inSection || line.rfind("|", 0) != 0)
            continue;
        // The header and the rule under it.
        if (header < 2) {
            ++header;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != 5) {
            ADD_FAILURE() << page << ":" << number << ": a row of differences has 5 cells: " << line;
            continue;
        }
        DifferenceRow row;
        row.line = number;
        row.images = List(cells[0]);
        // One block, or several separated by commas.
        std::istringstream blocks(cells[1]);
        for (std::string one; std::getline(blocks, one, ',');) {
            std::istringstream words(one);
            std::string catalog, classID;
            words >> catalog >> classID;
            row.blocks.emplace_back(catalog, classID);
        }
        row.cases = List(cells[2]);
        row.kinds = List(cells[3]);
        row.difference = cells[4];
        if (row.blocks.empty() || row.blocks.front().second.empty() || row.difference.empty())
            ADD_FAILURE() << page << ":" << number << ": a row names its block and its difference: " << line;
        rows.push_back(row);
    }
    return rows;
}

bool Matches(const DifferenceRow& row, const std::string& image, const std::string& catalog,
             const std::string& classID, const std::string& caseName, const std::string& kind)
{
    if (std::find(row.blocks.begin(), row.blocks.end(), std::make_pair(catalog, classID)) == row.blocks.end())
        return false;
    if (!row.cases.empty() && std::find(row.cases.begin(), row.cases.end(), caseName) == row.cases.end())
        return false;
    if (!row.images.empty() && std::find(row.images.begin(), row.images.end(), image) == row.images.end())
        return false;
    if (row.kinds.empty())
        return true;
    for (const std::string& pattern : row.kinds)
        if (KindMatches(pattern, kind))
            return true;
    return false;
}

}  // namespace Qev::walk
