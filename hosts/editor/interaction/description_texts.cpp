#include "hosts/editor/interaction/description_texts.h"

#include <cstdarg>
#include <map>
#include <set>
#include <string_view>

#include "common/base/exceptions.h"
#include "common/text/tq_string.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/static_tables.h"
#include "qev/IBlockOperations.h"
#include "qev/ICatalog.h"
#include "qev/IClassKinds.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IKernelServices.h"
#include "qev/IObjectClass.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"
#include "qev/IPins.h"

namespace qev::editor {

namespace {

const char* Text(const char* text) { return text ? text : ""; }

// The editor's text `id` with printf arguments.
std::string Formatted(unsigned id, ...)
{
    const char* format = FindEditorString(id);
    if (!format) throw CTQLogicException("String resource not found");
    va_list args;
    va_start(args, id);
    CTQString text;
    text.FormatV(format, args);
    va_end(args);
    return text.GetString();
}

const char* ClassName(Qev::IObjectClass* objectClass) { return objectClass ? Text(objectClass->GetName()) : ""; }
const char* CatalogName(const Qev::IObjectClass* objectClass)
{
    const Qev::ICatalog* catalog = objectClass ? objectClass->GetCatalog() : nullptr;
    return catalog ? Text(catalog->GetName()) : "";
}

template <class Range>
std::string TextOf(const Range& range, const char* format)
{
    CTQString lower;
    CTQString upper;
    if (range.GetLowerKind() != CTQRealInterval::kNoBound) lower.Format(format, range.GetLowerValue());
    if (range.GetUpperKind() != CTQRealInterval::kNoBound) upper.Format(format, range.GetUpperValue());
    std::string text;
    switch (range.GetLowerKind()) {
    case CTQRealInterval::kNoBound: text = "( -Inf"; break;
    case CTQRealInterval::kOpen: text = std::string("( ") + lower.GetString(); break;
    default: text = std::string("[ ") + lower.GetString(); break;
    }
    text += ", ";
    switch (range.GetUpperKind()) {
    case CTQRealInterval::kNoBound: text += "+Inf )"; break;
    case CTQRealInterval::kOpen: text += std::string(upper.GetString()) + " )"; break;
    default: text += std::string(upper.GetString()) + " ]"; break;
    }
    return text;
}

// "Both": the short and the detailed text; "Detailed": the detailed text only.
struct Writer {
    BlockDescriptionTexts& texts;
    void Both(const std::string& text)
    {
        texts.shortText += text;
        texts.detailed += text;
    }
    void Detailed(const std::string& text) { texts.detailed += text; }
};

}  // namespace

IntRange::IntRange(int lowerKind, int lowerValue, int upperKind, int upperValue)
    : m_lowerKind(lowerKind), m_lowerValue(lowerValue), m_upperKind(upperKind), m_upperValue(upperValue)
{
    if (lowerKind == CTQRealInterval::kNoBound || upperKind == CTQRealInterval::kNoBound) return;
    if (lowerValue > upperValue ||
        (lowerValue == upperValue && (lowerKind == CTQRealInterval::kOpen || upperKind == CTQRealInterval::kOpen)))
        throw CTQLogicException();
}

int RangeKindOfDomainKind(int domainKind) noexcept
{
    switch (domainKind) {
    case Qev::DOMAIN_BOUND_NONE: return CTQRealInterval::kNoBound;
    case Qev::DOMAIN_BOUND_EXCLUSIVE: return CTQRealInterval::kOpen;
    default: return CTQRealInterval::kClosed;
    }
}

namespace {

template <class T, class Domain>
void BoundsOf(const Domain& domain, T& lower, int& lowerKind, T& upper, int& upperKind)
{
    std::int32_t lk = 0;
    std::int32_t uk = 0;
    domain.GetBounds(&lower, &lk, &upper, &uk);
    lowerKind = RangeKindOfDomainKind(lk);
    upperKind = RangeKindOfDomainKind(uk);
}

}  // namespace

IntRange::IntRange(const Qev::IIntDomain& domain) : IntRange([&] {
    std::int32_t lower = 0, upper = 0;
    int lowerKind = 0, upperKind = 0;
    BoundsOf(domain, lower, lowerKind, upper, upperKind);
    return IntRange(lowerKind, lower, upperKind, upper);
}())
{
}

RealRange RealRangeOf(const Qev::IDoubleDomain& domain)
{
    double lower = 0, upper = 0;
    int lowerKind = 0, upperKind = 0;
    BoundsOf(domain, lower, lowerKind, upper, upperKind);
    return RealRange(lowerKind, lower, upperKind, upper);
}

std::string RangeText(const IntRange& range) { return TextOf(range, "%i"); }
std::string RangeText(const RealRange& range) { return TextOf(range, "%g"); }

std::string DomainText(const Qev::IDatatypeDomain& domain)
{
    if (const auto* integer = dynamic_cast<const Qev::IIntDomain*>(&domain)) return RangeText(IntRange(*integer));
    if (const auto* real = dynamic_cast<const Qev::IDoubleDomain*>(&domain)) return RangeText(RealRangeOf(*real));
    return Formatted(30122);
}

std::string BuildCategoriesText(Qev::IKernelServices& services, const Qev::IObjectClass& blockClass)
{
    auto* signedClass = dynamic_cast<Qev::ISignedObjectClass*>(const_cast<Qev::IObjectClass*>(&blockClass));
    Qev::ICollection<Qev::ICategoryItemReference>* entries = signedClass ? signedClass->GetCategories() : nullptr;
    if (!entries) return {};
    // One line per category class, in a fixed order (catalog name, then name).
    std::set<std::pair<std::string, std::string>> lines;
    for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
        const Qev::ICategoryItemReference* entry = entries->GetAt(i);
        if (!entry) continue;
        Qev::ICategoryClass* category = services.GetCategoryClass(entry->GetCatalogID(), entry->GetClassID());
        if (!category) continue;
        lines.emplace(CatalogName(category), Text(category->GetName()));
    }
    std::string text;
    for (const auto& [catalog, name] : lines) {
        if (!text.empty()) text += "\n";
        text += catalog + ", " + name;
    }
    return text;
}

