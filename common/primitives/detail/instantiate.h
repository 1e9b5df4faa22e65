#pragma once
// Lists used by the sources to instantiate their templates once for every
// sample type and layout the system calls.

#define PRIM_FOR_LAYOUTS(M, T) M(T, ::prim::Ch::C1) M(T, ::prim::Ch::C3) M(T, ::prim::Ch::C4) M(T, ::prim::Ch::AC4)
#define PRIM_FOR_IMAGE_TYPES(M) M(::prim::u8) M(::prim::u16) M(::prim::s16) M(::prim::s32) M(::prim::f32)
