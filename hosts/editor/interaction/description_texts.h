#pragma once
// What the editor tells about a block: a title, a short and a detailed
// description listing its class, catalog, description, details, categories and
// every input, output and parameter with their attributes, and the texts of
// parameter domains. The description pane, the block's tooltips and its about
// dialog show them.
#include <functional>
#include <string>

#include "hosts/editor/core/real_interval.h"

namespace Qev {
class IBlock;
class IBlockPin;
class IDatatypeDomain;
class IIntDomain;
class IDoubleDomain;
class IKernelServices;
class IObjectClass;
class IPatch;
}  // namespace Qev

namespace qev::editor {

// An interval of integers; its ends are absent, open or closed as those of a
// real interval. The constructor refuses an interval that holds no value
// (CTQLogicException).
class IntRange {
 public:
    IntRange(int lowerKind, int lowerValue, int upperKind, int upperValue);
    // The bounds of a kernel domain; the kernel's absent, inclusive and
    // exclusive kinds (0, 1, 2) become absent, closed and open.
    explicit IntRange(const Qev::IIntDomain& domain);

    int GetLowerKind() const noexcept { return m_lowerKind; }
    int GetLowerValue() const noexcept { return m_lowerValue; }
    int GetUpperKind() const noexcept { return m_upperKind; }
    int GetUpperValue() const noexcept { return m_upperValue; }

 private:
    int m_lowerKind;
    int m_lowerValue;
    int m_upperKind;
    int m_upperValue;
};

using RealRange = CTQRealInterval;
RealRange RealRangeOf(const Qev::IDoubleDomain& domain);

// The kernel's kind of a domain bound as an interval end kind.
int RangeKindOfDomainKind(int domainKind) noexcept;

// "[ 0, 255 ]", "( -Inf, 1 )", "( 0.5, +Inf )": integers as "%i", reals as "%g".
std::string RangeText(const IntRange& range);
std::string RangeText(const RealRange& range);
// The text of a parameter's domain: an integer or real interval, else "Unknown".
std::string DomainText(const Qev::IDatatypeDomain& domain);

// One line per category of the class, "<catalog name>, <category name>",
// joined by "\n"; empty for a class without categories.
std::string BuildCategoriesText(Qev::IKernelServices& services, const Qev::IObjectClass& blockClass);

struct BlockDescriptionTexts {
    std::string title;
    std::string shortText;
    std::string detailed;
};

// What the texts are made of: the block in its patch, the kernel's services
// for the categories, the view's full path of the block, and the view's
// exported flag of a run-time parameter (by id; it throws CTQLogicException
// for a parameter the view has no record of).
struct BlockDescriptionSource {
    Qev::IPatch* patch = nullptr;
    Qev::IBlock* block = nullptr;
    Qev::IKernelServices* services = nullptr;
    std::string fullPath;
    std::function<bool(const char* parameterId)> isExported;
};

// The title, short and detailed descriptions. The fixed phrases come from the
// editor's string table. What the exported lookup or a domain's interval
// throws ends the building and reaches the caller.
BlockDescriptionTexts GetDescriptionTexts(const BlockDescriptionSource& source);

// The tooltip over a block: its label, its full path (the class name when the
// path is empty) and its catalog (30116).
std::string BlockTooltipText(Qev::IPatch& patch, Qev::IBlock& block, const std::string& fullPath);
// The tooltip over one of its pins: the kind of the pin's signature (input,
// output, parameter; "Unknown" for any other, the sync pins'), its name and
// its datatype's name (30117).
std::string PinTooltipText(const Qev::IBlockPin& pin);
// Why the patch refused a link between the two pins, naming both pins and
// their datatypes (30170; 30171 when the input has its link already).
std::string RefusedLinkText(const Qev::IBlockPin& source, const Qev::IBlockPin& target);

}  // namespace qev::editor