BlockDescriptionTexts GetDescriptionTexts(const BlockDescriptionSource& source)
{
    static const std::array<std::string, 2> yesNo = LoadYesNoNames();
    auto yes = [](bool flag) { return yesNo[flag ? 1 : 0].c_str(); };

    auto* operations = dynamic_cast<Qev::IBlockOperations*>(source.block);
    if (!source.patch || !operations) throw CTQLogicException("No block in a patch to describe");
    auto* signature = dynamic_cast<Qev::IBlockSignatureOperations*>(operations->GetSignature());
    if (!signature) throw CTQLogicException("The block has no signature");
    Qev::IObjectClass* blockClass = source.block->GetClass();
    const char* label = Text(source.patch->GetBlockLabel(source.block));

    BlockDescriptionTexts texts;
    Writer out{texts};
    texts.title = Formatted(30076, label);

    out.Both(Formatted(30077));
    out.Detailed(Formatted(30087, blockClass ? Text(blockClass->GetID()) : ""));
    out.Both(Formatted(30070, label));
    out.Both(Formatted(30072, ClassName(blockClass)));
    out.Detailed(Formatted(30073, CatalogName(blockClass)));
    out.Detailed(Formatted(30108, source.fullPath.c_str()));
    out.Both("\n");

    out.Both(Formatted(30078) + "   " + (blockClass ? Text(blockClass->GetDescription()) : "") + "\n\n");
    if (blockClass) {
        for (const char* section : {blockClass->GetDetails(), blockClass->GetNotes()})
            if (section && *section) out.Detailed(Formatted(30162) + "   " + section + "\n\n");
        if (source.services) {
            const std::string categories = BuildCategoriesText(*source.services, *blockClass);
            if (!categories.empty()) out.Both(Formatted(30164) + "   " + categories + "\n\n");
        }
    }

    auto pinHead = [&](Qev::IPinSignature& pin) {
        out.Both("\n");
        out.Detailed(Formatted(30087, Text(pin.GetID())));
        out.Both(Formatted(30088, Text(pin.GetName())));
        out.Both(Formatted(30090, ClassName(pin.GetDatatypeClass())));
    };

    Qev::IPinSignatureCollection<Qev::IInputPinSignature>* inputs = signature->GetInputs();
    const std::int32_t inputCount = inputs ? inputs->GetCount() : 0;
    out.Both(Formatted(30084, static_cast<int>(inputCount)));
    for (std::int32_t i = 0; i < inputCount; ++i) {
        Qev::IInputPinSignature& input = *inputs->GetAt(i);
        pinHead(input);
        out.Detailed(Formatted(30091, yes(input.IsRequiredForInitialization())));
        out.Detailed(Formatted(30157, yes(input.IsRequiredForExecution())));
        out.Detailed(Formatted(30089, Text(input.GetDescription())));
    }

    out.Both("\n");
    Qev::IPinSignatureCollection<Qev::IOutputPinSignature>* outputs = signature->GetOutputs();
    const std::int32_t outputCount = outputs ? outputs->GetCount() : 0;
    out.Both(Formatted(30085, static_cast<int>(outputCount)));
    for (std::int32_t i = 0; i < outputCount; ++i) {
        Qev::IOutputPinSignature& output = *outputs->GetAt(i);
        pinHead(output);
        out.Detailed(Formatted(30094, yes(output.HasInPlaceId())));
        if (output.HasInPlaceId()) out.Detailed(Formatted(30095, Text(output.GetInPlaceId())));
        out.Detailed(Formatted(30136, yes(output.HasInheritedId())));
        if (output.HasInheritedId()) out.Detailed(Formatted(30137, Text(output.GetInheritedId())));
        out.Detailed(Formatted(30089, Text(output.GetDescription())));
    }

    out.Both("\n");
    Qev::IPinSignatureCollection<Qev::IParameterPinSignature>* parameters = signature->GetParameters();
    const std::int32_t parameterCount = parameters ? parameters->GetCount() : 0;
    out.Both(Formatted(30086, static_cast<int>(parameterCount)));
    for (std::int32_t i = 0; i < parameterCount; ++i) {
        Qev::IParameterPinSignature& parameter = *parameters->GetAt(i);
        pinHead(parameter);
        if (const Qev::IDatatypeDomain* domain = parameter.GetDomain())
            out.Detailed(Formatted(30100, DomainText(*domain).c_str()));
        if (parameter.IsRunTime()) {
            if (!source.isExported) throw CTQLogicException("No parameter records to tell the exported parameters");
            out.Detailed(Formatted(30097, yes(source.isExported(parameter.GetID()))));
        }
        out.Detailed(Formatted(30096, yes(parameter.IsEnabled())));
        out.Detailed(Formatted(30098, yes(parameter.IsDesignTime())));
        out.Detailed(Formatted(30099, yes(parameter.IsRunTime())));
        out.Detailed(Formatted(30089, Text(parameter.GetDescription())));
    }
    return texts;
}

