#include "kernel/datatypes/matrix_datatypes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/datatypes/scalar_arithmetic.h"
#include "kernel/objects/largest_buffer.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

constexpr double kSmallestNormal = std::numeric_limits<double>::min();

[[noreturn]] void ThrowMessage(int id) { throw CLogicExceptionImpl(LoadResourceString(id)); }

bool IsZeroDivisor(double x) { return !(std::fabs(x) >= kSmallestNormal); }
bool IsZeroDivisor(int x) { return x == 0; }


// Splits at every character of `separators`, keeping empty pieces.
std::vector<std::string_view> SplitKeepingEmpty(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

bool ParseCell(std::string_view text, double& value) { return datatypes::ParseDouble(text, value); }
bool ParseCell(std::string_view text, int& value) { return datatypes::ParseInt32(text, value); }
std::string CellText(double value) { return datatypes::FormatDouble(value); }
std::string CellText(int value) { return datatypes::FormatInt(value); }

// The shuffles draw from one unseeded generator per thread, so a run repeats.
std::minstd_rand& ShuffleEngine()
{
    thread_local std::minstd_rand engine;
    return engine;
}

template <class It>
void SortRange(It first, It last, std::int32_t order)
{
    using T = typename std::iterator_traits<It>::value_type;
    if (order == 1)
        std::sort(first, last, std::greater<T>());
    else if (order == 2)
        std::shuffle(first, last, ShuffleEngine());
    else
        std::sort(first, last, std::less<T>());
}

// The largest element count whose byte size GetDataSize can report.
template <class T>
constexpr std::uint64_t kMaxElements = std::numeric_limits<std::int32_t>::max() / sizeof(T);

}  // namespace

template <class I, class InitInfo, class T>
CMatrixImpl<I, InitInfo, T>::CMatrixImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl<I>(context)
{
    OBJECT_CREATIONCTX infoContext;
    MakeCreationContext(&infoContext, this->GetKernelServices(), this->GetClass());
    m_initInfo = new InitInfo(&infoContext);
    m_initInfo->AddRef();
}

