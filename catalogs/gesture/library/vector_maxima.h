#pragma once
// The peaks of a sampled signal: every maximum with the minima that bound it
// and its rank by value (0 for the largest), found in one pass.
//
// A call reads the functor's fixed number of samples and returns a pointer to
// the first record of its result, a contiguous array of CKRVectorMaximum_T:
//   [0]      header: GetPosition() is the count of maxima;
//   [1], [2] copies of the largest and the second largest maximum (the largest
//            twice when there is one; empty records when there is none);
//   [3] ...  the maxima in the order they were found;
//   last     terminator: GetPosition() is -1.
// The array stays valid until the next call or the functor's end. Index it
// as CKRVectorMaximum_T (Records() does), not through the interface pointer.
#include <span>
#include <vector>

namespace KRLibs {

// One record of a result.
template <typename T>
class IKRVectorMaximumFeatures_T {
public:
    virtual int GetPosition() const = 0;
    virtual T GetValue() const = 0;
    virtual int GetRank() const = 0;
    virtual bool HasRankOne() const = 0;
    virtual int GetIndex() const = 0;
    virtual int GetLeftMinimumPosition() const = 0;
    virtual T GetLeftMinimumValue() const = 0;
    virtual int GetRightMinimumPosition() const = 0;
    virtual T GetRightMinimumValue() const = 0;
    virtual void SetRank(int rank) = 0;

protected:
    ~IKRVectorMaximumFeatures_T() = default;
};

template <typename T>
class CKRVectorMaximum_T final : public IKRVectorMaximumFeatures_T<T> {
public:
    struct Extremum {
        int position = -1;  // -1: none
        T value = 0;
    };

    CKRVectorMaximum_T() = default;
    CKRVectorMaximum_T(Extremum maximum, int rank, int index, Extremum leftMinimum, Extremum rightMinimum)
        : m_position(maximum.position), m_value(maximum.value), m_rank(rank), m_index(index),
          m_left(leftMinimum), m_right(rightMinimum)
    {
    }

    int GetPosition() const override { return m_position; }
    T GetValue() const override { return m_value; }
    int GetRank() const override { return m_rank; }
    bool HasRankOne() const override { return m_rank == 1; }
    int GetIndex() const override { return m_index; }
    int GetLeftMinimumPosition() const override { return m_left.position; }
    T GetLeftMinimumValue() const override { return m_left.value; }
    int GetRightMinimumPosition() const override { return m_right.position; }
    T GetRightMinimumValue() const override { return m_right.value; }
    void SetRank(int rank) override { m_rank = rank; }

private:
    int m_position = -1;
    T m_value = 0;
    int m_rank = 0;
    int m_index = 0;
    Extremum m_left;
    Extremum m_right;
};

template <typename Argument, typename Result>
class IKRUnaryFunctor_T {
public:
    virtual Result operator()(Argument argument) = 0;

protected:
    ~IKRUnaryFunctor_T() = default;
};

template <typename T>
class CKRVectorMaxima_T final : public IKRUnaryFunctor_T<const T*, const IKRVectorMaximumFeatures_T<T>*> {
public:
    // Every call reads `length` samples; no threshold.
    explicit CKRVectorMaxima_T(unsigned length);

    // With the threshold in use, samples below it compare as the threshold.
    void SetUseThreshold(bool use) { m_useThreshold = use; }
    void SetThreshold(T threshold) { m_threshold = threshold; }

    const IKRVectorMaximumFeatures_T<T>* operator()(const T* samples) override;

    // The last result, header to terminator.
    std::span<const CKRVectorMaximum_T<T>> Records() const { return m_records; }

private:
    using Record = CKRVectorMaximum_T<T>;
    using Extremum = typename Record::Extremum;

    T Compared(T v) const { return m_useThreshold && m_threshold > v ? m_threshold : v; }
    // Ranks the new maximum among those found and appends it.
    void AddByValue(Extremum maximum, int index, Extremum leftMinimum, Extremum rightMinimum);

    unsigned m_length;
    bool m_useThreshold = false;
    T m_threshold = 0;
    std::vector<Record> m_found;   // detection order
    std::vector<int> m_byValue;    // indices into m_found, largest value first
    std::vector<Record> m_records; // the result
};

// The count of maxima of a result, from its header.
template <typename T>
class CKRVectorNumberOfMaxima_T {
public:
    int operator()(const IKRVectorMaximumFeatures_T<T>* result) const { return result->GetPosition(); }
};

// The largest maximum of a result, null when it has none.
template <typename T>
class CKRVectorAbsoluteMaximum_T {
public:
    const IKRVectorMaximumFeatures_T<T>* operator()(const IKRVectorMaximumFeatures_T<T>* result) const
    {
        if (result->GetPosition() == 0)
            return nullptr;
        return static_cast<const CKRVectorMaximum_T<T>*>(result) + 1;
    }
};

extern template class CKRVectorMaxima_T<double>;

}  // namespace KRLibs
