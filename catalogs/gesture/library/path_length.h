#pragma once
// The length of a path of stored points: the sum of the segments between
// consecutive points, kept as segments come (at the newest end) and go (at
// the oldest end) without walking the path at each change.
//
// The segments are kept, so that one that leaves is taken out exactly: a
// running sum that only added and subtracted stayed not a number for good
// once one segment was (a NaN point, or one so far away that its distance
// overflows to infinity), even after that segment had left a sliding window,
// and lost the small segments to rounding once a huge one had come and gone.
// Here the sum holds the finite segments only, the others are counted, and
// the sum is taken again from the segments kept when one that leaves made up
// most of it. While a NaN segment is kept the length is NaN; else, while an
// infinite one is, infinity.
#include <cmath>
#include <deque>
#include <limits>

namespace KRLibs {

class CKRPathLength {
public:
    // A segment at the newest end.
    void Add(double segment)
    {
        m_segments.push_front(segment);
        if (std::isnan(segment))
            ++m_notNumbers;
        else if (std::isinf(segment))
            ++m_infinite;
        else
            m_sum += segment;
    }
    // The segment at the oldest end goes (nothing when there is none).
    void DropOldest()
    {
        if (m_segments.empty())
            return;
        const double segment = m_segments.back();
        m_segments.pop_back();
        if (std::isnan(segment)) {
            --m_notNumbers;
        } else if (std::isinf(segment)) {
            --m_infinite;
        } else if (m_segments.empty()) {
            m_sum = 0.0;
        } else if (segment > 0.5 * m_sum) {
            // What is left is small beside what went: summed again, exactly.
            Resum();
        } else {
            m_sum -= segment;
        }
    }
    void Clear()
    {
        m_segments.clear();
        m_sum = 0.0;
        m_notNumbers = 0;
        m_infinite = 0;
    }
    double Value() const
    {
        if (m_notNumbers > 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (m_infinite > 0)
            return std::numeric_limits<double>::infinity();
        return m_sum;
    }

private:
    void Resum()
    {
        m_sum = 0.0;
        for (const double segment : m_segments)
            if (std::isfinite(segment))
                m_sum += segment;
    }

    std::deque<double> m_segments;  // newest first
    double m_sum = 0.0;             // of the finite segments
    int m_notNumbers = 0;
    int m_infinite = 0;
};

}  // namespace KRLibs
