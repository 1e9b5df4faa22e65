#include "catalogs/gesture/body_movement/contour_measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Qev::contour_measures {

namespace {

// The constant of the window's terms; it cancels in the normalisation.
constexpr double kTwoPi = 6.28;

// The curvature of the turn a -> b -> c.
double Kappa(const Point& a, const Point& b, const Point& c)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double ddx = (c.x - b.x) - dx, ddy = (c.y - b.y) - dy;
    const double s = dx * dx + dy * dy;
    const double denominator = std::sqrt(s * s * s);
    return denominator == 0.0 ? 0.0 : (dx * ddy - dy * ddx) / denominator;
}

struct Extrema {
    double minimum, maximum;
    std::size_t minimumAt, maximumAt;  // from the lobe's start
};

// The first minimum and the first maximum of values [first, last).
Extrema ExtremaOf(const std::vector<double>& v, std::size_t first, std::size_t last)
{
    Extrema e{v[first], v[first], 0, 0};
    for (std::size_t i = first + 1; i < last; ++i) {
        if (v[i] < e.minimum) {
            e.minimum = v[i];
            e.minimumAt = i - first;
        }
        if (v[i] > e.maximum) {
            e.maximum = v[i];
            e.maximumAt = i - first;
        }
    }
    return e;
}

}  // namespace

std::vector<double> Curvature(const std::vector<Point>& p)
{
    const std::size_t n = p.size();
    std::vector<double> kappa;
    if (n < 2)
        return kappa;
    kappa.reserve(n);
    for (std::size_t j = 0; j < n; ++j)
        kappa.push_back(Kappa(p[j], p[(j + 1) % n], p[(j + 2) % n]));
    return kappa;
}

std::vector<double> MakeGaussianWindow(double s, std::int32_t n)
{
    std::vector<double> w(std::size_t(n > 0 ? n : 0));
    const std::int32_t c = n / 2;
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        const double offset = double(i - c);
        w[std::size_t(i)] = std::exp(-offset * offset / (2 * s * s)) * (1 / std::sqrt(kTwoPi * s * s));
        sum += w[std::size_t(i)];
    }
    for (double& weight : w)
        weight = sum != 0.0 ? weight * (1 / sum) : 0.0;
    return w;
}

std::vector<double> FilterClosed(const std::vector<double>& values, const std::vector<double>& window)
{
    const std::int64_t F = std::int64_t(values.size()), n = std::int64_t(window.size()), h = n / 2;
    std::vector<double> out;
    if (!(n < F) || F == 0)
        return out;
    out.resize(std::size_t(F));
    for (std::int64_t i = 0; i < F; ++i) {
        double sum = 0.0;
        if (i >= h && i + n - h <= F) {
            const double* x = values.data() + (i - h);
            for (std::int64_t k = 0; k < n; ++k)
                sum += window[std::size_t(k)] * x[k];
        } else {
            for (std::int64_t k = 0; k < n; ++k)
                sum += window[std::size_t(k)] * values[std::size_t((((i - h + k) % F) + F) % F)];
        }
        out[std::size_t(i)] = sum;
    }
    return out;
}

std::vector<std::size_t> Crossings(const std::vector<double>& v, std::int32_t d)
{
    std::vector<std::size_t> c;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t j = i + 1 == n ? 0 : i + 1;
        if (!(v[i] * v[j] < 0)) {
            ++i;
        } else if (c.empty() || std::int64_t(i) - std::int64_t(c.back()) >= std::int64_t(d)) {
            c.push_back(i);
            ++i;
        } else {
            i += 2;
        }
    }
    return c;
}

std::vector<BodyPart> BodyParts(const std::vector<double>& v,
                                                                          std::int32_t d)
{
    std::vector<BodyPart> parts;
    const std::vector<std::size_t> c = Crossings(v, d);
    const std::size_t K = c.size(), n = v.size();
    if (K == 0)
        return parts;
    // Lobe s starts at start[s]; lobe 0 is the one that wraps over the end.
    std::vector<Extrema> lobes(K);
    std::vector<std::size_t> start(K);
    if (c[0] > 0) {
        lobes[0] = ExtremaOf(v, 0, c[0]);
        start[0] = 0;
        const Extrema closing = ExtremaOf(v, c[K - 1], n);
        lobes[0].minimum = std::min(lobes[0].minimum, closing.minimum);
        lobes[0].maximum = std::max(lobes[0].maximum, closing.maximum);
    } else {
        lobes[0] = ExtremaOf(v, c[K - 1], n);
        start[0] = c[K - 1];
    }
    for (std::size_t s = 1; s < K; ++s) {
        lobes[s] = ExtremaOf(v, c[s - 1], c[s]);
        start[s] = c[s - 1];
    }
    std::vector<std::size_t> rank(K);
    std::iota(rank.begin(), rank.end(), std::size_t(0));
    std::stable_sort(rank.begin(), rank.end(),
                     [&](std::size_t a, std::size_t b) { return lobes[a].minimum < lobes[b].minimum; });
    for (std::size_t g = 0; g < K; ++g) {
        const Extrema& lobe = lobes[rank[g]];
        const bool minimum = std::fabs(lobe.minimum) > std::fabs(lobe.maximum);
        const std::size_t at = start[rank[g]] + (minimum ? lobe.minimumAt : lobe.maximumAt);
        parts.push_back({(minimum ? "label_min" : "label_max") + std::to_string(g), at, minimum});
    }
    return parts;
}

}  // namespace Qev::contour_measures
