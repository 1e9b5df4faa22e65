#pragma once
// The class of a patch storage: which files it reads and writes, as a module's
// signature or a catalog's description cache declares it.
#include <string>

#include "kernel/objects/object_class_impl.h"
#include "qev/IPatchStorage.h"

namespace Qev {

class CPatchStorageClassImpl : public CSignedObjectClassImpl<IPatchStorageClass> {
public:
    CPatchStorageClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description,
                           const char* fileExtensions, bool textFormat, bool canLoad, bool canSave)
        : CSignedObjectClassImpl(catalog, id, name, description),
          m_textFormat(textFormat),
          m_canLoad(canLoad),
          m_canSave(canSave),
          m_fileExtensions(fileExtensions ? fileExtensions : "")
    {
    }
    const char* GetFileExtensions() const override { return m_fileExtensions.c_str(); }
    bool IsTextFormat() const override { return m_textFormat; }
    bool CanLoad() const override { return m_canLoad; }
    bool CanSave() const override { return m_canSave; }

private:
    bool m_textFormat;
    bool m_canLoad;
    bool m_canSave;
    std::string m_fileExtensions;
};

}  // namespace Qev