template <class I, class InitInfo, class T>
CMatrixImpl<I, InitInfo, T>::~CMatrixImpl()
{
    m_initInfo->Release();
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Init(IDatatypeInitInfo* initInfo)
{
    if (!initInfo)
        ThrowMessage(datatype_messages::kNullInitInfo);
    const IMatrixInitInfo& shape = *CheckCastResult(dynamic_cast<IMatrixInitInfo*>(initInfo));
    if (shape.rows < 0 || shape.columns < 0)
        ThrowMessage(datatype_messages::kInvalidMatrixSize);
    const std::uint64_t count = static_cast<std::uint64_t>(shape.rows) * static_cast<std::uint64_t>(shape.columns);
    // Sized before its memory is taken: a stored or remote shape may ask for
    // any count.
    if (count > kLargestBufferBytes / sizeof(T))
        throw CLogicExceptionImpl("%s.\n",
                                  PastLargestBufferText("A matrix of " + std::to_string(shape.rows) + " x " +
                                                            std::to_string(shape.columns) + " elements",
                                                        count * sizeof(T))
                                      .c_str());
    if (count > kMaxElements<T>)
        ThrowMessage(datatype_messages::kOutOfMemory);
    const std::int32_t rows = shape.rows;
    const std::int32_t columns = shape.columns;
    m_initInfo->rows = rows;
    m_initInfo->columns = columns;
    std::vector<T> elements;
    try {
        elements.assign(static_cast<std::size_t>(count), T(0));
    } catch (const std::bad_alloc&) {
        ThrowMessage(datatype_messages::kOutOfMemory);
    }
    m_elements.swap(elements);
    m_rows = static_cast<std::uint32_t>(rows);
    m_cols = static_cast<std::uint32_t>(columns);
    m_hasStore = true;
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Done()
{
    std::vector<T>().swap(m_elements);
    m_rows = m_cols = 0;
    m_hasStore = false;
}

template <class I, class InitInfo, class T>
CMatrixImpl<I, InitInfo, T>& CMatrixImpl<I, InitInfo, T>::Other(IDatatype* other)
{
    return *CheckCastResult(dynamic_cast<CMatrixImpl*>(other));
}

template <class I, class InitInfo, class T>
const CMatrixImpl<I, InitInfo, T>& CMatrixImpl<I, InitInfo, T>::OtherMatrix(IMatrix<T>* other)
{
    return *CheckCastResult(dynamic_cast<CMatrixImpl*>(other));
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::CheckSameShape(const CMatrixImpl& other) const
{
    if (other.m_rows != m_rows || other.m_cols != m_cols)
        ThrowMessage(datatype_messages::kInvalidMatrixSize);
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Swap(IDatatype* other)
{
    CMatrixImpl& that = Other(other);
    CheckSameShape(that);
    m_elements.swap(that.m_elements);
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::CopyFrom(ISerialize* other)
{
    const CMatrixImpl& that = *CheckCastResult(dynamic_cast<CMatrixImpl*>(other));
    CheckSameShape(that);
    std::copy(that.m_elements.begin(), that.m_elements.end(), m_elements.begin());
}

template <class I, class InitInfo, class T>
SERIALIZATION_BUFFER* CMatrixImpl<I, InitInfo, T>::Serialize()
{
    if (m_elements.empty())
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(GetDataSize()));
    if (buffer)
        datatypes::PayloadWriter(buffer).PutBytes(m_elements.data(), m_elements.size() * sizeof(T));
    return buffer;
}

template <class I, class InitInfo, class T>
bool CMatrixImpl<I, InitInfo, T>::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer)
        return m_elements.empty();
    if (buffer->size != static_cast<std::uint32_t>(GetDataSize()))
        return false;
    return datatypes::PayloadReader(buffer).GetBytes(m_elements.data(), m_elements.size() * sizeof(T));
}

template <class I, class InitInfo, class T>
char* CMatrixImpl<I, InitInfo, T>::SerializeAsText()
{
    try {
        std::string text;
        for (std::uint32_t r = 0; r < m_rows; ++r) {
            for (std::uint32_t c = 0; c < m_cols; ++c) {
                if (c)
                    text += ' ';
                text += CellText(m_elements[r * static_cast<std::size_t>(m_cols) + c]);
            }
            text += '\n';
        }
        return datatypes::DuplicateText(text);
    } catch (const std::exception&) {
        return nullptr;
    }
}

template <class I, class InitInfo, class T>
bool CMatrixImpl<I, InitInfo, T>::UnserializeFromText(const char* text)
{
    if (!text || !*text || !m_hasStore)
        return false;
    try {
        const std::vector<std::string_view> rows = SplitKeepingEmpty(text, ";\n");
        if (rows.size() < m_rows)
            return false;
        std::vector<T> elements(m_elements.size());
        for (std::uint32_t r = 0; r < m_rows; ++r) {
            const std::vector<std::string_view> cells = SplitKeepingEmpty(datatypes::TrimSpaces(rows[r]), " \t");
            if (cells.size() != m_cols)
                return false;
            for (std::uint32_t c = 0; c < m_cols; ++c)
                if (!ParseCell(datatypes::TrimSpaces(cells[c]), elements[r * static_cast<std::size_t>(m_cols) + c]))
                    return false;
        }
        // An empty matrix takes no values in silence: a text that holds any
        // is refused (so that a stored "0x0" shape does not swallow them).
        if (m_elements.empty())
            for (const std::string_view row : rows)
                if (!datatypes::TrimSpaces(row).empty())
                    return false;
        m_elements.swap(elements);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template <class I, class InitInfo, class T>
std::int32_t CMatrixImpl<I, InitInfo, T>::GetIndex(std::int32_t row, std::int32_t col) const
{
    if (row < 0 || static_cast<std::uint32_t>(row) >= m_rows)
        ThrowMessage(datatype_messages::kInvalidRowNumber);
    if (col < 0 || static_cast<std::uint32_t>(col) >= m_cols)
        ThrowMessage(datatype_messages::kInvalidColumnNumber);
    return row * static_cast<std::int32_t>(m_cols) + col;
}

template <class I, class InitInfo, class T>
std::int32_t CMatrixImpl<I, InitInfo, T>::GetDataSize() const
{
    return static_cast<std::int32_t>(m_elements.size() * sizeof(T));
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::SetData(const T* values)
{
    std::copy(values, values + m_elements.size(), m_elements.begin());
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Sort(std::int32_t mode, std::int32_t order)
{
    const std::size_t rows = m_rows;
    const std::size_t cols = m_cols;
    if (mode == 0) {
        for (std::size_t r = 0; r < rows; ++r)
            SortRange(m_elements.begin() + r * cols, m_elements.begin() + (r + 1) * cols, order);
    } else if (mode == 1) {
        std::vector<T> transposed(m_elements.size());
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c)
                transposed[c * rows + r] = m_elements[r * cols + c];
        for (std::size_t c = 0; c < cols; ++c)
            SortRange(transposed.begin() + c * rows, transposed.begin() + (c + 1) * rows, order);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c)
                m_elements[r * cols + c] = transposed[c * rows + r];
    } else {
        SortRange(m_elements.begin(), m_elements.end(), order);
    }
}

// Written into a new store, so that the source may be this matrix.
template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Transpose(IMatrix<T>* source)
{
    const CMatrixImpl& that = OtherMatrix(source);
    if (that.m_rows != m_cols || that.m_cols != m_rows)
        ThrowMessage(datatype_messages::kInvalidMatrixSize);
    std::vector<T> result(m_elements.size());
    for (std::size_t r = 0; r < m_rows; ++r)
        for (std::size_t c = 0; c < m_cols; ++c)
            result[r * m_cols + c] = that.m_elements[c * that.m_cols + r];
    m_elements.swap(result);
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::MultiplyMatrices(IMatrix<T>* a, IMatrix<T>* b)
{
    const CMatrixImpl& left = OtherMatrix(a);
    const CMatrixImpl& right = OtherMatrix(b);
    if (left.m_rows != m_rows || right.m_cols != m_cols || left.m_cols != right.m_rows)
        ThrowMessage(datatype_messages::kInvalidMatrixSize);
    std::vector<T> result(m_elements.size(), T(0));
    for (std::size_t r = 0; r < m_rows; ++r)
        for (std::size_t c = 0; c < m_cols; ++c) {
            T sum = 0;
            for (std::size_t k = 0; k < left.m_cols; ++k)
                sum = datatypes::WrapAdd(
                    sum, datatypes::WrapMultiply(left.m_elements[r * left.m_cols + k], right.m_elements[k * m_cols + c]));
            result[r * m_cols + c] = sum;
        }
    m_elements.swap(result);
}

// ---- Element-wise helpers ----------------------------------------------------------

template <class I, class InitInfo, class T>
T CMatrixImpl<I, InitInfo, T>::Scalar(std::int32_t value)
{
    return static_cast<T>(value);
}

template <class I, class InitInfo, class T>
T CMatrixImpl<I, InitInfo, T>::Scalar(double value)
{
    return datatypes::FromDouble<T>(value);
}

template <class I, class InitInfo, class T>
template <class F>
void CMatrixImpl<I, InitInfo, T>::ForEach(F&& f)
{
    for (T& e : m_elements)
        e = f(e);
}

template <class I, class InitInfo, class T>
template <class F>
void CMatrixImpl<I, InitInfo, T>::ZipWith(IDatatype* other, F&& f)
{
    const CMatrixImpl& that = Other(other);
    CheckSameShape(that);
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        m_elements[i] = f(m_elements[i], that.m_elements[i]);
}

// Takes the other's element where better(o, e); true when any element changed.
template <class I, class InitInfo, class T>
template <class F>
bool CMatrixImpl<I, InitInfo, T>::Select(IDatatype* other, F&& better)
{
    const CMatrixImpl& that = Other(other);
    CheckSameShape(that);
    bool changed = false;
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (better(that.m_elements[i], m_elements[i])) {
            m_elements[i] = that.m_elements[i];
            changed = true;
        }
    return changed;
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Add(IDatatype* other)
{
    ZipWith(other, [](T e, T o) { return datatypes::WrapAdd(e, o); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Subtract(IDatatype* other)
{
    ZipWith(other, [](T e, T o) { return datatypes::WrapSubtract(e, o); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::SubtractAbsolute(IDatatype* other)
{
    ZipWith(other, [](T e, T o) { return datatypes::AbsoluteValue(datatypes::WrapSubtract(e, o)); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Multiply(IDatatype* other)
{
    ZipWith(other, [](T e, T o) { return datatypes::WrapMultiply(e, o); });
}

// Integer divisors are all checked before any element changes.
template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Divide(IDatatype* other)
{
    const CMatrixImpl& that = Other(other);
    CheckSameShape(that);
    if constexpr (!datatypes::kIsFloating<T>) {
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            if (that.m_elements[i] == 0)
                ThrowMessage(datatype_messages::kDivisionByZero);
            datatypes::CheckedDivide(m_elements[i], that.m_elements[i]);
        }
    }
    ZipWith(other, [](T e, T o) { return e / o; });
}

template <class I, class InitInfo, class T>
bool CMatrixImpl<I, InitInfo, T>::Max(IDatatype* other)
{
    return Select(other, [](T o, T e) { return o > e; });
}

template <class I, class InitInfo, class T>
bool CMatrixImpl<I, InitInfo, T>::Min(IDatatype* other)
{
    return Select(other, [](T o, T e) { return o < e; });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::AddScalar(T x)
{
    ForEach([x](T e) { return datatypes::WrapAdd(e, x); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::SubtractScalar(T x)
{
    ForEach([x](T e) { return datatypes::WrapSubtract(e, x); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::SubtractFromScalar(T x)
{
    ForEach([x](T e) { return datatypes::WrapSubtract(x, e); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::MultiplyScalar(T x)
{
    ForEach([x](T e) { return datatypes::WrapMultiply(e, x); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::DivideByScalar(T x)
{
    if (IsZeroDivisor(x))
        ThrowMessage(datatype_messages::kDivisionByZero);
    if constexpr (!datatypes::kIsFloating<T>)
        for (T e : m_elements)
            datatypes::CheckedDivide(e, x);
    ForEach([x](T e) { return e / x; });
}

// Every element is checked before any changes.
template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::DivideScalarBy(T x)
{
    for (T e : m_elements) {
        if (IsZeroDivisor(e))
            ThrowMessage(datatype_messages::kDivisionByZero);
        datatypes::CheckedDivide(x, e);
    }
    ForEach([x](T e) { return x / e; });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::DivideInt(std::int32_t value)
{
    if (value == 0)
        ThrowMessage(datatype_messages::kDivisionByZero);
    DivideByScalar(Scalar(value));
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::DivideDouble(double value)
{
    if (IsZeroDivisor(value))
        ThrowMessage(datatype_messages::kDivisionByZero);
    DivideByScalar(Scalar(value));
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::MaxScalar(T x)
{
    ForEach([x](T e) { return std::max(e, x); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::MinScalar(T x)
{
    ForEach([x](T e) { return std::min(e, x); });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::SetScalar(T x)
{
    std::fill(m_elements.begin(), m_elements.end(), x);
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Above(T t, T v)
{
    ForEach([t, v](T e) { return e >= t ? v : e; });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Below(T t, T v)
{
    ForEach([t, v](T e) { return e <= t ? v : e; });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Outside(T a, T b, T c, T d)
{
    ForEach([=](T e) { return e >= a ? b : e >= c ? d : e; });
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Sqrt()
{
    throw CLogicExceptionImpl("CMatrixImpl<...>::Sqrt - Not implemented");
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Sqr()
{
    throw CLogicExceptionImpl("CMatrixImpl<...>::Sqr - Not implemented");
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Exp()
{
    throw CLogicExceptionImpl("CMatrixImpl<...>::Exp - Not implemented");
}

template <class I, class InitInfo, class T>
void CMatrixImpl<I, InitInfo, T>::Abs()
{
    ForEach([](T e) { return datatypes::AbsoluteValue(e); });
}

template class CMatrixImpl<datatypes::IDoubleMatrixObject, CDoubleMatrixInitInfoImpl, double>;
template class CMatrixImpl<datatypes::IIntMatrixObject, CIntMatrixInitInfoImpl, int>;

// ---- The two classes --------------------------------------------------------------

CDoubleMatrixImpl::CDoubleMatrixImpl(const OBJECT_CREATIONCTX* context) : CMatrixImpl(context) {}

CIntMatrixImpl::CIntMatrixImpl(const OBJECT_CREATIONCTX* context) : CMatrixImpl(context) {}

template <class F>
void CIntMatrixImpl::Logic(IDatatype* other, F&& f)
{
    CIntMatrixImpl& that = *CheckCastResult(dynamic_cast<CIntMatrixImpl*>(other));
    std::vector<int>& mine = Elements();
    const std::vector<int>& theirs = that.Elements();
    const std::size_t count = std::min(mine.size(), theirs.size());
    for (std::size_t i = 0; i < count; ++i)
        mine[i] = f(mine[i], theirs[i]);
}

template <class F>
void CIntMatrixImpl::LogicWith(bool value, F&& f)
{
    const int b = value ? 1 : 0;
    for (int& e : Elements())
        e = f(e, b);
}

namespace {
int AndOf(int e, int o) { return e & o; }
int OrOf(int e, int o) { return e | o; }
int XorOf(int e, int o) { return e ^ o; }
int NandOf(int e, int o) { return (e & o) == 0 ? 1 : 0; }
int NorOf(int e, int o) { return (e | o) == 0 ? 1 : 0; }
int XnorOf(int e, int o) { return e == o ? 1 : 0; }
}  // namespace

void CIntMatrixImpl::And(IDatatype* other) { Logic(other, AndOf); }
void CIntMatrixImpl::Or(IDatatype* other) { Logic(other, OrOf); }
void CIntMatrixImpl::Xor(IDatatype* other) { Logic(other, XorOf); }
void CIntMatrixImpl::Nand(IDatatype* other) { Logic(other, NandOf); }
void CIntMatrixImpl::Nor(IDatatype* other) { Logic(other, NorOf); }
void CIntMatrixImpl::Xnor(IDatatype* other) { Logic(other, XnorOf); }
void CIntMatrixImpl::Not()
{
    for (int& e : Elements())
        e = e == 0 ? 1 : 0;
}
void CIntMatrixImpl::AndBool(bool value) { LogicWith(value, AndOf); }
void CIntMatrixImpl::OrBool(bool value) { LogicWith(value, OrOf); }
void CIntMatrixImpl::XorBool(bool value) { LogicWith(value, XorOf); }
void CIntMatrixImpl::NandBool(bool value) { LogicWith(value, NandOf); }
void CIntMatrixImpl::NorBool(bool value) { LogicWith(value, NorOf); }
void CIntMatrixImpl::XnorBool(bool value) { LogicWith(value, XnorOf); }

}  // namespace Qev
