#include "common/files/registry_paths.h"

namespace tqc {

CTQString GetRegistryRoot(const char* subKey)
{
    return CTQString::Concat(CTQString(kRegistryRoot), subKey);
}

CTQString GetRegistryKeyPath(const char* first, const char* second)
{
    CTQString path = GetRegistryRoot(first);
    path.Append('\\');
    path.Append(second);
    return path;
}

CTQString GetInstallInfoKeyPath(const char* product)
{
    return CTQString::Concat(GetRegistryRoot(product), "\\InstallInfo");
}

}  // namespace tqc
