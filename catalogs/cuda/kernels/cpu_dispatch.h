#pragma once
// The CPU reference device's row loops on the widest vector unit the
// processor has: the tree is built for the baseline x86-64 (SSE2), so a loop
// that gains from AVX2 is compiled a second time for it, with everything it
// calls inlined, and chosen at run time. Both forms do the same float and
// integer operations in the same order (AVX2 alone brings no fused
// multiply-add), so their results are the same bit for bit. Device code
// (never run through these) sees the plain call.
namespace [[gnu::visibility("default")]] cuda {

#if !defined(__CUDACC__) && (defined(__x86_64__) || defined(__i386__))
// Whether the baseline forms run even where AVX2 is present (false unless a
// test sets it, to check those forms on this processor too).
bool BaselineVectorsOnly();
void UseBaselineVectorsOnly(bool only);

// Whether this processor runs AVX2 code (and the AVX2 forms are in use).
inline bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !BaselineVectorsOnly();
}

template <class F, class... A>
[[gnu::target("avx2"), gnu::flatten]] void RunWithAvx2(const F& f, A... a)
{
    f(a...);
}
template <class F, class... A>
[[gnu::flatten]] void RunOnBaseline(const F& f, A... a)
{
    f(a...);
}

// f(a...) compiled for AVX2 where the processor has it, else for the baseline.
template <class F, class... A>
void RunOnWidestVectors(const F& f, A... a)
{
    if (CpuHasAvx2())
        RunWithAvx2(f, a...);
    else
        RunOnBaseline(f, a...);
}
#else
inline bool CpuHasAvx2() { return false; }
template <class F, class... A>
void RunOnWidestVectors(const F& f, A... a)
{
    f(a...);
}
#endif

}  // namespace cuda
