#pragma once
// What the tests of the lab library's point and recurrence engines share:
// the text of a thrown lab exception, matrices as lines of "0"/"1", and the
// reference series and matrices that make_reference_matrices.py wrote with
// scipy (reference/).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs::testing {

// The text of the lab exception that f throws (empty when it throws none).
inline std::string ThrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const IKRException& e) {
        const std::unique_ptr<char, decltype(&std::free)> text(e.GetDescription(), &std::free);
        return text.get();
    }
    return {};
}

// A row-major matrix of 0.0 and 1.0 as one line of "0"/"1" per row ("?" for
// any other value).
inline std::vector<std::string> Rows(const double* matrix, std::int32_t rows, std::int32_t columns)
{
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < rows; ++i) {
        std::string line;
        for (std::int32_t j = 0; j < columns; ++j) {
            const double v = matrix[i * columns + j];
            line += v == 1.0 ? '1' : v == 0.0 ? '0' : '?';
        }
        lines.push_back(line);
    }
    return lines;
}

inline std::string ReferencePath(const std::string& name)
{
    return std::string(QEV_SYNCHRONISATION_REFERENCES) + "/" + name;
}

// A reference series channel after channel, and its shape.
struct Series {
    std::vector<double> samples;
    std::int32_t count = 0;
    std::int32_t channels = 0;
};

// A reference series file: one sample per line, one value per channel.
inline Series ReadSeries(const std::string& name)
{
    std::ifstream in(ReferencePath(name));
    std::vector<std::vector<double>> points;
    for (std::string line; std::getline(in, line);) {
        std::istringstream values(line);
        points.emplace_back();
        for (double v = 0; values >> v;)
            points.back().push_back(v);
    }
    Series series;
    series.count = static_cast<std::int32_t>(points.size());
    series.channels = points.empty() ? 0 : static_cast<std::int32_t>(points[0].size());
    for (std::int32_t c = 0; c < series.channels; ++c)
        for (const auto& point : points)
            series.samples.push_back(point[static_cast<std::size_t>(c)]);
    return series;
}

// The lines of a reference file.
inline std::vector<std::string> ReadRows(const std::string& name)
{
    std::ifstream in(ReferencePath(name));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    return rows;
}

// The reference matrices of each order ("recurrence_<order>.txt", and
// "cross_" before it for the pairs) and the engines' order that gives them.
struct ReferenceCase {
    const char* file;
    double order;
};
inline constexpr ReferenceCase kReferenceOrders[] = {
    {"recurrence_p1.txt", 1}, {"recurrence_p2.txt", 2}, {"recurrence_p3.txt", 3}, {"recurrence_max.txt", 0}};

// The threshold the script used.
inline constexpr double kReferenceEpsilon = 0.4;

}  // namespace KRLibs::testing
