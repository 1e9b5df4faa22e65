// qev_curl_on_demand.so: the libcurl-gnutls functions that the XML parser
// library calls, in a shared object of libcurl-gnutls's own SONAME and symbol
// version. Debian's parser library links libcurl-gnutls for the documents it
// opens by network URL, and with it curl's TLS, Kerberos and LDAP libraries,
// which the dynamic loader would otherwise map, relocate and initialise at
// every start of a host. The kernel loader maps this object before the
// kernel: the parser's dependency is then met by it (the loader matches the
// SONAME), and the real library is opened, with its own dependencies, only
// when the parser first uses a network URL.
//
// Until then, the parser's global initialisation is only counted; the real
// library receives it, as often, before its first call. Should the real
// library not open, handles are null and calls fail with curl's own codes for
// a library that could not initialise.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <mutex>

#ifndef QEV_REAL_CURL_LIBRARY
#error "QEV_REAL_CURL_LIBRARY names the real libcurl-gnutls file"
#endif

namespace {

// The codes of curl's interface that the stand-in returns by itself.
constexpr int kCurleOk = 0;
constexpr int kCurleFailedInit = 2;
constexpr int kCurlmBadHandle = 1;
// The ranges of curl's option numbers by the type of their argument.
constexpr int kObjectPointOptions = 10000;
constexpr int kOffTOptions = 30000;
constexpr int kBlobOptions = 40000;

struct RealCurl {
    int (*globalInit)(long);
    void (*globalCleanup)();
    void* (*easyInit)();
    void (*easyCleanup)(void*);
    int (*easySetopt)(void*, int, ...);
    int (*easyGetinfo)(void*, int, ...);
    void* (*multiInit)();
    int (*multiCleanup)(void*);
    int (*multiAddHandle)(void*, void*);
    int (*multiRemoveHandle)(void*, void*);
    int (*multiPerform)(void*, int*);
    int (*multiFdset)(void*, void*, void*, void*, int*);
    int (*multiTimeout)(void*, long*);
    void* (*multiInfoRead)(void*, int*);
    void* (*slistAppend)(void*, const char*);
    void (*slistFreeAll)(void*);
};

std::mutex g_lock;
const RealCurl* g_real = nullptr;  // set once, under the lock, never reset
bool g_opened = false;             // the real library was tried
long g_pendingFlags = 0;           // of the initialisations counted so far
int g_pendingInits = 0;

template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    void* address = dlsym(library, name);
    function = reinterpret_cast<Function>(address);
    return address != nullptr;
}

// The real library, opened at the first call that needs it; null when it
// cannot be opened or lacks a function. The stand-in is mapped locally (never
// into the process's global scope), so the real library's lookups of its own
// functions never reach the stand-in's functions of the same names.
const RealCurl* Real()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_opened)
        return g_real;
    g_opened = true;
    void* library = dlopen(QEV_REAL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static RealCurl real;
    const bool complete =
        Resolve(library, "curl_global_init", real.globalInit) &&
        Resolve(library, "curl_global_cleanup", real.globalCleanup) &&
        Resolve(library, "curl_easy_init", real.easyInit) &&
        Resolve(library, "curl_easy_cleanup", real.easyCleanup) &&
        Resolve(library, "curl_easy_setopt", real.easySetopt) &&
        Resolve(library, "curl_easy_getinfo", real.easyGetinfo) &&
        Resolve(library, "curl_multi_init", real.multiInit) &&
        Resolve(library, "curl_multi_cleanup", real.multiCleanup) &&
        Resolve(library, "curl_multi_add_handle", real.multiAddHandle) &&
        Resolve(library, "curl_multi_remove_handle", real.multiRemoveHandle) &&
        Resolve(library, "curl_multi_perform", real.multiPerform) &&
        Resolve(library, "curl_multi_fdset", real.multiFdset) &&
        Resolve(library, "curl_multi_timeout", real.multiTimeout) &&
        Resolve(library, "curl_multi_info_read", real.multiInfoRead) &&
        Resolve(library, "curl_slist_append", real.slistAppend) &&
        Resolve(library, "curl_slist_free_all", real.slistFreeAll);
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    // The library stays for the rest of the process: handles made by it
    // outlive any one caller.
    for (; g_pendingInits > 0; --g_pendingInits)
        real.globalInit(g_pendingFlags);
    g_real = &real;
    return g_real;
}

