#pragma once
// ReadStringFromfile ("read_string_from_file"): a whole text file as its
// output string, read when the patch starts and again at once when the file
// name changes or the reload trigger fires while the patch runs.
//
// Output:     output_string (string)
// Parameters: par_file_name (string, file chooser "Text files (*.txt)|*.txt"),
//             par_reload (trigger)
//
// A carriage return directly before a line feed is dropped; every line ends
// with a line feed, the last one too. An empty name, a path that does not
// exist and anything that is not a regular file (a folder, a FIFO) leave the
// output as it was, without a message. Files larger than the limit (the kernel
// property "max_text_file_size", else kDefaultMaxFileBytes) are refused with
// an error.
#include <cstdint>
#include <optional>
#include <string>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
inline constexpr std::int64_t kDefaultMaxFileBytes = 64 * 1024 * 1024;
inline constexpr const char* kMaxFileSizeProperty = "max_text_file_size";

// What the block reads from a file's bytes: line ends made line feeds, a final one added.
std::string TextFromFileBytes(const std::string& bytes);

// The text of the file, or nothing when the name is empty or names no regular
// file that can be opened. Throws CLogicExceptionImpl for a file over the limit.
std::optional<std::string> ReadTextFile(const std::string& name, std::int64_t maxBytes);
}  // namespace strings

class CReadStringFromFile final : public strings::CStringsBlock {
public:
    explicit CReadStringFromFile(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    std::int64_t MaxFileBytes();

    IString* m_output = nullptr;
    IString* m_fileName = nullptr;
    ITrigger* m_reload = nullptr;
};

}  // namespace Qev
