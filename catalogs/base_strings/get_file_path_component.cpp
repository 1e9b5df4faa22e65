#include "catalogs/base_strings/get_file_path_component.h"

#include <boost/filesystem.hpp>

using namespace Qev;

namespace {
enum ComponentKind : std::int32_t { kName = 0, kParent = 1, kStem = 2, kExtension = 3, kKindCount = 4 };
}  // namespace

std::optional<std::string> strings_paths::PathComponent(const std::string& text, std::int32_t kind)
{
    namespace fs = boost::filesystem;
    const fs::path path(text);
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool file = fs::is_regular_file(status);
    const bool fileOrFolder = file || fs::is_directory(status);
    switch (kind) {
    case kName:
        return fileOrFolder ? std::optional(path.filename().string()) : std::nullopt;
    case kParent:
        return fileOrFolder ? std::optional(path.parent_path().string()) : std::nullopt;
    case kStem:
        return file ? std::optional(path.stem().string()) : std::nullopt;
    case kExtension:
        return file ? std::optional(path.extension().string()) : std::nullopt;
    default:
        return std::string();
    }
}

CGetFilePathComponent::CGetFilePathComponent(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"InputPath"});
}

void CGetFilePathComponent::InitSignature()
{
    RegisterKernelInput(pin_info("InputPath").name("Input File Path").description("The input file path"), "string");
    pin_info kind("ComponentType");
    kind.name("Component type").description("Used to set the type of component to be extracted").run_time(true);
    kind.combo(kKindCount, true, true)
        .item(kName, "File Name or Folder Name")
        .item(kParent, "Parent Folder Path")
        .item(kStem, "File Stem (Filename Without Extension)")
        .item(kExtension, "File Extension");
    m_componentType = RegisterIntParameter(kind, kName);
    RegisterKernelOutput(pin_info("OutputComponent").name("File Name").description("The extracted file name"),
                         "string");
}

void CGetFilePathComponent::CheckSignature()
{
    GetInputSignature("InputPath");
    m_componentType = GetParameterDatatype<IInt>("ComponentType");
    GetOutputSignature("OutputComponent");
}

void CGetFilePathComponent::DoneSignature() { m_componentType = nullptr; }

bool CGetFilePathComponent::OnInit()
{
    try {
        m_input = GetInputDatatype<IString>("InputPath");
        m_output = GetOutputDatatype<IString>("OutputComponent");
        return true;
    } catch (...) {
        return false;
    }
}

bool CGetFilePathComponent::OnExecute()
{
    try {
        const std::optional<std::string> component =
            strings_paths::PathComponent(m_input->GetValue(), m_componentType->GetValue());
        if (!component) {
            PostWarning("GetFilePathComponents: the provided path is not valid!\n");
            return true;
        }
        m_output->SetValue(component->c_str());
        Stamp(m_output);
    } catch (...) {
        // The output is left as it was.
    }
    return true;
}

void CGetFilePathComponent::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}