// The real library when it is already open, without opening it.
const RealCurl* OpenedReal()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_real;
}

}  // namespace

#define QEV_CURL_EXPORT extern "C" __attribute__((visibility("default")))

QEV_CURL_EXPORT int curl_global_init(long flags)
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        if (!g_real) {
            g_pendingFlags |= flags;
            ++g_pendingInits;
            return kCurleOk;
        }
    }
    return g_real->globalInit(flags);
}

QEV_CURL_EXPORT void curl_global_cleanup()
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        if (!g_real) {
            if (g_pendingInits > 0)
                --g_pendingInits;
            return;
        }
    }
    g_real->globalCleanup();
}

QEV_CURL_EXPORT void* curl_easy_init()
{
    const RealCurl* real = Real();
    return real ? real->easyInit() : nullptr;
}

QEV_CURL_EXPORT void curl_easy_cleanup(void* handle)
{
    if (const RealCurl* real = OpenedReal())
        real->easyCleanup(handle);
}

// The option's one argument is passed on with the type its number stands for.
QEV_CURL_EXPORT int curl_easy_setopt(void* handle, int option, ...)
{
    const RealCurl* real = Real();
    if (!real)
        return kCurleFailedInit;
    va_list arguments;
    va_start(arguments, option);
    int result;
    if (option < kObjectPointOptions)
        result = real->easySetopt(handle, option, va_arg(arguments, long));
    else if (option >= kOffTOptions && option < kBlobOptions)
        result = real->easySetopt(handle, option, va_arg(arguments, std::int64_t));
    else
        result = real->easySetopt(handle, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

// Every kind of information is written through the one pointer given.
QEV_CURL_EXPORT int curl_easy_getinfo(void* handle, int info, ...)
{
    const RealCurl* real = Real();
    if (!real)
        return kCurleFailedInit;
    va_list arguments;
    va_start(arguments, info);
    const int result = real->easyGetinfo(handle, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

QEV_CURL_EXPORT void* curl_multi_init()
{
    const RealCurl* real = Real();
    return real ? real->multiInit() : nullptr;
}

QEV_CURL_EXPORT int curl_multi_cleanup(void* multi)
{
    const RealCurl* real = OpenedReal();
    return real ? real->multiCleanup(multi) : kCurlmBadHandle;
}

QEV_CURL_EXPORT int curl_multi_add_handle(void* multi, void* handle)
{
    const RealCurl* real = Real();
    return real ? real->multiAddHandle(multi, handle) : kCurlmBadHandle;
}

QEV_CURL_EXPORT int curl_multi_remove_handle(void* multi, void* handle)
{
    const RealCurl* real = OpenedReal();
    return real ? real->multiRemoveHandle(multi, handle) : kCurlmBadHandle;
}

QEV_CURL_EXPORT int curl_multi_perform(void* multi, int* running)
{
    const RealCurl* real = Real();
    return real ? real->multiPerform(multi, running) : kCurlmBadHandle;
}

QEV_CURL_EXPORT int curl_multi_fdset(void* multi, void* readSet, void* writeSet, void* errorSet, int* maximum)
{
    const RealCurl* real = Real();
    return real ? real->multiFdset(multi, readSet, writeSet, errorSet, maximum) : kCurlmBadHandle;
}

QEV_CURL_EXPORT int curl_multi_timeout(void* multi, long* milliseconds)
{
    const RealCurl* real = Real();
    return real ? real->multiTimeout(multi, milliseconds) : kCurlmBadHandle;
}

QEV_CURL_EXPORT void* curl_multi_info_read(void* multi, int* queued)
{
    const RealCurl* real = Real();
    return real ? real->multiInfoRead(multi, queued) : nullptr;
}

QEV_CURL_EXPORT void* curl_slist_append(void* list, const char* text)
{
    const RealCurl* real = Real();
    return real ? real->slistAppend(list, text) : nullptr;
}

QEV_CURL_EXPORT void curl_slist_free_all(void* list)
{
    if (const RealCurl* real = OpenedReal())
        real->slistFreeAll(list);
}
