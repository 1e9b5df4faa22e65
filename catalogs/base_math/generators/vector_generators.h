#pragma once
// The lab library's vector generators: objects that own a vector of numbers
// and fill it by a rule. The one rule is the progressive (arithmetic)
// sequence: item i is i * step + start, computed from its index (ints wrap
// around in 32 bits, doubles accumulate no rounding).
//
//   CKRVectorGeneratorProgressiveImpl_T<double> g;
//   g.SetVectorSize(4);      // a size of 0 raises CKRLogicException
//   g.SetStart(0.5);
//   g.SetStep(0.25);
//   g.Reset();
//   g.Compute();             // 0.5, 0.75, 1.0, 1.25 at g.GetVector()
#include <cstdint>
#include <vector>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

template <class T>
class IKRVectorGenerators_T {
public:
    virtual int GetVectorSize() const = 0;
    virtual void SetVectorSize(int n) = 0;
    // Called after SetVectorSize and before Compute.
    virtual void Reset() = 0;
    virtual void Compute() = 0;
    // Item 0 (null while the vector is empty); valid until the next SetVectorSize.
    virtual const T* GetVector() const = 0;
    virtual ~IKRVectorGenerators_T() = default;
};

template <class T>
class CKRVectorGeneratorBaseImpl_T : public IKRVectorGenerators_T<T> {
public:
    int GetVectorSize() const override { return static_cast<int>(m_vector.size()); }
    // Keeps the leading items; new ones are 0. A size below 1 raises the
    // zero-size exception and keeps the vector.
    void SetVectorSize(int n) override
    {
        if (n <= 0)
            throw CKRLogicException("CKRVectorGeneratorBaseImpl::SetVectorSize - Zero has been specified as size for "
                                    "the generated vector.\n");
        m_vector.resize(static_cast<std::size_t>(n), T{});
    }
    void Reset() override {}
    void Compute() override
    {
        throw CKRLogicException("CKRVectorGeneratorBaseImpl::Compute - The default compute method has been called "
                                "while it should be overridden.\n");
    }
    const T* GetVector() const override { return m_vector.empty() ? nullptr : m_vector.data(); }

protected:
    std::vector<T> m_vector;
};

template <class T>
class CKRVectorGeneratorProgressiveImpl_T : public CKRVectorGeneratorBaseImpl_T<T> {
public:
    void SetStart(T start) { m_start = start; }
    void SetStep(T step) { m_step = step; }
    T GetStart() const { return m_start; }
    T GetStep() const { return m_step; }
    void Compute() override
    {
        for (std::size_t i = 0; i < this->m_vector.size(); ++i) {
            if constexpr (std::is_same_v<T, int>)
                this->m_vector[i] = static_cast<int>(static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(m_step) +
                                                     static_cast<std::uint32_t>(m_start));
            else
                this->m_vector[i] = static_cast<T>(i) * m_step + m_start;
        }
    }

private:
    T m_start = 0;
    T m_step = 1;
};

}  // namespace KRLibs
