#include "catalogs/gesture/library/vector_maxima.h"
#include "catalogs/gesture/library/plugin_version.h"

namespace KRLibs {

namespace {
constexpr CKRPluginVersionImpl kPluginVersion(1, 0, 0);
}  // namespace

const IKRPluginVersion& PeaksLibraryVersion() { return kPluginVersion; }

template <typename T>
CKRVectorMaxima_T<T>::CKRVectorMaxima_T(unsigned length) : m_length(length)
{
    m_found.reserve(length / 2 + 4);
    m_byValue.reserve(length / 2 + 4);
    m_records.reserve(length / 2 + 4);
}

template <typename T>
void CKRVectorMaxima_T<T>::AddByValue(Extremum maximum, int index, Extremum leftMinimum, Extremum rightMinimum)
{
    const T value = maximum.value;
    auto at = m_byValue.begin();
    while (at != m_byValue.end() && m_found[*at].GetValue() > value)
        ++at;
    int rank = 0;
    if (at == m_byValue.end()) {
        if (!m_byValue.empty()) {
            const Record& last = m_found[m_byValue.back()];
            rank = last.GetValue() > value ? last.GetRank() + 1 : last.GetRank();
        }
    } else {
        Record& e = m_found[*at];
        rank = e.GetRank();
        if (value > e.GetValue())
            e.SetRank(e.GetRank() + 1);
        for (auto after = at + 1; after != m_byValue.end(); ++after)
            m_found[*after].SetRank(m_found[*after].GetRank() + 1);
    }
    m_byValue.insert(at, static_cast<int>(m_found.size()));
    m_found.emplace_back(maximum, rank, index, leftMinimum, rightMinimum);
}

template <typename T>
const IKRVectorMaximumFeatures_T<T>* CKRVectorMaxima_T<T>::operator()(const T* x)
{
    m_found.clear();
    m_byValue.clear();
    const int n = static_cast<int>(m_length);
    constexpr Extremum none{-1, 0};

    Extremum lastMaximum{0, x[0]};
    Extremum lastMinimum{0, x[0]};
    int count = 0;
    for (int i = 1; n > 2 && i <= n - 2; ++i) {
        const T l = Compared(x[i - 1]), m = Compared(x[i]), r = Compared(x[i + 1]);
        if (m > l && m >= r) {
            ++count;
            lastMaximum = {i, m};
        }
        const bool opensAfterFlat = m == l && m < r;
        if ((m < l && m < r) || opensAfterFlat || (m < l && m == r)) {
            if (count == 0) {
                // A minimum before any maximum: the first sample is taken as one.
                m_byValue.push_back(static_cast<int>(m_found.size()));
                m_found.emplace_back(lastMaximum, 0, 0, none, Extremum{i, x[i]});
                count = 1;
            } else if (!opensAfterFlat) {
                AddByValue(lastMaximum, count - 1, lastMinimum, Extremum{i, x[i]});
            }
            lastMinimum = {i, x[i]};
        }
        if (i == n - 2) {
            // The end, compared as every sample is (below the threshold
            // nothing is a peak). A peak found and not yet closed by a
            // minimum is closed here: by the last sample when the series
            // falls to it, without a minimum after it when it ends flat. Else
            // the last sample is a peak when the series rises to it after
            // its last minimum; a series that falls or stays flat after its
            // last minimum has no peak there.
            const T t = Compared(x[n - 1]), u = Compared(x[n - 2]);
            const bool open = count > 0 && lastMaximum.position > lastMinimum.position;
            if (open) {
                AddByValue(lastMaximum, count - 1, lastMinimum, u > t ? Extremum{n - 1, x[n - 1]} : none);
            } else if (count == 0) {
                // No extremum inside: the start sample's record, which the
                // count leaves out.
                if (t != u)
                    AddByValue(lastMaximum, -1, lastMinimum, u > t ? Extremum{n - 1, x[n - 1]} : none);
            } else if (t > u) {
                ++count;
                lastMaximum = {n - 1, x[n - 1]};
                AddByValue(lastMaximum, count - 1, lastMinimum, none);
            }
        }
    }

    m_records.clear();
    const Record empty(none, 0, 0, none, none);
    m_records.emplace_back(Extremum{count, 0}, 0, 0, none, none);
    if (m_byValue.empty()) {
        m_records.push_back(empty);
        m_records.push_back(empty);
    } else {
        m_records.push_back(m_found[m_byValue[0]]);
        m_records.push_back(m_found[m_byValue[m_byValue.size() > 1 ? 1 : 0]]);
    }
    m_records.insert(m_records.end(), m_found.begin(), m_found.end());
    m_records.push_back(empty);
    return m_records.data();
}

template class CKRVectorMaxima_T<double>;

}  // namespace KRLibs
