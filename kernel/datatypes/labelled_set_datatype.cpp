#include "kernel/datatypes/labelled_set_datatype.h"

#include <cstring>
#include <exception>
#include <limits>

#include "common/text/escaped_list.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

// Runs f; exceptions of either family give false.
template <class F>
bool ReadingSucceeds(F&& f)
{
    try {
        return f();
    } catch (const IException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// ---- Shared operations ------------------------------------------------------------------

template <class I>
bool CLabelledSetImplBase<I>::CopyVisitor::Visit(const char* label, IDatatype* item)
{
    IDatatype* clone = item ? CloneDatatype(m_services, item) : nullptr;
    m_target.emplace_back(std::piecewise_construct, std::forward_as_tuple(label ? label : ""),
                          std::forward_as_tuple(clone));
    return true;
}

template <class I>
typename CLabelledSetImplBase<I>::iterator_type* CLabelledSetImplBase<I>::AddItem(const char* label, IDatatype* item)
{
    // The clone is dropped when the label is already taken.
    detail::counted_item<IDatatype> clone(item ? CloneDatatype(this->GetKernelServices(), item) : nullptr);
    return this->Insert(label, clone.get());
}

template <class I>
datatypes::LabelledElements CLabelledSetImplBase<I>::Elements() const
{
    struct Collect final : ILabelledCollectionConstVisitor<IDatatype> {
        datatypes::LabelledElements elements;
        bool Visit(const char* label, IDatatype* item) override
        {
            elements.emplace_back(std::piecewise_construct, std::forward_as_tuple(label),
                                  std::forward_as_tuple(item));
            return true;
        }
    } collect;
    this->Accept(&collect);
    return std::move(collect.elements);
}

template <class I>
void CLabelledSetImplBase<I>::Replace(datatypes::LabelledElements& elements)
{
    this->Clear();
    for (auto& [label, element] : elements)
        this->SetItem(element.get(), label.c_str());
}

template <class I>
void CLabelledSetImplBase<I>::SwapElements(CLabelledSetImplBase& other)
{
    if (&other == this)
        return;
    datatypes::LabelledElements mine = Elements();
    datatypes::LabelledElements theirs = other.Elements();
    Replace(theirs);
    other.Replace(mine);
}

template <class I>
void CLabelledSetImplBase<I>::CopyFrom(ISerialize* other)
{
    auto& that = *CheckCastResult(dynamic_cast<CLabelledSetImplBase*>(other));
    if (&that == this)
        return;
    datatypes::LabelledElements clones;
    CopyVisitor visitor(this->GetKernelServices(), clones);
    that.Accept(&visitor);
    Replace(clones);
}

namespace {

// The element's class ids ("" without a class).
std::pair<std::string, std::string> ClassIDsOf(const IDatatype* element)
{
    const IObjectClass* objectClass = element ? element->GetClass() : nullptr;
    if (!objectClass)
        return {};
    return {GetObjectClassCatalogID(objectClass), objectClass->GetID() ? objectClass->GetID() : ""};
}

// A NUL-ended text of the block; false when the block ends first.
bool ReadCString(datatypes::PayloadReader& reader, std::string& text)
{
    const auto* start = reinterpret_cast<const char*>(reader.Position());
    const void* end = reader.Left() ? std::memchr(start, '\0', reader.Left()) : nullptr;
    if (!end)
        return false;
    text.assign(start, static_cast<const char*>(end));
    reader.Take(text.size() + 1);
    return true;
}

// The next embedded block (its length and bytes) read into the element.
bool ReadElementBlock(datatypes::PayloadReader& reader, IDatatype& element)
{
    std::uint32_t size = 0;
    const std::uint8_t* bytes = nullptr;
    if (!reader.Get(size) || !(bytes = reader.Take(size)))
        return false;
    SERIALIZATION_BUFFER* block = AllocSerializationBuffer(size);
    if (!block)
        return false;
    if (size)
        std::memcpy(SerializationBufferData(block), bytes, size);
    bool ok = false;
    try {
        ok = element.Unserialize(block);
    } catch (...) {
        FreeSerializationBuffer(&block);
        throw;
    }
    FreeSerializationBuffer(&block);
    return ok;
}

}  // namespace

template <class I>
IDatatype* CLabelledSetImplBase<I>::MakeElement(const std::string& catalogID, const std::string& classID)
{
    return this->GetKernelServices()->CreateDatatype(catalogID.c_str(), classID.c_str());
}

template <class I>
char* CLabelledSetImplBase<I>::SerializeAsText()
{
    try {
        std::vector<std::string> parts;
        for (auto& [label, element] : Elements()) {
            parts.push_back(label);
            if (CarriesElementClass()) {
                auto [catalogID, classID] = ClassIDsOf(element.get());
                parts.push_back(catalogID);
                parts.push_back(classID);
            }
            char* text = element.get() ? element.get()->SerializeAsText() : nullptr;
            parts.emplace_back(text ? text : "");
            if (text)
                element.get()->FreeSerializeText(text);
        }
        return datatypes::DuplicateText(tqc::JoinEscaped(parts, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A label given twice keeps the later element.
template <class I>
bool CLabelledSetImplBase<I>::UnserializeFromText(const char* text)
{
    return ReadingSucceeds([&] {
        const std::vector<std::string> parts = tqc::SplitEscaped(text ? text : "", kSeparator, kEscape);
        const std::size_t stride = CarriesElementClass() ? 4 : 2;
        if (parts.size() % stride != 0)
            return false;
        datatypes::LabelledElements elements;
        for (std::size_t i = 0; i < parts.size(); i += stride) {
            detail::counted_item<IDatatype> element(stride == 4 ? MakeElement(parts[i + 1], parts[i + 2])
                                                                : MakeElement({}, {}));
            if (!element.get() || !element.get()->UnserializeFromText(parts[i + stride - 1].c_str()))
                return false;
            elements.emplace_back(std::piecewise_construct, std::forward_as_tuple(parts[i]),
                                  std::forward_as_tuple(element.get()));
        }
        Replace(elements);
        return true;
    });
}

template <class I>
SERIALIZATION_BUFFER* CLabelledSetImplBase<I>::Serialize()
{
    struct Record {
        std::vector<std::string> texts;  // label, then the class ids when carried
        IDatatype* element;
        SERIALIZATION_BUFFER* block;
    };
    std::vector<Record> records;
    const datatypes::LabelledElements elements = Elements();
    std::uint64_t total = 0;
    for (const auto& [label, element] : elements) {
        Record record{{label}, element.get(), element.get() ? element.get()->Serialize() : nullptr};
        if (CarriesElementClass()) {
            auto [catalogID, classID] = ClassIDsOf(element.get());
            record.texts.push_back(catalogID);
            record.texts.push_back(classID);
        }
        for (const std::string& text : record.texts)
            total += text.size() + 1;
        total += 4 + datatypes::PayloadSize(record.block);
        records.push_back(std::move(record));
    }
    SERIALIZATION_BUFFER* buffer = total <= std::numeric_limits<std::uint32_t>::max()
                                       ? AllocSerializationBuffer(static_cast<std::uint32_t>(total))
                                       : nullptr;
    datatypes::PayloadWriter writer(buffer);
    for (const Record& record : records) {
        for (const std::string& text : record.texts)
            writer.PutBytes(text.c_str(), text.size() + 1);
        const std::uint32_t size = datatypes::PayloadSize(record.block);
        writer.Put(size);
        if (record.block) {
            writer.PutBytes(SerializationBufferData(record.block), size);
            record.element->FreeSerializeBuffer(record.block);
        }
    }
    return buffer;
}

// Texts must end within the block and every length must fit what is left.
template <class I>
bool CLabelledSetImplBase<I>::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    return ReadingSucceeds([&] {
        datatypes::PayloadReader reader(buffer);
        datatypes::LabelledElements elements;
        while (reader.Left() > 0) {
            std::string label, catalogID, classID;
            if (!ReadCString(reader, label))
                return false;
            if (CarriesElementClass() && !(ReadCString(reader, catalogID) && ReadCString(reader, classID)))
                return false;
            detail::counted_item<IDatatype> element(MakeElement(catalogID, classID));
            if (!element.get() || !ReadElementBlock(reader, *element.get()))
                return false;
            elements.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(label)),
                                  std::forward_as_tuple(element.get()));
        }
        Replace(elements);
        return true;
    });
}

template class CLabelledSetImplBase<ILabelledSet>;

// ---- The kernel's labelled set ------------------------------------------------------------

CLabelledSetImpl::CLabelledSetImpl(const OBJECT_CREATIONCTX* context) : CLabelledSetImplBase(context)
{
    OBJECT_CREATIONCTX infoContext;
    MakeCreationContext(&infoContext, GetKernelServices(), GetClass());
    m_initInfo = new CLabelledSetInitInfoImpl(&infoContext);
    m_initInfo->AddRef();
}

CLabelledSetImpl::~CLabelledSetImpl() { m_initInfo->Release(); }

void CLabelledSetImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (initInfo)
        m_initInfo->CopyFrom(initInfo);
}

void CLabelledSetImpl::Swap(IDatatype* other)
{
    CLabelledSetImpl& that = *CheckCastResult(dynamic_cast<CLabelledSetImpl*>(other));
    if (&that == this)
        return;
    SwapElements(that);
    std::swap(m_initInfo, that.m_initInfo);
}

IDatatype* CLabelledSetImpl::MakeElement(const std::string&, const std::string&)
{
    return CreateInitialisedDatatype(GetKernelServices(), m_initInfo->GetCatalogID(), m_initInfo->GetClassID(),
                                     m_initInfo->GetInitInfo());
}

}  // namespace Qev
