#pragma once
// What the patch writer and the patch reader share: the casts to the block,
// signature and layout operations, kernel properties, class ids, the object
// text forms and the number texts of the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "common/files/xml_tree.h"
#include "common/text/log_text.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IKernelServices.h"
#include "qev/IPatch.h"
#include "qev/ISerialize.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev::qevx {

inline constexpr const char* kKernelCatalog = "kernel";
inline constexpr const char* kKernelSet = "kernel";
inline constexpr const char* kPlaceholderClass = "block_placeholder";
inline constexpr const char* kOriginalCatalogProperty = "original-catalog-id";
inline constexpr const char* kOriginalClassProperty = "original-class-id";

// A cast that must succeed: the cast exception otherwise.
template <class T, class S>
T* MustCast(S* object)
{
    T* result = dynamic_cast<T*>(object);
    if (!result)
        throw CCastExceptionImpl();
    return result;
}

// A dynamic cast that remembers where it lands in each dynamic type it has
// cast: the runtime's cast of a kernel object, whose type lies in another
// module, compares type names at every base class it passes, and a patch is
// mostly objects of a few classes. What is remembered holds while the types
// of the objects cast stay loaded: an object keeps one for the lifetime of a
// read or a write.
template <class To, class From>
class RememberingCast {
public:
    // Null for a null object or one that is not a To.
    To* operator()(From* object)
    {
        if (!object)
            return nullptr;
        char* top = static_cast<char*>(dynamic_cast<void*>(object));
        const std::type_info* type = &typeid(*object);
        const std::ptrdiff_t offset = reinterpret_cast<char*>(object) - top;
        for (const Entry& entry : m_entries)
            if (entry.type == type && entry.from == offset)
                return entry.to == kFails ? nullptr : reinterpret_cast<To*>(top + entry.to);
        To* result = dynamic_cast<To*>(object);
        if (m_entries.size() < kTypes)
            m_entries.push_back({type, offset, result ? reinterpret_cast<char*>(result) - top : kFails});
        return result;
    }

private:
    static constexpr std::size_t kTypes = 16;  // beyond that many classes, the runtime's cast
    static constexpr std::ptrdiff_t kFails = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t from;  // the object given, from the start of the whole object
        std::ptrdiff_t to;    // the result, likewise; kFails when it is not a To
    };
    std::vector<Entry> m_entries;
};

// The object of a cast that must succeed: the cast exception otherwise.
template <class T>
T& Required(T* object)
{
    if (!object)
        throw CCastExceptionImpl();
    return *object;
}

IBlockOperations& BlockOperations(IBlock* block);
IBlockSignatureOperations& SignatureOf(IBlock* block);
// The block's layout operations, or null when it has none.
IBlockLayoutOperations* LayoutOf(IBlock* block);
IPropertyContainer& PropertiesOf(IObject* object);

// An update bracket of a patch; a failing close is ignored.
class UpdateScope {
public:
    explicit UpdateScope(IPatch* patch) : m_patch(patch) { m_patch->BeginUpdate(); }
    ~UpdateScope()
    {
        try {
            m_patch->EndUpdate();
        } catch (...) {
        }
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    IPatch* m_patch;
};

// The object that the storage's messages about a patch come from: the kernel
// that owns the patch (the patch itself when it has none).
IObject* MessageSource(IPatch* patch);

// A bool kernel property of the set "kernel"; missing or unreadable is false.
bool KernelFlag(IKernelServices* services, const char* name);

// The class id of an object's class (its catalog id: CatalogIDOf).
std::string ClassIDOf(const IObjectClass* objectClass);
bool IsClass(IKernelServices* services, const IObjectClass* objectClass, const char* catalogID,
             const char* classID);

// How deep subpatches nest in a patch that is read or written: far beyond any
// patch a person builds, and shallow enough that the recursion of the reader,
// the writer and the engines of nested patches stays well inside a thread's stack.
inline constexpr int kMaxSubpatchNesting = 256;
// The error of a subpatch nested deeper.
CLogicExceptionImpl NestingTooDeep(const std::string& label);

// ("kernel", "subpatch") or ("kernel", "for_loop").
bool IsSubpatchClass(std::string_view catalogID, std::string_view classID);

// The object's text form ("" for a null object or a null text).
std::string ObjectText(ISerialize* object);
// Hands the text to the object (null for an empty text); false when the object
// refuses it or throws.
bool ReadObjectText(ISerialize* object, const tqc::XmlText& text);

// The text of a property ("" when missing or unreadable).
std::string PropertyText(IPropertyContainer& container, const char* setName, const char* name);

// Number texts of the document.
std::string BoolText(bool value);
std::string DoubleText(double value);
// Decimal integer of the whole text; the default on any failure.
std::int32_t ParseInt(std::string_view text, std::int32_t fallback);
// Unsigned 64-bit decimal of the whole text.
bool ParseInstanceID(std::string_view text, INST_ID& id);

// "%1%=%2%" pairs joined by "; ", in key order, each as a message quotes it.
template <class Map>
std::string DescribeAttributes(const Map& attributes)
{
    std::string text;
    for (const auto& [name, value] : attributes) {
        if (!text.empty())
            text += "; ";
        text += tqc::QuotedValue(name);
        text += '=';
        text += tqc::QuotedValue(value);
    }
    return text;
}

}  // namespace Qev::qevx
