#pragma once
// The special-folder block outputs, as text, the folder of the kernel in use
// or the folder of the patch file that holds the block (for a block in a
// subpatch without a file of its own, that of the nearest enclosing patch that
// has one), once at patch start or at every clock tick.
//
// Pins:
//   parameter "folder_type"       (kernel, int)    0 KernelFolder, 1 PatchFolder; default 0
//   parameter "continuous_output" (kernel, bool)   every tick instead of once; default false
//   output    "folder"            (kernel, string)
//
// WideToString is the one conversion from wide text (UTF-32 here) to narrow
// text (UTF-8) of the kernel.
#include <string>

#include "kernel/blocks/kernel_block.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CPatchImpl;

// UTF-8 of the wide text; a value that is no Unicode code point becomes U+FFFD.
std::string WideToString(const std::wstring& text);

// The folder of a patch file's path name ("" for an unsaved patch).
std::string FolderOfPathname(const std::string& pathname);
// The folder without "." and ".." steps and without a separator at its end
// ("/a/./b/." is "/a/b"); the root stays "/".
std::string PlainFolder(const std::string& folder);

// The patch that holds the block, or null.
CPatchImpl* PatchOfBlock(IBlockOperations* block);

class CGetSpecialFolderImpl final : public CKernelBlock {
public:
    CGetSpecialFolderImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_type.reset();
        m_continuous.reset();
    }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override
    {
        m_output.reset();
        m_patchFolder.clear();
    }

private:
    counted<IInt> m_type;
    counted<IBool> m_continuous;
    counted<IString> m_output;
    std::string m_patchFolder;
};

}  // namespace Qev
