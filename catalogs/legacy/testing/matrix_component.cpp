// The test component of the legacy matrix: its element type and shape come
// from its init data (a 32-bit length, then type (0 int32, 1 double), rows
// and columns), and its value is kept as those three words and the elements,
// row after row.
#include <cstring>
#include <vector>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

// More would be no test of ours.
constexpr std::uint64_t kMostElements = 1u << 20;

struct MatrixBytes {
    std::uint32_t type = 0;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::vector<std::int32_t> integers;
    std::vector<double> reals;
    bool operator==(const MatrixBytes&) const = default;
};

class MatrixComponent;

class MatrixInterface final : public ComponentPart<com::ILegacyCOMMatrix, MatrixComponent> {
public:
    using ComponentPart::ComponentPart;

    HRESULT GetIntElement(std::int32_t row, std::int32_t column, std::int32_t* value) override;
    HRESULT GetDoubleElement(std::int32_t row, std::int32_t column, double* value) override;
    HRESULT GetIntData(std::int32_t** elements) override;
    HRESULT GetDoubleData(double** elements) override;
};

class MatrixComponent final : public DatatypeComponent<MatrixComponent, kMatrixClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMMatrix>(iid, object, com::IID_ILegacyCOMMatrix, m_matrix);
    }

    static constexpr const void* kInitData = kMatrixInitData;
    static constexpr std::int32_t kInitDataSize = sizeof(kMatrixInitData);

    HRESULT Init(const void* initData) override
    {
        value = MatrixBytes{};
        if (!initData)
            return S_OK;
        std::uint32_t words[3];
        return ReadThreeInitWords(initData, words) && Shape(words) ? S_OK : E_INVALIDARG;
    }
    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        auto* out = static_cast<std::uint8_t*>(destination);
        const std::uint32_t words[3] = {value.type, value.rows, value.columns};
        std::memcpy(out, words, sizeof words);
        std::memcpy(out + sizeof words, Elements(), ElementBytes());
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        std::uint32_t words[3];
        if (!data || length < static_cast<std::int32_t>(sizeof words))
            return E_INVALIDARG;
        std::memcpy(words, data, sizeof words);
        MatrixBytes kept = value;
        if (!Shape(words) || static_cast<std::size_t>(length) != sizeof words + ElementBytes()) {
            value = kept;
            return E_INVALIDARG;
        }
        std::memcpy(Elements(), static_cast<const std::uint8_t*>(data) + sizeof words, ElementBytes());
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        return Answer(size, static_cast<std::int32_t>(12 + ElementBytes()));
    }

    // The element's index, -1 outside the shape.
    std::int64_t Index(std::int32_t row, std::int32_t column) const
    {
        if (row < 0 || column < 0 || static_cast<std::uint32_t>(row) >= value.rows ||
            static_cast<std::uint32_t>(column) >= value.columns)
            return -1;
        return std::int64_t{row} * value.columns + column;
    }

    MatrixBytes value;

private:
    bool Shape(const std::uint32_t (&words)[3])
    {
        const std::uint64_t count = std::uint64_t{words[1]} * words[2];
        if (words[0] > 1 || count > kMostElements)
            return false;
        value = MatrixBytes{words[0], words[1], words[2], {}, {}};
        if (words[0] == 1)
            value.reals.assign(count, 0.0);
        else
            value.integers.assign(count, 0);
        return true;
    }
    void* Elements()
    {
        return value.type == 1 ? static_cast<void*>(value.reals.data()) : static_cast<void*>(value.integers.data());
    }
    std::size_t ElementBytes() const
    {
        return value.type == 1 ? value.reals.size() * sizeof(double) : value.integers.size() * sizeof(std::int32_t);
    }

    MatrixInterface m_matrix{*this};
};

HRESULT MatrixInterface::GetIntElement(std::int32_t row, std::int32_t column, std::int32_t* v)
{
    const std::int64_t at = m_owner.Index(row, column);
    if (at < 0 || !v)
        return E_INVALIDARG;
    *v = m_owner.value.type == 1 ? static_cast<std::int32_t>(m_owner.value.reals[static_cast<std::size_t>(at)])
                                 : m_owner.value.integers[static_cast<std::size_t>(at)];
    return S_OK;
}
HRESULT MatrixInterface::GetDoubleElement(std::int32_t row, std::int32_t column, double* v)
{
    const std::int64_t at = m_owner.Index(row, column);
    if (at < 0 || !v)
        return E_INVALIDARG;
    *v = m_owner.value.type == 1 ? m_owner.value.reals[static_cast<std::size_t>(at)]
                                 : m_owner.value.integers[static_cast<std::size_t>(at)];
    return S_OK;
}
HRESULT MatrixInterface::GetIntData(std::int32_t** elements)
{
    if (m_owner.value.type != 0)
        return E_FAIL;
    return Answer(elements, m_owner.value.integers.data());
}
HRESULT MatrixInterface::GetDoubleData(double** elements)
{
    if (m_owner.value.type != 1)
        return E_FAIL;
    return Answer(elements, m_owner.value.reals.data());
}

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<MatrixComponent>(kMatrixClsid, clsid, iid, object);
}
