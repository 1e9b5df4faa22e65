#include "kernel/remote/parameter_set_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/files/files.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IStringDatatypes.h"

namespace Qev::remote {

namespace {

std::string Number(std::int32_t value) { return std::to_string(value); }

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

template <class T>
std::string IntervalText(const IIntervalDomain<T>& domain)
{
    T minimum{}, maximum{};
    std::int32_t minimumKind = DOMAIN_BOUND_NONE, maximumKind = DOMAIN_BOUND_NONE;
    domain.GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    const std::string low = minimumKind == DOMAIN_BOUND_NONE ? "(no lower bound"
                            : minimumKind == DOMAIN_BOUND_EXCLUSIVE ? "(" + Number(minimum)
                                                                    : "[" + Number(minimum);
    const std::string high = maximumKind == DOMAIN_BOUND_NONE ? "no upper bound)"
                             : maximumKind == DOMAIN_BOUND_EXCLUSIVE ? Number(maximum) + ")"
                                                                     : Number(maximum) + "]";
    return low + ", " + high;
}

IDatatypeLayout* ParameterLayout(IBlock* block, const char* id)
{
    auto* operations = dynamic_cast<IBlockOperations*>(block);
    auto* layout = operations ? dynamic_cast<IBlockLayoutOperations*>(operations->GetLayout()) : nullptr;
    return layout && id ? layout->GetParameterLayout(id) : nullptr;
}

// A file the block is to read or write, or a folder it is to use: why the
// system refuses it (an empty name is no file: the block's own business).
std::string PathRefusal(IBlock* block, IParameterPinSignature& parameter, IDatatype* value)
{
    auto* text = dynamic_cast<IString*>(value);
    const std::string name = text && text->GetValue() ? text->GetValue() : "";
    if (name.empty())
        return {};
    IDatatypeLayout* layout = ParameterLayout(block, parameter.GetID());
    std::string refusal;
    if (auto* file = dynamic_cast<IFilenameDatatypeLayout*>(layout)) {
        // A file to read must be there and be a regular file, as the block
        // checks when it reads it; one to write must have its folder.
        refusal = file->GetSaveMode() ? tqc::FileWriteRefusal(name) : tqc::FileReadRefusal(name);
    }
    else if (dynamic_cast<IFoldernameDatatypeLayout*>(layout)) {
        struct stat status {};
        if (::stat(name.c_str(), &status) != 0)
            refusal = std::strerror(errno);
        else if (!S_ISDIR(status.st_mode))
            refusal = "it is no folder";
    }
    return refusal.empty() ? std::string() : "the file or folder " + tqc::FileNamedForUser(name) + " cannot be used: " + refusal;
}

}  // namespace

std::string DomainText(const IDatatypeDomain& domain)
{
    if (const auto* integers = dynamic_cast<const IIntDomain*>(&domain))
        return IntervalText(*integers);
    if (const auto* reals = dynamic_cast<const IDoubleDomain*>(&domain))
        return IntervalText(*reals);
    return {};
}

std::string ParameterSetRefusal(IBlock* block, IParameterPinSignature& parameter, IDatatype* value)
{
    if (!value)
        return "no value was given";
    auto* operations = dynamic_cast<IBlockOperations*>(block);
    const IBlockSchedulingInfo* scheduling = operations ? operations->GetSchedulingInfo() : nullptr;
    const bool running = scheduling && scheduling->GetRunState() != 0;
    if (running && !parameter.IsRunTime())
        return "the parameter is set only while the patch does not run";
    if (!running && !parameter.IsDesignTime())
        return "the parameter is set only while the patch runs";
    IDatatype* datatype = parameter.GetDatatype();
    IDatatypeInitInfo* current = datatype ? datatype->GetInitInfo() : nullptr;
    IDatatypeInitInfo* proposed = value->GetInitInfo();
    const bool initInfoChanges = (current || proposed) && (!current || !proposed || !current->IsEqual(proposed));
    if (initInfoChanges && !(running ? parameter.IsRunTimeInitInfo() : parameter.IsDesignTimeInitInfo()))
        return running ? "its shape does not change while the patch runs" : "its shape does not change";
    if (IDatatypeDomain* domain = parameter.GetDomain(); domain && !DomainAdmits(*domain, value)) {
        const std::string interval = DomainText(*domain);
        return "it lies outside the parameter's domain" + (interval.empty() ? std::string() : " " + interval);
    }
    return PathRefusal(block, parameter, value);
}

}  // namespace Qev::remote
