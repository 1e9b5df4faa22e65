#pragma once
// What the kernel knows of the block call a thread is in, so that a process
// that ends on a fatal signal there (a plug-in's crash in its Execute) names
// the block, its call and the third party's library it runs:
//
// - a block class whose blocks run a library of a third party's (a plug-in)
//   also derives from IThirdPartyLibraryClass, which names the file;
// - the kernel services implement IBlockCallRecord beside IKernelServices
//   (dynamic_cast): a module's code records the calls of a block that the
//   kernel does not make itself (the block base's signature hooks);
// - the kernel implements IFatalSignalReport beside IKernel (dynamic_cast):
//   a host has the report installed once it has a kernel.
//
// The engine records its own calls (Init, Check, Start, Execute,
// SetParameterValue, Stop, Done) and the kernel a block's creation; a block
// that ends a plug-in records its destruction (kBlockDestroyCall).
#include "common/base/export.h"

namespace Qev {

class IBlock;
class IObjectClass;

// The call of a block's destruction, as a module records it around what
// goes with the block (a plug-in's end, its library's unload).
inline constexpr const char* kBlockDestroyCall = "Destroy";

class QEV_EXPORT IThirdPartyLibraryClass {
public:
    // The file of the library, as the class was made from it.
    virtual const char* GetThirdPartyLibrary() const = 0;

protected:
    ~IThirdPartyLibraryClass() = default;
};

class QEV_EXPORT IBlockCallRecord {
public:
    // The calling thread is in the call `call` (a text that lives as long
    // as the process) of the block (null: of a block of the class being
    // made) until LeaveBlockCall with the token returned; calls nest.
    virtual void* EnterBlockCall(IBlock* block, const IObjectClass* blockClass, const char* call) = 0;
    virtual void LeaveBlockCall(void* token) = 0;

protected:
    ~IBlockCallRecord() = default;
};

class QEV_EXPORT IFatalSignalReport {
public:
    // From now on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
    // SIGTRAP, SIGSYS) writes one line to standard error and to the kernel
    // log's outputs naming the signal and the block call of the thread it
    // came on, with the plug-in's file; the process then ends with the
    // signal as it would have without the report. Once per process; again
    // does nothing.
    virtual void InstallFatalSignalReport() = 0;

protected:
    ~IFatalSignalReport() = default;
};

}  // namespace Qev
