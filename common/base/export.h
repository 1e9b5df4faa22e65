#pragma once
// Symbols are hidden by default in every module of the tree. QEV_EXPORT marks
// what another module must see: entry points, and classes whose type
// information crosses a module boundary (exceptions, interfaces).
#define QEV_EXPORT __attribute__((visibility("default")))
#define QEV_EXTERN_C extern "C" QEV_EXPORT
