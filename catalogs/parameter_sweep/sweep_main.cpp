// The sweep program: its tests (GoogleTest), or one of its child modes, which
// the tests start as processes of their own (sweep_protocol.h).
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_child.h"
#include "catalogs/parameter_sweep/sweep_protocol.h"
#include "common/base/sanitizer.h"

namespace {

// The values after each occurrence of the option.
std::vector<std::string> Options(int argc, char** argv, const char* name)
{
    std::vector<std::string> values;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            values.emplace_back(argv[++i]);
    return values;
}

// The value after the option, or the text given.
std::string Option(int argc, char** argv, const char* name, const char* otherwise = "")
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return otherwise;
}

// The address space of the child, taken before the kernel loads anything
// (the sanitizers keep their own limit, given in their options).
void LimitMemory(const std::string& bytes)
{
    const unsigned long long limit = std::strtoull(bytes.c_str(), nullptr, 10);
    if (limit == 0 || QEV_ADDRESS_SANITIZER)
        return;
    const rlimit space{limit, limit};
    if (::setrlimit(RLIMIT_AS, &space) != 0)
        std::perror("setrlimit");
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace Qev::sweep;
    if (argc >= 4 && std::strcmp(argv[1], kClassMode) == 0) {
        LimitMemory(Option(argc, argv, "--memory-limit"));
        ClassRun run;
        run.catalogID = argv[2];
        run.classID = argv[3];
        run.kernelLibrary = Option(argc, argv, "--kernel");
        run.kernelFolder = Option(argc, argv, "--kernel-folder");
        run.workFolder = Option(argc, argv, "--work", ".");
        run.firstCase = std::atoi(Option(argc, argv, "--from", "0").c_str());
        run.onlyCase = Option(argc, argv, "--only");
        run.presets = Options(argc, argv, "--preset");
        run.inputShapes = Options(argc, argv, "--input-shape");
        run.inputClasses = Options(argc, argv, "--input-class");
        run.inputInits = Options(argc, argv, "--input-init");
        run.inputTexts = Options(argc, argv, "--input-text");
        run.giveNeeds = Option(argc, argv, "--needs", "1") != "0";
        run.losses = Option(argc, argv, "--losses", "0") != "0";
        run.jackLosses = Option(argc, argv, "--jack-losses", "0") != "0";
        return RunClass(run);
    }
    if (argc >= 3 && std::strcmp(argv[1], kListModuleMode) == 0)
        return ListModuleClasses(argv[2], Option(argc, argv, "--kernel"), Option(argc, argv, "--kernel-folder"));
    if (argc >= 2 && std::strcmp(argv[1], kListLossesMode) == 0)
        return ListLossClasses(Option(argc, argv, "--kernel"), Option(argc, argv, "--kernel-folder"),
                               Option(argc, argv, "--jack", "0") != "0");
    if (argc >= 2 && std::strcmp(argv[1], kListKernelMode) == 0)
        return ListKernelClasses(Option(argc, argv, "--kernel"), Option(argc, argv, "--kernel-folder"));
    if (argc >= 2 && std::strcmp(argv[1], kListFilesMode) == 0)
        return ListOpenedFiles(Option(argc, argv, "--kernel"), Option(argc, argv, "--kernel-folder"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
