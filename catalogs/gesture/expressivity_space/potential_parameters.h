#pragma once
// The parameters of a potential kind of the potentials blocks: declared in
// the block's signature with their defaults when the kind comes, bound again
// from a loaded signature, removed when the kind goes, and written and read
// as the kind's short text in the block's private data. The text is in the C
// locale: each field after a blank, doubles at single precision with six
// decimals, bools and ints as integers; "NotAvailable", or a text without all
// the fields, gives the defaults; a field that is no finite number leaves
// the parameter as it is, with a warning, and a finite one outside the
// parameter's domain is kept for the kind's lab to take.
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/exception_impl.h"
#include "qev/IDatatype.h"
#include "sdk/lab_calls.h"

namespace Qev {

class CPotentialsBaseBlock;

// The text of a kind whose values were never saved.
inline constexpr const char* kKindTextNotAvailable = "NotAvailable";

// The description of the occupation-rate kinds' "InPercentage".
inline constexpr const char* kInPercentageDescription =
    "If set to true, occupation rates are expressed in percentage, i.e., as numbers in the range [0, 100]; "
    "otherwise they are normalized, i.e., they are expressed as numbers in the range [0, 1]. The default value is "
    "false. ";

// One parameter of a kind.
struct PotentialParameter {
    enum class Type { Double, Bool, Int };
    const char* id;
    const char* name;
    const char* description;
    Type type;
    double defaultValue;
    // The domain of a double or int: bounds that exist, and whether they are
    // inclusive.
    bool hasLower = false;
    double lower = 0.0;
    bool lowerInclusive = true;
    bool hasUpper = false;
    double upper = 0.0;
    bool upperInclusive = true;
    // The bool parameter that enables this one (declared disabled), or null.
    const char* enabledBy = nullptr;
};

class CPotentialParameters {
public:
    CPotentialParameters(CPotentialsBaseBlock& owner, std::span<const PotentialParameter> parameters);

    // Declares them in order with their defaults.
    void Declare();
    // Binds them from the block's loaded signature.
    void Bind();
    void Release();
    void Remove();
    // The current value of one of them (bools as 0 or 1); the logic exception
    // for an id the kind has not.
    double Value(const char* id) const;
    bool Flag(const char* id) const { return Value(id) != 0.0; }
    // A changed bool enables or disables the parameters it governs.
    void OnChangedParameter(const std::string& id);
    std::string Text() const;
    void SetFromText(const std::string& text);

private:
    CPotentialsBaseBlock* m_owner;
    std::span<const PotentialParameter> m_parameters;
    std::vector<IDatatype*> m_bound;
};

// What every potential kind has: its key in the kind table and its
// parameters, with their text.
class CPotentialKind {
public:
    CPotentialKind(CPotentialsBaseBlock& owner, std::int32_t key, std::span<const PotentialParameter> parameters)
        : m_key(key), m_values(owner, parameters)
    {
    }
    CPotentialKind(const CPotentialKind&) = delete;
    CPotentialKind& operator=(const CPotentialKind&) = delete;
    virtual ~CPotentialKind() = default;

    std::int32_t Key() const { return m_key; }

    // Declares the kind's parameters with their defaults, in order.
    void InitSignature() { m_values.Declare(); }
    // Binds them from the block's loaded signature.
    void CheckSignature() { m_values.Bind(); }
    void DoneSignature() { m_values.Release(); }
    void RemoveParameters() { m_values.Remove(); }
    std::string GetParametersAsText() const { return m_values.Text(); }
    bool SetParametersFromText(const std::string& text)
    {
        m_values.SetFromText(text);
        return true;
    }
    // The current value of one of the kind's parameters (bools as 0 or 1).
    double Value(const char* id) const { return m_values.Value(id); }
    bool Flag(const char* id) const { return m_values.Flag(id); }

protected:
    std::int32_t m_key;
    CPotentialParameters m_values;
};

// A parameter of a kind passed on to its lab object by a setter.
template <class Lab>
struct LabSetter {
    const char* id;
    void (*apply)(Lab& lab, double value);
};

// The changed parameter's value given to the lab object by its setter (a lab
// refusal thrown as the logic exception of its text); false when no setter
// has the id.
template <class Lab>
bool ApplyLabSetter(std::span<const LabSetter<Lab>> setters, const std::string& id, Lab& lab,
                    const CPotentialKind& kind)
{
    for (const LabSetter<Lab>& setter : setters)
        if (id == setter.id) {
            CallLab([&] { setter.apply(lab, kind.Value(setter.id)); });
            return true;
        }
    return false;
}

// A new kind for a kind table; a failed allocation throws the memory
// exception.
template <class Kind, class Base, class... Args>
std::unique_ptr<Base> NewKind(Args&&... args)
{
    try {
        return std::make_unique<Kind>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    }
}

}  // namespace Qev
