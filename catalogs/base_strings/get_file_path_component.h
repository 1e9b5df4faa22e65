#pragma once
// GetFilePathComponent: one component of the path of an existing file or
// folder.
//
// Input:     InputPath (string)
// Parameter: ComponentType (combo, run time too): 0 file or folder name,
//            1 parent folder path, 2 file stem, 3 file extension (with its dot)
// Output:    OutputComponent (string)
//
// Components are separated by "/"; a backslash is an ordinary character of a
// name. A path that does not exist (or, for stem and extension, is not a
// regular file) posts the warning "GetFilePathComponents: the provided path is
// not valid!\n" and leaves the output as it was.
#include <cstdint>
#include <optional>
#include <string>

#include "catalogs/base_strings/strings_block.h"

namespace strings_paths {
// The component of the kind for the path, or nothing when the path is not valid for it.
std::optional<std::string> PathComponent(const std::string& path, std::int32_t kind);
}  // namespace strings_paths

class CGetFilePathComponent final : public Qev::strings::CStringsBlock {
public:
    explicit CGetFilePathComponent(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    Qev::IInt* m_componentType = nullptr;
    Qev::IString* m_input = nullptr;
    Qev::IString* m_output = nullptr;
};
