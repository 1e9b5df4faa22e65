#pragma once
// The system's time records as the date functions exchange them: the same
// fields, the same meaning and the same sizes as the Win32 records.
#include "common/base/win32.h"

// 100-nanosecond ticks since 1601-01-01 00:00:00, as two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// A broken-down date and time to the millisecond; wDayOfWeek is 0 for Sunday.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// OLE automation date: days since 1899-12-30 00:00:00; the fraction is the time
// of day (for negative values, of the absolute value).
using DATE = double;
