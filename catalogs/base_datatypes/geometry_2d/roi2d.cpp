#include "catalogs/base_datatypes/geometry_2d/roi2d.h"

#include <string>
#include <string_view>
#include <type_traits>

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';

std::string FormatValue(std::int32_t value) { return datatypes::FormatInt(value); }
std::string FormatValue(double value) { return datatypes::FormatDouble(value); }
bool ParseValue(std::string_view text, std::int32_t& value) { return datatypes::ParseInt32(text, value); }
bool ParseValue(std::string_view text, double& value) { return datatypes::ParseDouble(text, value); }

}  // namespace

template <class I, class T>
void CRoi2DImpl_T<I, T>::Init(IDatatypeInitInfo* initInfo)
{
    datatypes::RefuseInitInfo(initInfo, base::MSG_GEOMETRIC_NO_INIT_INFO);
}

template <class I, class T>
void CRoi2DImpl_T<I, T>::Swap(IDatatype* other)
{
    datatypes::SwapValues(*this, other, &CRoi2DImpl_T::m_value);
}

template <class I, class T>
SERIALIZATION_BUFFER* CRoi2DImpl_T<I, T>::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(sizeof(std::int32_t) + sizeof m_value.rect);
    if (buffer) {
        datatypes::PayloadWriter writer(buffer);
        writer.Put(std::int32_t{m_value.wholeImage ? 1 : 0});
        writer.Put(m_value.rect);
    }
    return buffer;
}

template <class I, class T>
bool CRoi2DImpl_T<I, T>::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != sizeof(std::int32_t) + sizeof m_value.rect)
        return false;
    datatypes::PayloadReader reader(buffer);
    std::int32_t flag = 0;
    Value value;
    reader.Get(flag);
    reader.Get(value.rect);
    value.wholeImage = flag != 0;
    m_value = value;
    return true;
}

template <class I, class T>
char* CRoi2DImpl_T<I, T>::SerializeAsText()
{
    std::string text = m_value.wholeImage ? "1" : "0";
    for (const T value : m_value.rect)
        text += kSeparator + FormatValue(value);
    return datatypes::DuplicateText(text);
}

template <class I, class T>
bool CRoi2DImpl_T<I, T>::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    std::string_view rest(text);
    std::string_view fields[5];
    for (int i = 0; i < 5; ++i) {
        const std::size_t end = rest.find(kSeparator);
        if ((end == std::string_view::npos) != (i == 4))
            return false;
        fields[i] = datatypes::TrimSpaces(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    Value value;
    if (fields[0] != "0" && fields[0] != "1")
        return false;
    value.wholeImage = fields[0] == "1";
    for (int i = 0; i < 4; ++i)
        if (!ParseValue(fields[i + 1], value.rect[i]))
            return false;
    m_value = value;
    return true;
}

template class CRoi2DImpl_T<IRoi2DInt, std::int32_t>;
template class CRoi2DImpl_T<IRoi2DDouble, double>;

}  // namespace Qev