std::string BlockTooltipText(Qev::IPatch& patch, Qev::IBlock& block, const std::string& fullPath)
{
    Qev::IObjectClass* blockClass = block.GetClass();
    const std::string path = fullPath.empty() ? ClassName(blockClass) : fullPath;
    return Formatted(30116, Text(patch.GetBlockLabel(&block)), path.c_str(), CatalogName(blockClass));
}

std::string PinTooltipText(const Qev::IBlockPin& pin)
{
    auto& signature = const_cast<Qev::IBlockPinSignature&>(*pin.GetPinSignature());
    unsigned kind = 30122;
    if (dynamic_cast<const Qev::IInputPinSignature*>(&signature))
        kind = 30118;
    else if (dynamic_cast<const Qev::IOutputPinSignature*>(&signature))
        kind = 30119;
    else if (dynamic_cast<const Qev::IParameterPinSignature*>(&signature))
        kind = 30120;
    return Formatted(30117, Formatted(kind).c_str(), Text(signature.GetName()), ClassName(signature.GetDatatypeClass()));
}

namespace {

// A datatype's class name within the parentheses of a sentence, without the
// full stop some names end in ("Integer matrix.").
std::string NameInParentheses(Qev::IObjectClass* objectClass)
{
    std::string name = ClassName(objectClass);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

}  // namespace

std::string RefusedLinkText(const Qev::IBlockPin& source, const Qev::IBlockPin& target)
{
    auto& from = const_cast<Qev::IBlockPinSignature&>(*source.GetPinSignature());
    auto& to = const_cast<Qev::IBlockPinSignature&>(*target.GetPinSignature());
    const std::string fromType = NameInParentheses(from.GetDatatypeClass());
    const std::string toType = NameInParentheses(to.GetDatatypeClass());
    const Qev::ILinkCollection* incoming = target.GetIncomingLinks();
    if (dynamic_cast<const Qev::IInputPinSignature*>(&to) && incoming && incoming->GetCount() > 0)
        return Formatted(30171, Text(to.GetName()), toType.c_str(), Text(from.GetName()), fromType.c_str());
    return Formatted(30170, Text(from.GetName()), fromType.c_str(), Text(to.GetName()), toType.c_str());
}

}  // namespace qev::editor
