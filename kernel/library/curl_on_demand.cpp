// qev_curl_on_demand.so: a shared object of libcurl-gnutls's own SONAME and
// symbol version, with every function of that library. Debian's XML parser
// library links libcurl-gnutls for the documents it opens by network URL, and
// with it curl's TLS, Kerberos and LDAP libraries, which the dynamic loader
// would otherwise map, relocate and initialise at every start of a host. The
// kernel loader maps this object before the kernel: the parser's dependency,
// and that of any library loaded later that links curl, is then met by it
// (the loader matches the SONAME), and the real library is opened, with its
// own dependencies, only when curl is first really used.
//
// Until then, the parser's global initialisation is only counted; the real
// library receives it, as often, before its first call. The functions the
// parser calls are written out here: should the real library not open, they
// fail with curl's own codes for a library that could not initialise. Every
// other function of the library (the list is made by the build from the real
// library's exports, curl_on_demand_forwards.inc) is a forward that jumps to
// the real function, whatever its arguments; should the real library not
// open, it says so and ends the process, as the loader would have at start.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
    void* library;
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
char g_openError[256] = {};        // why it did not open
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
    if (!library) {
        const char* error = dlerror();
        std::snprintf(g_openError, sizeof g_openError, "%s", error ? error : "it does not open");
        return nullptr;
    }
    static RealCurl real;
    real.library = library;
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
        std::snprintf(g_openError, sizeof g_openError, "%s lacks a function of curl's interface", QEV_REAL_CURL_LIBRARY);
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

// --- forwards of the other functions -------------------------------------------
#if QEV_CURL_FORWARDS

namespace {

const char* const kForwardNames[] = {
#define QEV_CURL_FORWARD(index, name) #name,
#include "curl_on_demand_forwards.inc"
#undef QEV_CURL_FORWARD
};

}  // namespace

// The real address of each forward's function, once its first call found it.
extern "C" {
__attribute__((visibility("hidden"))) void* qev_curl_forwards[std::size(kForwardNames)];
}

// The first call of a forward: the real function's address, remembered for the
// calls after it. Nothing to return to when there is none: the caller's
// library needs curl, which is not there.
extern "C" __attribute__((visibility("hidden"))) void* qev_curl_forward_resolve(unsigned index)
{
    const char* name = kForwardNames[index];
    const RealCurl* real = Real();
    void* address = real ? dlsym(real->library, name) : nullptr;
    if (!address) {
        std::fprintf(stderr, "qev_curl_on_demand: %s of %s cannot be called: %s\n", name, QEV_REAL_CURL_LIBRARY,
                     real ? "the library lacks it" : g_openError);
        std::abort();
    }
    __atomic_store_n(&qev_curl_forwards[index], address, __ATOMIC_RELEASE);
    return address;
}

// Each forward jumps to its real function once known, else to the first call's
// path with its number in r11 (no argument is passed in it). That path keeps
// every register that may carry arguments (the count of vector registers of
// a variable argument list in rax among them) and leaves the stack as it found
// it, so that the real function gets the call exactly as it was made.
#define QEV_CURL_FORWARD(index, name)                         \
    ".globl " #name "\n"                                       \
    ".type " #name ", @function\n" #name ":\n"                 \
    "    movq qev_curl_forwards+8*" #index "(%rip), %r11\n"    \
    "    testq %r11, %r11\n"                                   \
    "    jz 1f\n"                                              \
    "    jmp *%r11\n"                                          \
    "1:  movl $" #index ", %r11d\n"                            \
    "    jmp qev_curl_forward_first_call\n"                    \
    ".size " #name ", .-" #name "\n"

__asm__(
    ".pushsection .text\n"
    ".p2align 4\n"
    ".type qev_curl_forward_first_call, @function\n"
    "qev_curl_forward_first_call:\n"
    "    pushq %rbp\n"
    "    movq %rsp, %rbp\n"
    "    pushq %rdi\n"
    "    pushq %rsi\n"
    "    pushq %rdx\n"
    "    pushq %rcx\n"
    "    pushq %r8\n"
    "    pushq %r9\n"
    "    pushq %rax\n"
    "    pushq %r11\n"
    "    subq $128, %rsp\n"
    "    movdqu %xmm0, 0(%rsp)\n"
    "    movdqu %xmm1, 16(%rsp)\n"
    "    movdqu %xmm2, 32(%rsp)\n"
    "    movdqu %xmm3, 48(%rsp)\n"
    "    movdqu %xmm4, 64(%rsp)\n"
    "    movdqu %xmm5, 80(%rsp)\n"
    "    movdqu %xmm6, 96(%rsp)\n"
    "    movdqu %xmm7, 112(%rsp)\n"
    "    movl %r11d, %edi\n"
    "    call qev_curl_forward_resolve\n"
    "    movq %rax, %r11\n"
    "    movdqu 0(%rsp), %xmm0\n"
    "    movdqu 16(%rsp), %xmm1\n"
    "    movdqu 32(%rsp), %xmm2\n"
    "    movdqu 48(%rsp), %xmm3\n"
    "    movdqu 64(%rsp), %xmm4\n"
    "    movdqu 80(%rsp), %xmm5\n"
    "    movdqu 96(%rsp), %xmm6\n"
    "    movdqu 112(%rsp), %xmm7\n"
    "    addq $136, %rsp\n"
    "    popq %rax\n"
    "    popq %r9\n"
    "    popq %r8\n"
    "    popq %rcx\n"
    "    popq %rdx\n"
    "    popq %rsi\n"
    "    popq %rdi\n"
    "    popq %rbp\n"
    "    jmp *%r11\n"
    ".size qev_curl_forward_first_call, .-qev_curl_forward_first_call\n"
#include "curl_on_demand_forwards.inc"
    ".popsection\n");
#undef QEV_CURL_FORWARD

#endif  // QEV_CURL_FORWARDS
