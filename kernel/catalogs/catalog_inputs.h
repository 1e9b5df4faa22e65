#pragma once
// The inputs a catalog module of the older kind read to build its catalog
// (qev/ICatalogInputs.h), as the kernel records and compares them: each with
// the state it had when the catalog was built. A catalog whose inputs all
// have the state they had is the one the module would build again.
#include <cstdint>
#include <string>
#include <vector>

namespace Qev {

struct CatalogInput {
    std::int32_t kind = 0;  // CATALOG_INPUT_FILE ...
    std::string name;       // the path, or the variable's name
    std::string state;      // CatalogInputState when it was recorded

    bool operator==(const CatalogInput&) const = default;
};

// The state of the input now: a file's size and time, a folder's time, a
// variable's value (as a digest), each with a text of its own for "none" or
// "something else there". Empty for a kind the kernel does not know.
std::string CatalogInputState(std::int32_t kind, const std::string& name);

// A warning or error the kernel's log received while a catalog was made: said
// again when the catalog is later served without its module.
struct CatalogMessage {
    std::int32_t level = 0;
    std::string text;
};

// Whether every input still has its recorded state.
bool CatalogInputsUnchanged(const std::vector<CatalogInput>& inputs);

// While one lives, the inputs recorded through RecordCatalogInput, from any
// thread, are kept in it (each kind and name once, in the order first
// recorded). One recording at a time in the process: a second waits.
class CatalogInputRecording {
public:
    CatalogInputRecording();
    ~CatalogInputRecording();
    CatalogInputRecording(const CatalogInputRecording&) = delete;
    CatalogInputRecording& operator=(const CatalogInputRecording&) = delete;

    // Adds an input the kernel itself read.
    void Add(std::int32_t kind, const std::string& name);
    std::vector<CatalogInput> Take();
    std::vector<CatalogMessage> TakeMessages();
};

// The kernel services' answer to a module; nothing outside a recording.
void RecordCatalogInput(std::int32_t kind, const std::string& name);
// What the kernel's log tells the recording (warnings and errors are kept).
void RecordCatalogMessage(std::int32_t level, const char* text);

// While one lives, the log leaves out these messages, each once: what a
// module says again as it makes the catalog that was served from its cache,
// where they were said already.
class SaidCatalogMessages {
public:
    explicit SaidCatalogMessages(std::vector<CatalogMessage> messages);
    ~SaidCatalogMessages();
    SaidCatalogMessages(const SaidCatalogMessages&) = delete;
    SaidCatalogMessages& operator=(const SaidCatalogMessages&) = delete;
};
// Whether the log is to leave the message out (taking it from the list).
bool IsSaidCatalogMessage(std::int32_t level, const char* text);

}  // namespace Qev
