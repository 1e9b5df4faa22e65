#pragma once
// The kernel catalog's interval domains ("int-domain", "double-domain").
#include <cstdint>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// A domain that lets every value through.
template <class I>
class CDatatypeDomainImpl : public CObjectImpl<CSerializeImpl<I>, ISignedObjectClass> {
public:
    using CObjectImpl<CSerializeImpl<I>, ISignedObjectClass>::CObjectImpl;

    void Clamp(IDatatype*) override {}
    bool IsValid(IDatatype*) override { return true; }
};

template <class I>
class CKernelDatatypeDomainImpl : public CDatatypeDomainImpl<I> {
public:
    using CDatatypeDomainImpl<I>::CDatatypeDomainImpl;
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
};

// Bounds stored as given; a kind other than 0, 1 or 2 counts as inclusive. The text
// form is "minimum;kind;maximum;kind"; the binary form is that text's bytes.
template <class I, class T>
class CIntervalDomainImpl : public CKernelDatatypeDomainImpl<I> {
public:
    using CKernelDatatypeDomainImpl<I>::CKernelDatatypeDomainImpl;

    void SetBounds(T minimum, std::int32_t minimumKind, T maximum, std::int32_t maximumKind) override
    {
        m_minimum = minimum;
        m_minimumKind = minimumKind;
        m_maximum = maximum;
        m_maximumKind = maximumKind;
    }
    void GetBounds(T* minimum, std::int32_t* minimumKind, T* maximum, std::int32_t* maximumKind) const override
    {
        *minimum = m_minimum;
        *minimumKind = m_minimumKind;
        *maximum = m_maximum;
        *maximumKind = m_maximumKind;
    }
    void SetMin(T value, bool inclusive) override
    {
        m_minimum = value;
        m_minimumKind = inclusive ? DOMAIN_BOUND_INCLUSIVE : DOMAIN_BOUND_EXCLUSIVE;
    }
    void ClearMin() override { m_minimumKind = DOMAIN_BOUND_NONE; }
    void SetMax(T value, bool inclusive) override
    {
        m_maximum = value;
        m_maximumKind = inclusive ? DOMAIN_BOUND_INCLUSIVE : DOMAIN_BOUND_EXCLUSIVE;
    }
    void ClearMax() override { m_maximumKind = DOMAIN_BOUND_NONE; }
    std::int32_t GetMinKind() const override { return m_minimumKind; }
    std::int32_t GetMaxKind() const override { return m_maximumKind; }
    bool HasMin() const override { return m_minimumKind != DOMAIN_BOUND_NONE; }
    bool HasMax() const override { return m_maximumKind != DOMAIN_BOUND_NONE; }
    bool IsMinInclusive() const override { return !IsMinExclusive(); }
    bool IsMaxInclusive() const override { return !IsMaxExclusive(); }
    bool IsMinExclusive() const override { return m_minimumKind == DOMAIN_BOUND_EXCLUSIVE; }
    bool IsMaxExclusive() const override { return m_maximumKind == DOMAIN_BOUND_EXCLUSIVE; }

    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

protected:
    T m_minimum{};
    T m_maximum{};
    std::int32_t m_minimumKind = DOMAIN_BOUND_NONE;
    std::int32_t m_maximumKind = DOMAIN_BOUND_NONE;
};

// Integers; an exclusive bound admits the bound itself.
class CIntDomainImpl final : public CIntervalDomainImpl<IIntDomain, std::int32_t> {
public:
    explicit CIntDomainImpl(const OBJECT_CREATIONCTX* context);

    void Clamp(IDatatype* datatype) override;
    bool IsValid(IDatatype* datatype) override;
};

// Doubles; an exclusive bound is moved inward by the double epsilon (2^-52), as an
// absolute amount.
class CDoubleDomainImpl final : public CIntervalDomainImpl<IDoubleDomain, double> {
public:
    explicit CDoubleDomainImpl(const OBJECT_CREATIONCTX* context);

    void Clamp(IDatatype* datatype) override;
    bool IsValid(IDatatype* datatype) override;

private:
    double LowerThreshold() const;
    double UpperThreshold() const;
};

}  // namespace Qev
