#pragma once
// The string generator: the datatype generator for strings, whose
// "string_type" says whether the string is free text, a file name or a folder
// name. For a file or folder name "value" gets a file-name or folder-name
// layout (the editor then offers a dialog), configured by further parameters.
//
// Pins, beyond the generator's "value", "continuous_output" and "output"
// (all design time only):
//   parameter "string_type"                      (kernel, int)    0 Free text, 1 Filename, 2 Foldername
//   parameter "filename_filter"                  (kernel, string) type 1; "Text files (*.txt)|*.txt|..."
//   parameter "filename_save_mode"               (kernel, bool)   type 1; default false
//   parameter "filename_must_exist"              (kernel, bool)   type 1; default false
//   parameter "filename_overwrite_prompt"        (kernel, bool)   type 1; default false
//   parameter "foldername_has_new_folder_button" (kernel, bool)   type 2; default false
#include "kernel/blocks/datatype_generator.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

inline constexpr std::int32_t kStringTypeDefault = 0;
inline constexpr const char* kDefaultFilenameFilter = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";

extern const generator_class kStringGenerator;

class CStringGeneratorImpl final : public CKernelDatatypeGeneratorImpl<IString> {
public:
    CStringGeneratorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
        : CKernelDatatypeGeneratorImpl(context, kernel, kStringGenerator)
    {
    }

protected:
    int MaxStoredParameters() const override { return 8; }
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;

private:
    enum StringType : std::int32_t { kFreeText, kFilename, kFoldername };

    void RegisterFilenameParameters();
    void RegisterFoldernameParameter();
    void RemoveParameters(std::initializer_list<const char*> ids);
    void BindModeParameters();
    void ApplyValueLayout();

    counted<IInt> m_type;
    counted<IString> m_filter;
    counted<IBool> m_saveMode;
    counted<IBool> m_mustExist;
    counted<IBool> m_overwritePrompt;
    counted<IBool> m_newFolderButton;
};

}  // namespace Qev
