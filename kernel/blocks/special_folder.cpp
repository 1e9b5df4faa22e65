#include "kernel/blocks/special_folder.h"

#include <filesystem>

#include "common/text/wide_text.h"
#include "kernel/blocks/operation_support.h"
#include "kernel/patch/patch_impl.h"
#include "qev/IKernel.h"

namespace Qev {

namespace {

constexpr const char* kTypeID = "folder_type";
constexpr const char* kContinuousID = "continuous_output";
constexpr const char* kFolderID = "folder";

enum : std::int32_t { kKernelFolder = 0, kPatchFolder = 1 };

// The patch of a pin, when it is one of the kernel's block pins.
template <class Pin>
CPatchImpl* PatchOfPin(IBlockPin* pin)
{
    const auto* blockPin = dynamic_cast<const Pin*>(pin);
    return blockPin ? dynamic_cast<CPatchImpl*>(blockPin->GetPatch()) : nullptr;
}

// The subpatch block whose inner patch this is, or null for a top-level patch.
ISubpatchBlockOperations* OwnerOf(const CPatchImpl& patch)
{
    try {
        return patch.GetSubpatchBlock();
    } catch (const IException&) {
        return nullptr;
    }
}

}  // namespace

std::string WideToString(const std::wstring& text)
{
    const std::u32string codes(text.begin(), text.end());
    std::string narrow(4 * codes.size(), '\0');
    narrow.resize(tqc::Utf32ToUtf8(codes.data(), codes.size(), narrow.data()));
    return narrow;
}

std::string PlainFolder(const std::string& folder)
{
    if (folder.empty())
        return folder;
    std::string plain = std::filesystem::path(folder).lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    return plain;
}

std::string FolderOfPathname(const std::string& pathname)
{
    return PlainFolder(std::filesystem::path(pathname).parent_path().string());
}

CPatchImpl* PatchOfBlock(IBlockOperations* block)
{
    // Every block of a patch has its sync pins, whatever else it declares.
    auto* signature = dynamic_cast<IBlockSignatureOperations*>(block->GetSignature());
    if (!signature)
        return nullptr;
    if (ISyncOutPinSignature* syncOut = signature->GetSyncOutSignature())
        if (CPatchImpl* patch = PatchOfPin<CBlockSyncOutPinImpl>(syncOut->GetPin()))
            return patch;
    if (ISyncInPinSignature* syncIn = signature->GetSyncInSignature())
        return PatchOfPin<CBlockSyncInPinImpl>(syncIn->GetPin());
    return nullptr;
}

CGetSpecialFolderImpl::CGetSpecialFolderImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CGetSpecialFolderImpl::InitSignature()
{
    SetOperationDomain(RegisterParameter(ComboPin(
                           kTypeID, "Special Folder Type",
                           "Specifies which type of folder to query.\n - KernelFolder: the folder where the Qevra "
                           "kernel dll currently in use is located\n - PatchFolder: the folder where the currently "
                           "running patch is located",
                           {"KernelFolder", "PatchFolder"})),
                       2);
    RegisterParameter(KernelPin(kContinuousID, "Continuous Output",
                                "Specifies if the block has to output the folder continuously or not.\n", "bool"));
    RegisterOutput(KernelPin(kFolderID, "Folder", "The queried folder", "string"));
    CheckSignature();
    m_type->SetValue(kKernelFolder);
    m_continuous->SetValue(false);
    ActivateOnTickOrStart(false);
}

void CGetSpecialFolderImpl::CheckSignature()
{
    m_type.reset(GetParameterDatatype<IInt>(kTypeID));
    m_continuous.reset(GetParameterDatatype<IBool>(kContinuousID));
    ActivateOnTickOrStart(m_continuous->GetValue());
    GetOutputSignature(kFolderID);
}

void CGetSpecialFolderImpl::OnChangedParameter(const std::string& id)
{
    if (id == kContinuousID)
        ActivateOnTickOrStart(m_continuous->GetValue());
}

bool CGetSpecialFolderImpl::OnInit()
{
    return ReportingErrors([this] {
        m_output.reset(GetOutputDatatype<IString>(kFolderID));
        CPatchImpl* patch = CheckCastResult(PatchOfBlock(this));
        m_patchFolder.clear();
        // An unsaved subpatch takes the folder of the nearest enclosing saved patch.
        while (patch) {
            m_patchFolder = FolderOfPathname(patch->GetPathnameString());
            if (!m_patchFolder.empty())
                break;
            ISubpatchBlockOperations* owner = OwnerOf(*patch);
            patch = owner ? CheckCastResult(PatchOfBlock(owner)) : nullptr;
        }
    });
}

bool CGetSpecialFolderImpl::OnExecute()
{
    ReportingErrors([this] {
        switch (m_type->GetValue()) {
        case kKernelFolder: {
            IKernel* kernel = GetKernel();
            if (!kernel)
                throw CLogicExceptionImpl("Null pointer to kernel.\n");
            m_output->SetValue(PlainFolder(TextOrEmpty(kernel->GetKernelFolder())).c_str());
            break;
        }
        case kPatchFolder: m_output->SetValue(m_patchFolder.c_str()); break;
        default: break;
        }
        Stamp(m_output.get());
    });
    return true;
}

}  // namespace Qev
