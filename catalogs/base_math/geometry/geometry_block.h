#pragma once
// What the geometry blocks of the numeric catalog share: the catalog of the
// geometric datatypes, the "Domain" parameter that chooses integer or double
// coordinates, the reset of a stored signature whose inputs carry foreign
// datatypes, and counted holds on the datatypes a block reads.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "kernel/patch/counted.h"
#include "sdk/catalog_block.h"

namespace Qev::math {

inline constexpr const char* kBase = "base";

// Values of "Domain".
enum Domain : std::int32_t { kIntegerDomain = 0, kDoubleDomain = 1 };

// A datatype seen through one of its interfaces, held by a reference of its
// own: a pin retyped while the patch runs cannot free what Execute reads.
template <class T>
class held {
public:
    void bind(T* typed)
    {
        m_object.reset(typed);
        m_typed = typed;
    }
    void reset()
    {
        m_object.reset();
        m_typed = nullptr;
    }
    T* get() const { return m_typed; }
    T* operator->() const { return m_typed; }
    T& operator*() const { return *m_typed; }
    explicit operator bool() const { return m_typed != nullptr; }

private:
    counted<IDatatype> m_object;
    T* m_typed = nullptr;
};

// Differences of coordinates in the domain's arithmetic, as doubles: ints
// subtract in 32 bits (wrapping as the machine does), doubles in double.
inline double Difference(std::int32_t a, std::int32_t b)
{
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)));
}
inline double Difference(double a, double b) { return a - b; }

class CGeometryBlock : public CCatalogBlock {
public:
    using CCatalogBlock::CCatalogBlock;

protected:
    // The class id of the datatype of the input as stored ("" when it has none).
    std::string StoredClassOf(const char* input) const
    {
        const IObjectClass* objectClass = GetInputSignature(input)->GetDatatypeClass();
        const char* id = objectClass ? objectClass->GetID() : nullptr;
        return id ? id : "";
    }
    // A stored input of another class than those accepted sends the block back
    // to its default pins and parameters, each stored value it does not keep
    // told. True when the input was accepted.
    bool AcceptStoredInput(const char* input, std::initializer_list<const char*> accepted)
    {
        const std::string stored = StoredClassOf(input);
        for (const char* id : accepted)
            if (stored == id)
                return true;
        DeclareAfreshWithDefaults("the stored input \"" + std::string(input) + "\" is of class \"" + stored +
                                      "\", which the block does not take: it is declared afresh",
                                  [this] { InitSignature(); });
        return false;
    }
    // "Domain": Integer or Double coordinates, run-time changeable.
    IInt* RegisterDomainParameter()
    {
        pin_info domain("Domain");
        domain.name("Domain").description("The Domain of the Coordinates.").run_time(true).combo({"Integer", "Double"},
                                                                                                true, true);
        return RegisterIntParameter(domain, kDoubleDomain);
    }
    // The input of a base datatype, activating the block.
    void RegisterBaseInput(const pin_info& info, const char* classID)
    {
        pin_info typed = info;
        RegisterInput(typed.type_catalog_id(kBase).type_class_id(classID));
        SetActivatingInput(info.get_id(), true);
    }
};

}  // namespace Qev::math
