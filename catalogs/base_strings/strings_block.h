#pragma once
// What every block of the strings catalog shares: the catalog block base with
// the catalog's reporting conventions.
//
// Reporting: a logic exception in Init becomes the error "Initialization
// failed\n" and Init fails; an exception of the kernel family in Execute is
// posted as an error with its description and the patch keeps running.
// Descriptions are posted as plain text, never as a format.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "kernel/objects/sdk_utilities.h"
#include "qev/IClock.h"
#include "qev/IException.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IList.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::strings {

inline constexpr const char* kKernel = "kernel";
// The longest text a block of the catalog builds from its parameters (a
// replacement, a filled number): a patch cannot make it allocate without bound.
inline constexpr std::size_t kMaxOutputBytes = 64 * 1024 * 1024;

class CStringsBlock : public CCatalogBlock {
public:
    explicit CStringsBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

protected:
    void PostError(const char* text) { NotifyMessage(MESSAGE_LEVEL_ERROR, (std::string(text) + "\n").c_str()); }
    void PostWarning(const char* text) { NotifyMessage(MESSAGE_LEVEL_WARNING, text); }

    // Init under the catalog's rule: a logic exception fails it with "Initialization failed\n".
    // The formatters post another text (`failure`).
    template <class F>
    bool GuardInit(F&& init, const std::string& failure = "Initialization failed\n")
    {
        try {
            return init();
        } catch (const ILogicException&) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, failure.c_str());
            return false;
        }
    }
    // Execute under the catalog's rule: an exception of the kernel family is
    // posted as an error and Execute answers `result`.
    template <class F>
    bool GuardExecute(F&& execute, bool result = true)
    {
        try {
            return execute();
        } catch (const IException& e) {
            PostError(e.GetDescription());
            return result;
        }
    }
    // The formatters' and converters' rule: an exception of the family E is
    // posted with its description as it stands, and the hook answers `result`.
    template <class E, class F>
    bool GuardPlain(F&& hook, bool result)
    {
        try {
            return hook();
        } catch (const E& e) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
            return result;
        }
    }
    // The same for hooks that also catch standard exceptions (their message).
    template <class F>
    bool GuardExecuteAll(F&& execute)
    {
        try {
            return execute();
        } catch (const IException& e) {
            PostError(e.GetDescription());
        } catch (const std::exception& e) {
            PostError(e.what());
        }
        return true;
    }

    // A new kernel string, and an init info of a kernel class as a T; a logic
    // exception when the kernel cannot make them.
    counted<IString> NewString() { return NewDatatype<IString>(kKernel, "string"); }
    template <class T>
    counted<T> NewInitInfo(const char* classID)
    {
        return CCatalogBlock::NewInitInfo<T>(kKernel, classID);
    }
    // The init info of a list of kernel strings.
    counted<IListInitInfo> StringListInitInfo()
    {
        counted<IListInitInfo> info = NewInitInfo<IListInitInfo>("list");
        info->SetCatalogID(kKernel);
        info->SetClassID("string");
        return info;
    }
};

}  // namespace Qev::strings
