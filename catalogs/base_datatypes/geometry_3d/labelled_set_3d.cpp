#include "catalogs/base_datatypes/geometry_3d/labelled_set_3d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "kernel/objects/counted_item.h"

namespace Qev {

namespace {

// The kinds of item a text can hold: the start of the class-id line, the
// number of lines of the item's text, and the classes the two flavours make.
struct ItemKind {
    std::string_view prefix;
    int lines;
    const char* classes[2];  // int set, double set
};
constexpr ItemKind kItemKinds[] = {
    {"base_geometric_point_3d", 2, {"base_geometric_point_3d_int", "base_geometric_point_3d_double"}},
    {"base_geometric_line_3d", 3, {"base_geometric_line_3d_int", "base_geometric_line_3d_double"}},
    {"base_geometric_size_3d", 2, {"base_geometric_size_3d_int", "base_geometric_size_3d_double"}},
    {"base_geometric_ellipse_3", 3, {"base_geometric_ellipse_3d_int", "base_geometric_ellipse_3d_double"}},
    {"base_geometric_rectangle_3", 3, {"base_geometric_rectangle_3d_int", "base_geometric_rectangle_3d_double"}},
    {"base_geometric_triangle_3d", 4, {"base_geometric_triangle_3d_int", "base_geometric_triangle_3d_double"}},
};

constexpr char kQuote = '*';

const ItemKind* KindOf(const std::string& classLine)
{
    for (const ItemKind& kind : kItemKinds)
        if (std::string_view(classLine).starts_with(kind.prefix))
            return &kind;
    return nullptr;
}

// The lines of a text: split at line feeds outside quotes, quotes dropped,
// spaces removed; a text that ends with a line feed gives a last, empty line.
std::vector<std::string> SplitLines(const char* text)
{
    std::vector<std::string> lines;
    if (!*text)
        return lines;
    std::string line;
    bool quoted = false;
    for (const char* c = text; *c; ++c) {
        if (*c == kQuote)
            quoted = !quoted;
        else if (*c == '\n' && !quoted)
            lines.push_back(std::exchange(line, {}));
        else if (*c != ' ')
            line += *c;
    }
    lines.push_back(std::move(line));
    return lines;
}

// A label as the reader gets it back: quoted when it holds a line feed, its
// quote characters dropped.
std::string WrittenLabel(const char* label)
{
    std::string written;
    for (const char* c = label; *c; ++c)
        if (*c != kQuote)
            written += *c;
    if (written.find('\n') != std::string::npos)
        return kQuote + written + kQuote;
    return written;
}

}  // namespace

template <class V>
void CBaseGeometricLabelledSet3D_T<V>::ApplyToItems(const std::vector<IDatatype*>& items,
                                                    const std::function<void(IDatatype*)>& f)
{
    std::vector<SERIALIZATION_BUFFER*> saved;
    const auto release = [&] {
        for (std::size_t i = 0; i < saved.size(); ++i)
            items[i]->FreeSerializeBuffer(saved[i]);
    };
    try {
        for (IDatatype* item : items) {
            saved.push_back(item->Serialize());
            f(item);
        }
    } catch (...) {
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (saved[i])
                items[i]->Unserialize(saved[i]);
        release();
        throw;
    }
    release();
}

template <class V>
void CBaseGeometricLabelledSet3D_T<V>::CopyFrom(ISerialize* other)
{
    Base::CopyFrom(&datatypes::CastToSameClass<CBaseGeometricLabelledSet3D_T>(other));
}

template <class V>
void CBaseGeometricLabelledSet3D_T<V>::Swap(IDatatype* other)
{
    SwapElements(datatypes::CastToSameClass<CBaseGeometricLabelledSet3D_T>(other));
}

template <class V>
IDatatype* CBaseGeometricLabelledSet3D_T<V>::ConvertTo2D(std::int32_t plane)
{
    const datatypes::LabelledElements elements = Elements();
    ItemsAs<I3DConversion2D>(elements);
    // The kernel's redirect takes this id to the 2D geometric set of ints.
    IDatatype* made = CreateInitialisedDatatype(GetKernelServices(), "base", "geometric_labeled_set_2d_int", nullptr);
    if (!made)
        throw CLogicExceptionImpl("The datatype base/geometric_labelled_set_2d_int could not be made");
    try {
        ILabelledSet& set = *CheckCastResult(dynamic_cast<ILabelledSet*>(made));
        set.Clear();
        for (const auto& [label, element] : elements) {
            detail::counted_item<IDatatype> converted(
                dynamic_cast<I3DConversion2D*>(element.get())->ConvertTo2D(plane));
            detail::counted_item<iterator_type> at(set.AddItem(label.c_str(), converted.get()));
        }
    } catch (...) {
        made->Destroy();
        throw;
    }
    return made;
}

template <class V>
void CBaseGeometricLabelledSet3D_T<V>::ConvertToString(bool, char* buffer)
{
    const datatypes::LabelledElements elements = Elements();
    ItemsAs<IStringConversion>(elements);
    std::string text;
    char item[kStringConversionBufferSize];
    for (const auto& [label, element] : elements) {
        item[0] = '\0';
        dynamic_cast<IStringConversion*>(element.get())->ConvertToString(true, item);
        text += ' ' + label + ' ' + item;
    }
    std::snprintf(buffer, kStringConversionBufferSize, "%s", text.c_str());
}

template <class V>
const std::vector<typename CBaseGeometricLabelledSet3D_T<V>::PointItem>&
CBaseGeometricLabelledSet3D_T<V>::PointItems() const
{
    const std::uint64_t version = GetItemsVersion();
    if (m_pointItemsVersion == version)
        return m_pointItems;
    IDatatype* const* items = nullptr;
    const std::int32_t count = GetItemArrays(&items, nullptr);
    m_pointItems.clear();
    for (std::int32_t k = 0; k < count; ++k) {
        IDatatype* item = items[k];
        PointItem point{nullptr, dynamic_cast<IGeometricPoint3DDouble*>(item), dynamic_cast<I3DRotate*>(item)};
        if (auto* own = dynamic_cast<CBaseGeometricPoint3DDoubleImpl*>(item))
            point.values = &own->Values();
        m_pointItems.push_back(point);
    }
    m_pointItemsVersion = version;
    return m_pointItems;
}

template <class V>
std::int32_t CBaseGeometricLabelledSet3D_T<V>::GetPoints(double* xyz, double* angles, std::int32_t count) const
{
    const std::vector<PointItem>& items = PointItems();
    const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max<std::int32_t>(count, 0)));
    for (std::size_t k = 0; k < n; ++k) {
        const PointItem& item = items[k];
        if (item.values) {
            // Read into locals first: the stores cannot then alias the loads.
            const double* from = item.values->values;
            const double x = from[0], y = from[1], z = from[2];
            xyz[3 * k] = x;
            xyz[3 * k + 1] = y;
            xyz[3 * k + 2] = z;
            if (angles) {
                const double* turned = item.values->angles;
                const double ax = turned[0], ay = turned[1], az = turned[2];
                angles[3 * k] = ax;
                angles[3 * k + 1] = ay;
                angles[3 * k + 2] = az;
            }
        } else if (item.point) {
            item.point->GetPoint(&xyz[3 * k]);
            if (angles && item.rotate)
                item.rotate->GetAngles(&angles[3 * k]);
        }
    }
    return static_cast<std::int32_t>(items.size());
}

