#include "hosts/controls/logic/catch_boundary.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "common/base/exceptions.h"

namespace tqc {

namespace {

void WriteToStandardError(const char* where, const char* description)
{
    std::fprintf(stderr, "TQControls: %s: %s\n", where, description);
}

std::atomic<CaughtExceptionReporter> g_reporter{&WriteToStandardError};

}  // namespace

CaughtExceptionReporter SetCaughtExceptionReporter(CaughtExceptionReporter reporter) noexcept
{
    return g_reporter.exchange(reporter ? reporter : &WriteToStandardError);
}

void ReportCaughtException(const char* where) noexcept
{
    const CaughtExceptionReporter report = g_reporter.load();
    // Each description is read while its exception lives.
    try {
        throw;
    } catch (const CTQException& e) {
        const char* text = e.GetDescription();
        report(where, text ? text : "<exception without description>");
    } catch (const std::exception& e) {
        report(where, e.what());
    } catch (...) {
        report(where, "unknown exception");
    }
}

}  // namespace tqc
