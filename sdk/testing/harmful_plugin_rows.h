#pragma once
// One row of the tables of plug-ins that pass the scan's first questions and
// do their harm later (sdk/testing/plugin_scan_runs.h, editor_run.h): QevQuery
// lists the catalog with exit 0 and names the file the scan refused with its
// reason (or lists its class); QevConsole on a patch of the plug-in refuses it
// at load naming the file (the block kept by a placeholder, the patch run to
// its end), or ends with the signal and one line on standard error and in
// its log naming the block, the call and the file (for a harm on a thread
// of the plug-in's own, the plug-in whose code faulted), or ends by itself
// (a call that never returns, a value forced within its bounds) with its
// status and the block's class named; QevraGUI opens the patch
// and stays up, or, for a plug-in whose harm no scan can see (it does it
// only outside the scanner, as the block is made), ends with the same line.
#include <signal.h>

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/testing/editor_run.h"
#include "sdk/testing/plugin_scan_runs.h"

namespace Qev::testing {

struct HarmRow {
    const char* plugin;   // the plug-in's file name without ".so", its class id after the prefix
    const char* refusal;  // the scan's reason for refusing it; null for one it lists
    int signal;           // the signal its harm ends a host with (0: none)
    // The call the harm comes in; null, with a signal, for a harm on a
    // thread of the plug-in's own (no block's call): the line names the
    // plug-in whose code faulted.
    const char* call;
    // A harm the console ends without a signal: its status (the stop's 251
    // for a call that never returns, 249 for a value forced within its
    // bounds) and what its error stream says, the plug-in named by its
    // block's class; 0 for none.
    int status = 0;
    const char* said = nullptr;
};

inline void PrintTo(const HarmRow& row, std::ostream* out) { *out << row.plugin; }

// The fixture of a table: one kernel folder of all its plug-ins (one scan)
// and the listing of the catalog, for the whole suite (Tag: the suite).
template <class Tag>
class HarmTable : public ::testing::TestWithParam<HarmRow> {
protected:
    // `fill` copies the plug-ins and writes the settings.
    static void Prepare(const std::string& catalogID, const std::function<void(PluginScanRuns&)>& fill)
    {
        // A sanitizer build's hosts leave the plug-in's signals to the
        // system's default after the report, as a plain build's do.
        s_runs = new PluginScanRuns({"ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                                     "handle_sigill=0:handle_abort=0"});
        fill(*s_runs);
        s_query = new PluginScanRuns::Run(s_runs->Query(catalogID));
    }
    static void TearDownTestSuite()
    {
        delete s_query;
        s_query = nullptr;
        delete s_runs;
        s_runs = nullptr;
    }

    inline static PluginScanRuns* s_runs = nullptr;
    inline static PluginScanRuns::Run* s_query = nullptr;
};

inline const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

// What the catalog's texts say of its plug-ins.
struct HarmCatalog {
    std::string catalogID;   // "FreeFrame"
    std::string classID;     // of the row's plug-in
    std::string refusedNote; // the log's start of a refusal: "The FreeFrame plugin \""
    std::string label;       // of the plug-in's block in the patch
};

// The row through the listing `query`, a console run on `patch` and the editor.
inline void ExpectNoHostGoesDownUnnamed(const PluginScanRuns& runs, const PluginScanRuns::Run& query,
                                        const HarmRow& row, const HarmCatalog& catalog, const std::string& file,
                                        const std::string& patch)
{
    using ::testing::HasSubstr;
    using ::testing::Not;
    ASSERT_EQ(query.status, 0) << query.err;
    if (row.refusal) {
        EXPECT_THAT(query.out, HasSubstr("Refused plug-in: " + catalog.catalogID + ", \"" + file + "\": " + row.refusal));
        EXPECT_THAT(query.out, Not(HasSubstr("Processing block: " + catalog.catalogID + ", " + catalog.classID + "\n")));
    } else {
        EXPECT_THAT(query.out, HasSubstr("Processing block: " + catalog.catalogID + ", " + catalog.classID + "\n"));
    }

    // A block being made has no label yet, one being destroyed none any more
    // (its patch has let it go).
    const bool made = row.call && std::string(row.call) == "Create";
    const bool unlabelled = made || (row.call && std::string(row.call) == "Destroy");

    // QevQuery making the class's block: it documents it, or (a plug-in that
    // crashes as its block is made) ends with the signal, named.
    const PluginScanRuns::Run instantiated =
        runs.Start({QEV_QUERY, "--text_out", "--block_instantiate", "--catalog=" + catalog.catalogID,
                    "--class=" + catalog.classID, "--kernel=" + ConsoleKernelLibrary(), "blocks"},
                   "instantiate");
    const std::string fatal = std::string("Fatal signal ") + SignalName(row.signal) + " (" + std::to_string(row.signal) + ")";
    const std::string line =
        row.call ? fatal + " in the block " + (unlabelled ? std::string() : "\"" + catalog.label + "\" ") + "(" +
                       catalog.catalogID + ", " + catalog.classID + "), call " + row.call + ", plug-in \"" + file +
                       "\": the program ends.\n"
                 : fatal + " in the code of the plug-in \"" + file + "\", outside the call of any block: the program ends.\n";
    if (made) {
        EXPECT_EQ(instantiated.status, 128 + row.signal) << instantiated.err << instantiated.out;
        EXPECT_THAT(instantiated.err, HasSubstr("Fatal signal " + std::string(SignalName(row.signal)) +
                                                " (" + std::to_string(row.signal) + ") in the block (" +
                                                catalog.catalogID + ", " + catalog.classID + "), call Create"));
    } else {
        EXPECT_EQ(instantiated.status, 0) << instantiated.err << instantiated.out;
    }

    const PluginScanRuns::Run console = runs.Console(patch, row.refusal ? 1.0 : row.status ? 5.0 : 10.0);
    if (row.status) {
        // Ended by the console itself, the plug-in named by its block's class.
        EXPECT_EQ(console.status, row.status) << console.err << console.out;
        EXPECT_THAT(console.err, HasSubstr(row.said)) << console.out;
        EXPECT_THAT(console.err, HasSubstr("(" + catalog.catalogID + ", " + catalog.classID + ")"));
        EXPECT_THAT(console.err, Not(HasSubstr("Fatal signal")));
    } else if (row.refusal) {
        // Refused at load: the file and the reason named, the block kept by a
        // placeholder that does not run. The patch runs its time, but every
        // block that ends it hangs on the placeholder: an error of its run
        // (the console's 249), with the placeholder named as the cause.
        EXPECT_EQ(console.status, 249) << console.err << console.out;
        EXPECT_THAT(console.err, HasSubstr("Nothing of the patch runs to its end: every block that ends it is "
                                           "excluded from execution (\"" +
                                           catalog.label + "\": it stands in for a block whose class could not be made"));
        EXPECT_THAT(console.out, HasSubstr(catalog.refusedNote + file + "\" is refused: " + row.refusal));
        EXPECT_THAT(console.out, HasSubstr("Class identifier (ClassID) of the searched item was \"" +
                                           catalog.classID + "\""));
        EXPECT_THAT(console.out, HasSubstr(catalog.label + " (kernel, block_placeholder)"));
        EXPECT_THAT(console.err, Not(HasSubstr("Fatal signal")));
    } else {
        // The console ends with the signal, named once on its standard error
        // and in its log (its standard output here).
        EXPECT_EQ(console.status, 128 + row.signal) << console.err << console.out;
        EXPECT_THAT(console.err, HasSubstr(line));
        EXPECT_EQ(console.err.find("Fatal signal"), console.err.rfind("Fatal signal")) << console.err;
        EXPECT_THAT(console.out, HasSubstr(line)) << console.out;
    }

    const EditorRun editor =
        OpenInEditor(runs, patch, "harm_" + catalog.catalogID + "_" + row.plugin + ".png");
    if (row.signal && made) {
        // Made as the patch opens: the editor ends with the same line.
        EXPECT_EQ(editor.status, 128 + row.signal) << editor.err;
        EXPECT_THAT(editor.err, HasSubstr(line));
    } else {
        EXPECT_TRUE(editor.shown) << editor.err;
        EXPECT_TRUE(editor.stayedUp) << editor.status << "\n" << editor.err;
    }
}

}  // namespace Qev::testing
