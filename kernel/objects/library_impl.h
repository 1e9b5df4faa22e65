#pragma once
// A node of a catalog's library tree: child libraries, block classes and the
// other signed classes filed under one library id.
#include <string>

#include "kernel/objects/collection_impl.h"
#include "qev/IObjectClass.h"

namespace Qev {

class CLibraryImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<ILibrary>>> {
public:
    // The parent is not owned; the root library has none and an empty id.
    explicit CLibraryImpl(const char* id = nullptr, ILibrary* parent = nullptr);
    ~CLibraryImpl() override;
    CLibraryImpl(const CLibraryImpl&) = delete;
    CLibraryImpl& operator=(const CLibraryImpl&) = delete;

    const char* GetID() const override { return m_id.empty() ? nullptr : m_id.c_str(); }
    ILibrary* GetParent() const override { return m_parent; }
    ICollection<ILibrary>* GetLibraries() const override { return m_libraries; }
    IObjectClassCollection<IBlockClass>* GetBlockClasses() const override { return m_blockClasses; }
    IObjectClassCollection<ISignedObjectClass>* GetClasses() const override { return m_classes; }

    // The child library whose id equals the text byte for byte, made and added
    // when missing; the caller gets one reference.
    ILibrary* GetChildLibrary(const char* id);

private:
    ILibrary* m_parent;
    ICollection<ILibrary>* m_libraries;
    IObjectClassCollection<IBlockClass>* m_blockClasses;
    IObjectClassCollection<ISignedObjectClass>* m_classes;
    std::string m_id;
};

}  // namespace Qev
