#pragma once
// What a catalog module of the older kind tells the kernel while it builds a
// catalog: the files, folders and environment values its list of classes
// depends on. The kernel keeps them with the catalog it describes, and builds
// the catalog again (loading the module) only when one of them has changed.
// The kernel services object implements this interface; a module reaches it
// by a cast of the services its catalog factory receives (sdk/catalog_inputs.h).
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

enum : std::int32_t {
    CATALOG_INPUT_FILE = 1,         // a file: its size and time, or that there is none
    CATALOG_INPUT_FOLDER = 2,       // a folder: its time (it changes as entries come and go), or that there is none
    CATALOG_INPUT_ENVIRONMENT = 3,  // an environment variable: its value, or that it is not set
    // What holds for this start only (a plug-in the scanner could not settle,
    // a refusal to be told again from its scan): never the same at a later
    // start, so that the catalog is made again then. The name says what it is.
    CATALOG_INPUT_THIS_START = 4,
    // The user's settings store, wherever the environment of the start puts
    // it (XDG_CONFIG_HOME, HOME): what the key of that name holds (its
    // values and the keys below it), or that the store has no such key or
    // there is no store; with an empty name, what the whole file holds.
    // Recorded in place of the variables, so that processes of users whose
    // stores agree in what the module reads share one catalog.
    CATALOG_INPUT_USER_SETTINGS = 5,
    // The first file of this relative name in the folders of PATH as the
    // start has it: its path, size and time, or that there is none. Recorded
    // in place of PATH itself, so that processes of other PATHs that find
    // the same file (or none) share one catalog.
    CATALOG_INPUT_ON_PATH = 6,
    // A time, named by its seconds since the epoch (decimal): whether it has
    // come. A catalog that holds until then (a refusal kept for a while) is
    // made again at the first start after it.
    CATALOG_INPUT_TIME = 7,
};

class QEV_EXPORT ICatalogInputs {
public:
    // Notes one input of the catalog being built; outside a build it does nothing.
    virtual void RecordCatalogInput(std::int32_t kind, const char* name) = 0;

protected:
    ~ICatalogInputs() = default;
};

}  // namespace Qev
