#pragma once
// What the text of a parameter names that its block opens: a file, a folder,
// a URL (which may also be a file's name), a device or a network host. It is
// declared where the parameter is (pin_info::opens; a file-name or folder
// layout declares a file or a folder), and held by the block's signature,
// which implements IOpenedNames beside its own interface (dynamic_cast).
//
// While the remote-control server serves a patch, every name its blocks open
// is held to the server's rule where it is opened (sdk/block_files.h): a file
// or folder name, a "file:" URL and a bare path must stay in the folders of the
// kernel property "rcf_server_allowed_folders"; any other URL, a device name
// and a host are refused unless a pattern of "rcf_server_allowed_names" matches
// them (or the parameter held that very value when the server began to serve
// the patch). A text parameter that opens nothing needs no declaration.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

enum EOpenedName : std::int32_t {
    OPENED_NOTHING = 0,
    OPENED_FILE = 1,
    OPENED_FOLDER = 2,
    OPENED_URL = 3,
    OPENED_DEVICE = 4,
    OPENED_HOST = 5,
};

// A parameter may name several kinds at once (a subpatch's parameter that
// feeds several inner ones): the kinds as a mask, bit (1 << kind) for each.
constexpr std::uint32_t OpenedNameBit(std::int32_t kind) { return kind > OPENED_NOTHING ? 1u << kind : 0u; }

class QEV_EXPORT IOpenedNames {
public:
    // The kind replaces what the parameter named before (OPENED_NOTHING: it
    // opens nothing). An unknown parameter id is ignored.
    virtual void SetOpenedName(const char* parameterID, std::int32_t kind) = 0;
    // The mask of the kinds (0 for none, or for an unknown id).
    virtual std::uint32_t GetOpenedNames(const char* parameterID) const = 0;

protected:
    ~IOpenedNames() = default;
};

}  // namespace Qev
