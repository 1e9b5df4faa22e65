#pragma once
// The cases of one block class, run in the sweep's child process on a kernel
// of its own (with its device map: the simulated devices a switch turns on,
// and the sound server and display the sweep runs with, are found). Case 0
// runs the block with its defaults; each file the block reads, of a format
// the sweep makes (sweep_contents.h), takes each of its hostile contents;
// then each parameter in turn takes each of its hostile values
// (sweep_values.h), once set as a user sets it, once stored in a patch file
// that the patch storage loads, and once set while the block runs when a
// user may change it then. Each case makes a fresh block and runs its life
// as the engine would: Init, Check, Start, three Executes (the triggers fired
// and run-time values set while it runs), Stop and Done.
//
// Each input is given a value made by its own class's factory and init info
// (a picture, a series, a matrix, a spectrum, a 3D object ... of a valid
// shape); an input whose class is an interface, or a generic one that
// requires interfaces, one of a class that implements them; a generic input
// the usual classes, then every class of the catalogs: the first with which
// the defaults pass Init. A block whose Init still fails with its defaults
// is given a valid file of its format at each file it reads, in every case
// but those of that parameter. What a class needs beyond that, as its
// catalog's tests give it (files of other formats, inputs of their own
// shapes and classes, a simulated device's name, a peer), is a row of
// sweep_needs.h, given before the cases' own values.
//
// A case's faults: a life hook or a load that fails with no message of the
// block's own at any level (only the block base's "error in method" or an
// exception without a text), a loaded value left outside the parameter's declared
// domain, an exception that escapes to the host, an allocation refused under
// the process's memory limit (by operator new or the C library), a set while
// running that does not answer at once. A crash or a case that never ends is
// found by the parent.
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
    // Inputs given a shape ("id=BGRA": BGR, BW, BW32F, BGRA, 1CH, 2CH, 3CH,
    // a picture's followed by its size, ":<width>x<height>", a series' by
    // its samples, ":<samples>"; or a matrix's rows and columns, "4x2"), a
    // class of their own ("id=<catalog>::<class>"), an init info given as
    // its text form ("id=text": a list's or a labelled set's item class) or a
    // value ("id=text", the datatype's text form) instead of their own.
    std::vector<std::string> inputShapes;
    std::vector<std::string> inputClasses;
    std::vector<std::string> inputInits;
    std::vector<std::string> inputTexts;
    // Whether a block whose Init fails with the defaults is given what it
    // needs (a valid file of its format at each file to read) in every case.
    bool giveNeeds = true;
    // The walk of losses instead of the hostile values: after the start the
    // block loses what it opens or talks to (see RunLoss in sweep_child.cpp).
    bool losses = false;
    // Of the walk of losses, the walk of a sound server alone: the child runs
    // a JACK server of its own, stopped after the start.
    bool jackLosses = false;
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
// Prints "<catalog>\t<class>" for each block class of every catalog that the
// walk of losses has a case for (each class made once to read its
// parameters); with `jack`, of those whose signature declares a device
// parameter, or sound taken in and nothing given out: the classes the walk
// of a sound server runs.
int ListLossClasses(const std::string& kernelLibrary, const std::string& kernelFolder, bool jack = false);

// Prints "<catalog>\t<class>\t<parameter>\t<kind>\t<extensions>" for each
// text parameter of every block class of the kernel's catalogs that names a
// file or a folder the block opens, as the class declares it (what the
// parameter opens, pin_info::opens, or its file-name or folder layout): kind
// "write" for a file chosen with a save dialog, "read" for another file,
// "folder" for a folder; the extensions of its dialog's filter, ','-apart.
int ListOpenedFiles(const std::string& kernelLibrary, const std::string& kernelFolder);

}  // namespace Qev::sweep
