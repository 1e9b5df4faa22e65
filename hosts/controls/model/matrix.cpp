#include "hosts/controls/model/matrix.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/text_conversions.h"
#include "hosts/controls/model/numeric.h"

namespace {

// The element count of a shape, computed in 64 bits: a negative dimension or a
// count beyond the 32-bit count field throws, so no shape gets a short array.
std::int32_t ElementCount(std::int64_t rows, std::int64_t columns)
{
    if (rows < 0 || columns < 0 || rows > INT32_MAX || columns > INT32_MAX || rows * columns > INT32_MAX)
        throw CTQLogicException();
    return static_cast<std::int32_t>(rows * columns);
}

template <class T>
std::unique_ptr<T[]> NewElements(std::int32_t count)
{
    return count == 0 ? nullptr : std::make_unique<T[]>(static_cast<std::size_t>(count));
}

template <class To, class From>
To ConvertElement(From value)
{
    if constexpr (std::is_same_v<To, int> && std::is_same_v<From, double>)
        return tqc::DoubleToInt32(value);
    else
        return static_cast<To>(value);
}

bool ParseElement(const std::string& token, int& value) { return tqc::ParseInt(token.c_str(), value); }
bool ParseElement(const std::string& token, double& value) { return tqc::ParseDouble(token.c_str(), value); }

CTQString FormatElement(int value, const char*) { return tqc::IntToString(value); }
CTQString FormatElement(double value, const char* realFormat) { return tqc::DoubleToString(value, realFormat); }

}  // namespace

template <class T>
CTQMatrixT<T>::CTQMatrixT(std::int32_t rows, std::int32_t columns, const T* elements)
{
    const std::int32_t count = ElementCount(rows, columns);
    std::unique_ptr<T[]> array = NewElements<T>(count);
    if (elements != nullptr && count != 0)
        std::copy(elements, elements + count, array.get());
    Adopt(rows, columns, count, std::move(array));
}

template <class T>
CTQMatrixT<T>::CTQMatrixT(const CTQMatrixT& other)
{
    *this = other;
}

template <class T>
CTQMatrixT<T>::CTQMatrixT(const char* text)
{
    std::vector<T> elements;
    std::int64_t rows = 0;
    std::int64_t columns = 0;  // known once the first row has ended
    std::int64_t inRow = 0;
    const auto endRow = [&] {
        if (rows > 0 && columns != inRow)
            throw CTQLogicException();  // rows of unequal length
        columns = inRow;
        ++rows;
        inRow = 0;
    };
    const char* p = text == nullptr ? "" : text;
    while (*p != '\0') {
        const char* start = p;
        while (*p != '\0' && *p != ';' && *p != ' ')
            ++p;
        const char separator = *p;
        const std::string token(start, p);
        if (separator != '\0')
            ++p;
        if (token.empty())
            continue;  // runs of spaces; a ';' right after a space ends no row
        T value{};
        if (!ParseElement(token, value))
            throw CTQLogicException();
        elements.push_back(value);
        ++inRow;
        if (separator != ' ')
            endRow();
    }
    // The end of the text ends a row still open after trailing spaces.
    if (inRow > 0)
        endRow();
    if (ElementCount(rows, columns) == 0)
        throw CTQLogicException();
    *this = CTQMatrixT(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(columns), elements.data());
}

template <class T>
CTQMatrixT<T>::~CTQMatrixT() = default;

template <class T>
CTQMatrixT<T>& CTQMatrixT<T>::operator=(const CTQMatrixT& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

template <class T>
template <class U>
void CTQMatrixT<T>::Assign(const CTQMatrixT<U>& other)
{
    if constexpr (std::is_same_v<T, U>) {
        if (&other == this)
            return;
    }
    std::unique_ptr<T[]> array = other.m_count == m_count ? std::move(m_elements) : NewElements<T>(other.m_count);
    for (std::int32_t i = 0; i < other.m_count; ++i)
        array[static_cast<std::size_t>(i)] = ConvertElement<T>(other.m_elements[static_cast<std::size_t>(i)]);
    Adopt(other.m_rows, other.m_columns, other.m_count, std::move(array));
}

template <class T>
bool CTQMatrixT<T>::operator==(const CTQMatrixT& other) const noexcept
{
    return m_rows == other.m_rows && m_columns == other.m_columns && m_count == other.m_count &&
           (m_count == 0 ||
            std::memcmp(m_elements.get(), other.m_elements.get(), sizeof(T) * static_cast<std::size_t>(m_count)) == 0);
}

template <class T>
void CTQMatrixT<T>::Resize(const CTQSize& size)
{
    const std::int32_t count = ElementCount(size.cy, size.cx);
    std::unique_ptr<T[]> array = NewElements<T>(count);
    const std::int32_t keptRows = std::min(m_rows, size.cy);
    const std::int32_t keptColumns = std::min(m_columns, size.cx);
    for (std::int32_t r = 0; r < keptRows && keptColumns > 0; ++r)
        std::copy_n(&(*this)(r, 0), keptColumns, &array[static_cast<std::size_t>(r) * size.cx]);
    Adopt(size.cy, size.cx, count, std::move(array));
}

template <class T>
void CTQMatrixT<T>::SetRows(std::int32_t rows)
{
    Resize({m_columns, rows});
}

template <class T>
void CTQMatrixT<T>::SetColumns(std::int32_t columns)
{
    Resize({columns, m_rows});
}

template <class T>
CTQString CTQMatrixT<T>::Format(const char* realFormat) const
{
    CTQString text;
    for (std::int32_t r = 0; r < m_rows; ++r) {
        if (r > 0)
            text.Append("; ");
        for (std::int32_t c = 0; c < m_columns; ++c) {
            if (c > 0)
                text.Append(' ');
            text.Append(FormatElement((*this)(r, c), realFormat));
        }
    }
    return text;
}

template <class T>
void CTQMatrixT<T>::Adopt(std::int32_t rows, std::int32_t columns, std::int32_t count,
                          std::unique_ptr<T[]> elements) noexcept
{
    m_rows = rows;
    m_columns = columns;
    m_count = count;
    m_elements = std::move(elements);
}

template class CTQMatrixT<int>;
template class CTQMatrixT<double>;
template void CTQMatrixT<int>::Assign(const CTQMatrixT<double>&);
template void CTQMatrixT<double>::Assign(const CTQMatrixT<int>&);
template void CTQMatrixT<int>::Assign(const CTQMatrixT<int>&);
template void CTQMatrixT<double>::Assign(const CTQMatrixT<double>&);

CTQMatrix::~CTQMatrix() = default;
