#pragma once
// Every test plug-in, under its own file name, in the folder the settings
// store names; made when the tests begin, before the test kernel starts
// (which builds the catalog).
#include "catalogs/freeframe/testing/plugin_folders.h"

namespace Qev::freeframe {

testing::PluginFolders& HostTestFolders();

}  // namespace Qev::freeframe