template <class V>
std::int32_t CBaseGeometricLabelledSet3D_T<V>::SetPoints(const double* xyz, const double* angles, std::int32_t count)
{
    const std::vector<PointItem>& items = PointItems();
    const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max<std::int32_t>(count, 0)));
    for (std::size_t k = 0; k < n; ++k) {
        const PointItem& item = items[k];
        if (item.values) {
            const double x = xyz[3 * k], y = xyz[3 * k + 1], z = xyz[3 * k + 2];
            double* to = item.values->values;
            to[0] = x;
            to[1] = y;
            to[2] = z;
            if (angles) {
                const double ax = angles[3 * k], ay = angles[3 * k + 1], az = angles[3 * k + 2];
                double* turned = item.values->angles;
                turned[0] = ax;
                turned[1] = ay;
                turned[2] = az;
            }
        } else if (item.point) {
            item.point->SetPoint(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
            if (angles && item.rotate) {
                item.rotate->SetAngleX(angles[3 * k]);
                item.rotate->SetAngleY(angles[3 * k + 1]);
                item.rotate->SetAngleZ(angles[3 * k + 2]);
            }
        }
    }
    return static_cast<std::int32_t>(items.size());
}

template <class V>
char* CBaseGeometricLabelledSet3D_T<V>::SerializeAsText()
{
    // Empty elements (a null item set under a label) are not written.
    datatypes::LabelledElements elements = Elements();
    elements.remove_if([](const auto& element) { return !element.second.get(); });
    char count[16];
    std::snprintf(count, sizeof count, "%02d\n", static_cast<int>(elements.size()));
    std::string text = count;
    for (const auto& [label, element] : elements) {
        IDatatype* item = element.get();
        text += item->GetClass() ? item->GetClass()->GetID() : "";
        text += '\n';
        text += WrittenLabel(label.c_str());
        text += '\n';
        char* itemText = item->SerializeAsText();
        if (itemText)
            text += itemText;
        item->FreeSerializeText(itemText);
        text += ' ';
    }
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

template <class V>
bool CBaseGeometricLabelledSet3D_T<V>::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    const std::vector<std::string> lines = SplitLines(text);
    const std::size_t n = lines.size();
    datatypes::LabelledElements read;
    std::set<std::string> labels;
    // The first line, the count, is not read; the last one (the space after
    // the last item, or an empty line) is no item.
    for (std::size_t p = 1; n >= 3 && p < n - 1;) {
        const ItemKind* kind = KindOf(lines[p]);
        if (!kind || p + 1 + kind->lines >= n)
            return false;
        const std::string& label = lines[p + 1];
        if (label.size() > kMaxLabelledSet3DLabel)
            return false;
        std::string itemText;
        for (int line = 0; line < kind->lines; ++line)
            itemText += lines[p + 2 + line];
        detail::counted_item<IDatatype> item(CreateInitialisedDatatype(
            GetKernelServices(), "base", kind->classes[std::is_same_v<V, double> ? 1 : 0], nullptr));
        if (!item.get() || !item.get()->UnserializeFromText(itemText.c_str()))
            return false;
        // A label already read keeps its first item.
        if (labels.insert(label).second)
            read.emplace_back(std::piecewise_construct, std::forward_as_tuple(label),
                              std::forward_as_tuple(item.get()));
        p += 2 + kind->lines;
    }
    Replace(read);
    return true;
}

template <class V>
SERIALIZATION_BUFFER* CBaseGeometricLabelledSet3D_T<V>::Serialize()
{
    char* text = SerializeAsText();
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text);
    SERIALIZATION_BUFFER* buffer = size ? AllocSerializationBuffer(static_cast<std::uint32_t>(size)) : nullptr;
    if (buffer)
        std::memcpy(SerializationBufferData(buffer), text, size);
    FreeSerializeText(text);
    return buffer;
}

template <class V>
bool CBaseGeometricLabelledSet3D_T<V>::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size == 0)
        return true;
    const std::string text(reinterpret_cast<const char*>(SerializationBufferData(buffer)), buffer->size);
    return UnserializeFromText(text.c_str());
}

template class CBaseGeometricLabelledSet3D_T<std::int32_t>;
template class CBaseGeometricLabelledSet3D_T<double>;

}  // namespace Qev
