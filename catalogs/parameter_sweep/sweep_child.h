#pragma once
// The cases of one block class, run in the sweep's child process on a kernel
// of its own. Case 0 runs the block with its defaults; then each parameter in
// turn takes each of its hostile values (sweep_values.h), once set as a user
// sets it and once stored in a patch file that the patch storage loads. Each
// case makes a fresh block and runs its life as the engine would: Init, Check,
// Start, three Executes on a default value at each input (the triggers fired
// and run-time parameters set while it runs), Stop and Done.
//
// A case's faults: a life hook or a load that fails with no message of the
// block's own at any level (only the block base's "error in method" or an
// exception without a text), a loaded value left outside the parameter's declared
// domain, an exception that escapes to the host, an allocation refused under
// the process's memory limit. A crash or a case that never ends is found by
// the parent.
#include <string>
#include <vector>

namespace Qev::sweep {

struct ClassRun {
    std::string kernelLibrary;  // the kernel library to load
    std::string kernelFolder;   // its folder, with the registered catalogs
    std::string workFolder;     // where the hostile files and patch files go
    std::string catalogID;
    std::string classID;
    int firstCase = 0;
    std::string onlyCase;  // the label of the one case to run, or empty for all from firstCase
    // Set on every fresh block before its case, in order, as "id=text" (the
    // parameter's text form; "id=" fires a trigger): a mode that declares the
    // parameters a case is about, a file to load.
    std::vector<std::string> presets;
    // Inputs given a shape ("id=BGRA": BGR, BW, BW32F, BGRA, 1CH, 2CH, 3CH)
    // or a value ("id=text", the datatype's text form) instead of their own.
    std::vector<std::string> inputShapes;
    std::vector<std::string> inputTexts;
};

// Runs the cases and reports them on the report pipe; the exit status.
int RunClass(const ClassRun& run);

// Prints "<catalog>\t<class>" for each block class of the module's
// signature (for a module of the older kind, which has none, of the catalogs
// the kernel made from its factory), or of every catalog the kernel loaded
// ("kernel" first).
int ListModuleClasses(const std::string& modulePath, const std::string& kernelLibrary,
                      const std::string& kernelFolder);
int ListKernelClasses(const std::string& kernelLibrary, const std::string& kernelFolder);

}  // namespace Qev::sweep
