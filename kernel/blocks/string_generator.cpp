#include "kernel/blocks/string_generator.h"

#include "kernel/blocks/operation_support.h"
#include "qev/IBlockLayoutOperations.h"

namespace Qev {

namespace {

constexpr const char* kTypeID = "string_type";
constexpr const char* kFilterID = "filename_filter";
constexpr const char* kSaveModeID = "filename_save_mode";
constexpr const char* kMustExistID = "filename_must_exist";
constexpr const char* kOverwriteID = "filename_overwrite_prompt";
constexpr const char* kNewFolderID = "foldername_has_new_folder_button";

pin_info DesignParameter(const char* id, const char* name, const char* description, const char* classID)
{
    return KernelPin(id, name, description, classID).run_time(false);
}

}  // namespace

const generator_class kStringGenerator{"string", block_messages::kStringGeneratorTexts};

void CStringGeneratorImpl::InitSignature()
{
    CKernelDatatypeGeneratorImpl::InitSignature();
    m_type.reset(ComboDatatype(
        RegisterParameter(ComboPin(kTypeID, "String type",
                                   "Specifies whether the string is free text or refers to a filename or foldername",
                                   {"Free text", "Filename", "Foldername"})
                              .run_time(false)),
        3));
    m_type->SetValue(kStringTypeDefault);
}

void CStringGeneratorImpl::CheckSignature()
{
    CKernelDatatypeGeneratorImpl::CheckSignature();
    m_type.reset(GetParameterDatatype<IInt>(kTypeID));
    BindModeParameters();
}

void CStringGeneratorImpl::BindModeParameters()
{
    const std::int32_t type = m_type->GetValue();
    m_filter.reset(type == kFilename ? GetParameterDatatype<IString>(kFilterID) : nullptr);
    m_saveMode.reset(type == kFilename ? GetParameterDatatype<IBool>(kSaveModeID) : nullptr);
    m_mustExist.reset(type == kFilename ? GetParameterDatatype<IBool>(kMustExistID) : nullptr);
    m_overwritePrompt.reset(type == kFilename ? GetParameterDatatype<IBool>(kOverwriteID) : nullptr);
    m_newFolderButton.reset(type == kFoldername ? GetParameterDatatype<IBool>(kNewFolderID) : nullptr);
}

void CStringGeneratorImpl::DoneSignature()
{
    CKernelDatatypeGeneratorImpl::DoneSignature();
    m_type.reset();
    m_filter.reset();
    m_saveMode.reset();
    m_mustExist.reset();
    m_overwritePrompt.reset();
    m_newFolderButton.reset();
}

void CStringGeneratorImpl::RegisterFilenameParameters()
{
    RegisterParameter(DesignParameter(kFilterID, "Filename filter",
                                      "Specifies the filter to be used in the fileopen dialog. See Win32 APIs for "
                                      "syntax",
                                      "string"));
    GetParameterDatatype<IString>(kFilterID)->SetValue(kDefaultFilenameFilter);
    const struct {
        const char* id;
        const char* name;
        const char* description;
    } flags[] = {
        {kSaveModeID, "Filename save mode",
         "Specifies whether the filename dialog will be a Save File Dialog (true) or an Open File Dialog (false)"},
        {kMustExistID, "Filename must exist",
         "Specifies whether the filename dialog will require the selected file to exist"},
        {kOverwriteID, "Filename overwrite prompt",
         "Specifies whether the filename dialog will be ask confirmation before overwriting an existing file"},
    };
    for (const auto& flag : flags) {
        RegisterParameter(DesignParameter(flag.id, flag.name, flag.description, "bool"));
        GetParameterDatatype<IBool>(flag.id)->SetValue(false);
    }
}

void CStringGeneratorImpl::RegisterFoldernameParameter()
{
    RegisterParameter(DesignParameter(kNewFolderID, "Foldername has new folder button",
                                      "Specifies whether the foldername dialog haste 'New folder' button", "bool"));
    GetParameterDatatype<IBool>(kNewFolderID)->SetValue(false);
}

void CStringGeneratorImpl::RemoveParameters(std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
        Signature().RemoveParameter(id);
}

void CStringGeneratorImpl::ApplyValueLayout()
{
    switch (m_type->GetValue()) {
    case kFilename:
        RegisterParameter(ValuePin()
                              .filename(false)
                              .filter(m_filter->GetValue())
                              .save_mode(m_saveMode->GetValue())
                              .flag_b(m_mustExist->GetValue())
                              .flag_a(m_overwritePrompt->GetValue()));
        break;
    case kFoldername:
        RegisterParameter(ValuePin().foldername(false).new_folder_button(m_newFolderButton->GetValue()));
        break;
    case kFreeText:
        RegisterParameter(ValuePin());
        if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout()))
            layout->RemoveParameterLayout(kGeneratorValueID);
        break;
    default:
        return;
    }
    BindValue();
}

void CStringGeneratorImpl::OnChangedParameter(const std::string& id)
{
    CKernelDatatypeGeneratorImpl::OnChangedParameter(id);
    // The kind of string and its dialog are set with the patch stopped.
    if (IsRunning())
        return;
    if (id == kTypeID) {
        switch (m_type->GetValue()) {
        case kFreeText:
            RemoveParameters({kFilterID, kSaveModeID, kMustExistID, kOverwriteID, kNewFolderID});
            break;
        case kFilename:
            RegisterFilenameParameters();
            RemoveParameters({kNewFolderID});
            break;
        case kFoldername:
            RegisterFoldernameParameter();
            RemoveParameters({kFilterID, kSaveModeID, kMustExistID, kOverwriteID});
            break;
        default:
            break;
        }
        BindModeParameters();
    } else if (id != kFilterID && id != kSaveModeID && id != kMustExistID && id != kOverwriteID &&
               id != kNewFolderID) {
        return;
    }
    ApplyValueLayout();
    FireSignatureChanged();
}

}  // namespace Qev
