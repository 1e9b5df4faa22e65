#pragma once
// Plain references for the blob extraction tests: 0/1 masks, their 8- or
// 4-connected groups by flood fill, and runs joined over a distance with
// every pair of runs compared. Boxes are compared sorted.
#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Qev::blob_references {

// A blob as the tests compare them: box and pixel count.
struct Box {
    std::int32_t x, y, width, height, pixels;
    friend bool operator==(const Box&, const Box&) = default;
    friend bool operator<(const Box& a, const Box& b)
    {
        return std::tie(a.y, a.x, a.width, a.height, a.pixels) < std::tie(b.y, b.x, b.width, b.height, b.pixels);
    }
};
inline void PrintTo(const Box& box, std::ostream* out)
{
    *out << "(" << box.x << "," << box.y << " " << box.width << "x" << box.height << " n=" << box.pixels << ")";
}

// A 0/1 mask, row after row.
struct Mask {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> bits;
    std::uint8_t at(std::int32_t x, std::int32_t y) const { return bits[std::size_t(y) * width + x]; }
};
inline Mask MaskOf(const std::vector<std::string>& rows)
{
    Mask mask{static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size()), static_cast<std::int32_t>(rows.size()), {}};
    for (const std::string& row : rows)
        for (char c : row)
            mask.bits.push_back(c == '#' ? 1 : 0);
    return mask;
}
inline Mask RandomMask(std::int32_t width, std::int32_t height, double density, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution on(density);
    Mask mask{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (auto& bit : mask.bits)
        bit = on(random) ? 1 : 0;
    return mask;
}

// The 8- or 4-connected groups of the mask by flood fill, sorted.
inline std::vector<Box> FloodFill(const Mask& mask, bool eight)
{
    std::vector<int> seen(mask.bits.size(), 0);
    std::vector<Box> boxes;
    for (std::int32_t y0 = 0; y0 < mask.height; ++y0)
        for (std::int32_t x0 = 0; x0 < mask.width; ++x0) {
            if (!mask.at(x0, y0) || seen[std::size_t(y0) * mask.width + x0])
                continue;
            std::int32_t left = x0, right = x0, top = y0, bottom = y0, count = 0;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[std::size_t(y0) * mask.width + x0] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                ++count;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0))
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= mask.width || ny >= mask.height || !mask.at(nx, ny))
                            continue;
                        int& mark = seen[std::size_t(ny) * mask.width + nx];
                        if (!mark) {
                            mark = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            boxes.push_back({left, top, right - left + 1, bottom - top + 1, count});
        }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// Runs joined at distance d, every pair of runs compared: runs are cut where
// d background pixels follow the last foreground one; two runs at most d rows
// apart join when their spans [x0, x1 + d] (cut at the width) meet.
inline std::vector<Box> JoinedRuns(const Mask& mask, int d)
{
    struct R {
        int x0, x1, x2, y, count;
    };
    std::vector<R> runs;
    for (int y = 0; y < mask.height; ++y) {
        int x = 0;
        while (x < mask.width) {
            if (!mask.at(x, y)) {
                ++x;
                continue;
            }
            R r{x, x, 0, y, 1};
            int budget = d;
            for (x = x + 1; x < mask.width; ++x) {
                if (mask.at(x, y)) {
                    ++r.count, r.x1 = x, budget = d;
                } else if (--budget == 0) {
                    break;
                }
            }
            r.x2 = x;
            runs.push_back(r);
        }
    }
    std::vector<int> parent(runs.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t i = 0; i < runs.size(); ++i)
        for (std::size_t j = 0; j < runs.size(); ++j) {
            const R &a = runs[i], &b = runs[j];
            if (b.y <= a.y || b.y - a.y > d || a.x0 > b.x2 || b.x0 > a.x2)
                continue;
            parent[find(int(i))] = find(int(j));
        }
    std::vector<Box> boxes;
    std::vector<int> index(runs.size(), -1);
    std::vector<std::array<int, 5>> acc;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int root = find(int(i));
        if (index[root] < 0) {
            index[root] = int(acc.size());
            acc.push_back({runs[i].x0, runs[i].y, runs[i].x1, runs[i].y, 0});
        }
        auto& a = acc[index[root]];
        a[0] = std::min(a[0], runs[i].x0), a[1] = std::min(a[1], runs[i].y);
        a[2] = std::max(a[2], runs[i].x1), a[3] = std::max(a[3], runs[i].y);
        a[4] += runs[i].count;
    }
    for (const auto& a : acc)
        boxes.push_back({a[0], a[1], a[2] - a[0] + 1, a[3] - a[1] + 1, a[4]});
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

}  // namespace Qev::blob_references
