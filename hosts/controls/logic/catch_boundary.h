#pragma once
// Catch boundaries of the controls. No exception may leave a slot or an event
// handler of the window toolkit: each handler runs its body through
// CatchBoundary, which stops whatever the body throws, reports it and tells the
// handler to take its fallback.
#include <utility>

#include "common/base/export.h"

namespace tqc {

// Told of every exception a boundary stopped: where (the handler's name) and the
// exception's description. The default reporter writes one line to stderr.
using CaughtExceptionReporter = void (*)(const char* where, const char* description);

// Installs a reporter (null: the default) and returns the one it replaces.
QEV_EXPORT CaughtExceptionReporter SetCaughtExceptionReporter(CaughtExceptionReporter reporter) noexcept;

// Reports the exception being handled; call it only inside a catch block.
QEV_EXPORT void ReportCaughtException(const char* where) noexcept;

// Runs the body; true when it returned, false when it threw (the exception is
// reported and goes no further).
template <class Body>
bool CatchBoundary(const char* where, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ReportCaughtException(where);
        return false;
    }
}

}  // namespace tqc
