#pragma once
// The parameters of a potential kind of the potentials blocks: declared in
// the block's signature with their defaults when the kind comes, bound again
// from a loaded signature, removed when the kind goes, and written and read
// as the kind's short text in the block's private data. The text is in the C
// locale: each field after a blank, doubles at single precision with six
// decimals, bools and ints as integers; "NotAvailable", or a text without all
// the fields, gives the defaults.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qev/IDatatype.h"

namespace Qev {

class CPotentialsBaseBlock;

// The text of a kind whose values were never saved.
inline constexpr const char* kKindTextNotAvailable = "NotAvailable";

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

}  // namespace Qev
