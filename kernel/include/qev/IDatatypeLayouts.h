#pragma once
// Datatype layouts: how a user interface presents and edits a parameter's value.
// Texts returned are lent: valid until the layout changes them.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

// A combo of fixed item texts.
class QEV_EXPORT IComboDatatypeLayout : public IDatatypeLayout {
public:
    virtual void SetItemCount(std::int32_t count) = 0;
    virtual std::int32_t GetItemCount() const = 0;
    virtual void SetItem(std::int32_t index, const char* text) = 0;
    virtual const char* GetItem(std::int32_t index) const = 0;

protected:
    ~IComboDatatypeLayout() = default;
};

// A combo listing the datatypes whose classes declare the listed interfaces.
class QEV_EXPORT IDatatypeSelectorComboLayout : public IDatatypeLayout {
public:
    virtual void AddInterface(const char* catalogID, const char* interfaceID) = 0;
    virtual std::int32_t GetInterfaceCount() const = 0;
    virtual const char* GetInterfaceCatalogID(std::int32_t index) const = 0;
    virtual const char* GetInterfaceID(std::int32_t index) const = 0;

protected:
    ~IDatatypeSelectorComboLayout() = default;
};

// A file name chosen with a file dialog; the filter has the form
// "Text files (*.txt)|*.txt||".
class QEV_EXPORT IFilenameDatatypeLayout : public IDatatypeLayout {
public:
    virtual void SetFilter(const char* filter) = 0;
    virtual const char* GetFilter() const = 0;
    virtual void SetSaveMode(bool saveMode) = 0;
    virtual bool GetSaveMode() const = 0;
    virtual void SetFileMustExist(bool mustExist) = 0;
    virtual bool GetFileMustExist() const = 0;
    virtual void SetOverwritePrompt(bool prompt) = 0;
    virtual bool GetOverwritePrompt() const = 0;

protected:
    ~IFilenameDatatypeLayout() = default;
};

// A folder name chosen with a folder browser.
class QEV_EXPORT IFoldernameDatatypeLayout : public IDatatypeLayout {
public:
    virtual void SetNewFolderButton(bool show) = 0;
    virtual bool GetNewFolderButton() const = 0;

protected:
    ~IFoldernameDatatypeLayout() = default;
};

}  // namespace Qev
