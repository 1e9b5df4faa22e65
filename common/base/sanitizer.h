#pragma once
// QEV_ADDRESS_SANITIZER is 1 in a build under the address sanitizer, 0
// otherwise, whichever the compiler: g++ says so with __SANITIZE_ADDRESS__,
// clang only through __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define QEV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QEV_ADDRESS_SANITIZER
#define QEV_ADDRESS_SANITIZER 0
#endif
