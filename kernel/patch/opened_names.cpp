#include "kernel/patch/opened_names.h"

#include <cstring>

#include <map>
#include <mutex>
#include <string>

#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IPins.h"
#include "qev/IStringDatatypes.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev {

namespace {

// Parameter pins feed parameter pins of the same patch only: a chain of them
// is short, and a cycle (which no patch can hold) is cut here.
constexpr int kLongestChain = 64;

// What the block's class declares for its parameters, learnt from an
// instance of the class made once: a block that a patch file gave its stored
// signature has not declared its parameters itself (InitSignature did not
// run), so that only its class can say what they open.
std::uint32_t DeclaredByTheClass(IBlock* block, const char* parameterID)
{
    const IObjectClass* blockClass = block->GetClass();
    IKernelServices* services = block->GetKernelServices();
    if (!blockClass || !services || !blockClass->GetID())
        return 0;
    const std::string catalogID = CatalogIDOf(services, blockClass);
    const std::string key = catalogID + '\n' + blockClass->GetID();
    static std::mutex lock;
    static std::map<std::string, std::map<std::string, std::uint32_t>> classes;
    std::lock_guard guard(lock);
    auto found = classes.find(key);
    if (found == classes.end()) {
        std::map<std::string, std::uint32_t>& declared = classes[key];
        try {
            const counted<IBlock> fresh(services->CreateBlock(catalogID.c_str(), blockClass->GetID()));
            auto* operations = dynamic_cast<IBlockOperations*>(fresh.get());
            if (operations) {
                operations->InitInstance(nullptr, nullptr, nullptr);
                auto* signature = dynamic_cast<CBlockSignatureImpl*>(operations->GetSignature());
                IPinSignatureCollection<IParameterPinSignature>* parameters =
                    signature ? signature->GetParameters() : nullptr;
                for (std::int32_t i = 0; parameters && i < parameters->GetCount(); ++i) {
                    IParameterPinSignature* parameter = parameters->GetAt(i);
                    if (const std::uint32_t names = signature->GetOpenedNames(parameter->GetID()))
                        declared[parameter->GetID()] = names;
                }
                operations->DoneInstance();
            }
        } catch (...) {
            // A class that makes no instance (whatever it throws) declares
            // nothing: what its blocks hold says, as far as it does.
        }
        found = classes.find(key);
    }
    const auto parameter = found->second.find(parameterID ? parameterID : "");
    return parameter == found->second.end() ? 0 : parameter->second;
}

bool IsText(IBlockOperations* operations, const char* parameterID)
{
    auto* signature = dynamic_cast<IBlockSignatureOperations*>(operations->GetSignature());
    IPinSignatureCollection<IParameterPinSignature>* parameters = signature ? signature->GetParameters() : nullptr;
    if (!parameters || !parameterID || !parameters->Contains(parameterID))
        return false;
    return dynamic_cast<IString*>(parameters->GetItem(parameterID)->GetDatatype()) != nullptr;
}

std::uint32_t OpenedNamesOf(IBlock* block, const char* parameterID, int depth)
{
    auto* operations = dynamic_cast<IBlockOperations*>(block);
    if (!operations || depth > kLongestChain)
        return 0;
    std::uint32_t names = 0;
    if (const auto* declared = dynamic_cast<const IOpenedNames*>(operations->GetSignature()))
        names = declared->GetOpenedNames(parameterID);
    // Only a text names anything: the class is asked about texts alone, and
    // only for a signature that a patch file gave. A block that declared its
    // own signature said what it opens; an instance made for the asking is no
    // light thing (a plug-in host loads and closes its plug-in).
    const auto* kernel = dynamic_cast<const CBlockSignatureImpl*>(operations->GetSignature());
    if (names == 0 && kernel && kernel->GetReadFromAFile() && IsText(operations, parameterID))
        names = DeclaredByTheClass(block, parameterID);
    if (names == 0) {
        auto* layouts = dynamic_cast<IBlockLayoutOperations*>(operations->GetLayout());
        IDatatypeLayout* layout = layouts ? layouts->GetParameterLayout(parameterID) : nullptr;
        if (dynamic_cast<IFilenameDatatypeLayout*>(layout))
            names = OpenedNameBit(OPENED_FILE);
        else if (dynamic_cast<IFoldernameDatatypeLayout*>(layout))
            names = OpenedNameBit(OPENED_FOLDER);
    }
    // A subpatch parameter pin's value is what its output gives the
    // parameters linked to it.
    if (!dynamic_cast<ISubpatchParameterPinBlock*>(block) || std::strcmp(parameterID ? parameterID : "", "parameter") != 0)
        return names;
    auto* signature = dynamic_cast<CBlockSignatureImpl*>(operations->GetSignature());
    auto* patch = signature ? dynamic_cast<CPatchImpl*>(signature->GetPatch()) : nullptr;
    IPinSignatureCollection<IOutputPinSignature>* outputs = signature ? signature->GetOutputs() : nullptr;
    IOutputPinSignature* output = outputs && outputs->Contains("output") ? outputs->GetItem("output") : nullptr;
    if (!patch || !output)
        return names;
    for (IPin* linked : patch->GetLinkedPins(output->GetPin(), true)) {
        auto* pin = dynamic_cast<IParameterPin*>(linked);
        auto* fed = pin ? dynamic_cast<CParameterPinSignatureImpl*>(pin->GetPinSignature()) : nullptr;
        if (fed)
            names |= OpenedNamesOf(fed->GetOwnerBlock(), fed->GetID(), depth + 1);
    }
    return names;
}

}  // namespace

std::uint32_t OpenedNamesOf(IBlock* block, const char* parameterID)
{
    return OpenedNamesOf(block, parameterID, 0);
}

}  // namespace Qev
