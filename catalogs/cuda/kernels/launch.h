#pragma once
// How every kernel of the catalogue is launched and run.
//
// A kernel is a struct with its name, the types of its parameters (Params, in
// declaration order), the region its grid covers (Extent: width and height in
// pixels) and Pixel(x, y, parameters...), the work of the thread at (x, y).
// The same Pixel is the body of the device code and of the CPU reference
// function: the thread leaves alone every position outside the region.
//
// A launch: the block dimensions bx, by, bz come from the image's launch
// settings (three 32-bit integers, read as unsigned), fitted to the region
// where it is taller than a grid of that block reaches (FitBlock); the grid is
// ceil(width / bx) x ceil(height / by) x 1 in unsigned arithmetic; the
// parameters are packed into one argument block, each at the next offset that
// is a multiple of its own size, and the runtime is handed the address of
// each; its status is returned. On the CPU reference device the kernel reads
// its parameters back from those addresses and runs Pixel over the region, row
// by row, once per pixel (the threads along z beyond the first do nothing).
// The kernels' types are visible outside the library (namespace cuda), so
// that a launcher made there is the one every caller links.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

#include "catalogs/cuda/kernels/pixel.h"
#include "common/base/export.h"
#include "libs/cuda_runtime/cuda_runtime.h"

namespace [[gnu::visibility("default")]] cuda {

using Qev::cuda_runtime::cudaError_t;
using Qev::cuda_runtime::dim3;

// The grid that gives one thread to every pixel of width x height.
constexpr dim3 GridFor(int width, int height, unsigned bx, unsigned by)
{
    return dim3{(static_cast<unsigned>(width) + bx - 1u) / bx, (static_cast<unsigned>(height) + by - 1u) / by, 1u};
}

// The rows of blocks a grid has at the most on every device.
constexpr unsigned kMaxGridRows = 65535;

// The block of a launch over height rows: the settings' bx x by, or where
// ceil(height / by) rows of blocks are more than a grid holds, blocks of
// ceil(height / kMaxGridRows) rows and as many columns as keep the settings'
// number of threads (at least one). A region too tall even then is refused
// by the device, as any block it cannot run.
constexpr void FitBlock(unsigned& bx, unsigned& by, int height)
{
    const unsigned long long rows = height > 0 ? static_cast<unsigned long long>(height) : 0ull;
    if (by == 0 || (rows + by - 1) / by <= kMaxGridRows)
        return;
    const unsigned long long threads = static_cast<unsigned long long>(bx) * by;
    const unsigned long long tall = (rows + kMaxGridRows - 1) / kMaxGridRows;
    by = static_cast<unsigned>(tall);
    bx = static_cast<unsigned>(std::max<unsigned long long>(1, threads / tall));
}

// The offsets of arguments of these sizes in an argument block: each at the
// next multiple of its own size.
template <std::size_t Count>
constexpr std::array<std::size_t, Count> ArgumentOffsets(const std::array<std::size_t, Count>& sizes)
{
    std::array<std::size_t, Count> offsets{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        next = (next + sizes[i] - 1) / sizes[i] * sizes[i];
        offsets[i] = next;
        next += sizes[i];
    }
    return offsets;
}

// The packed arguments of one launch and the address of each.
template <class... A>
struct ArgumentBlock {
    static constexpr std::size_t kCount = sizeof...(A);
    static constexpr std::array<std::size_t, kCount> kOffsets = ArgumentOffsets<kCount>({sizeof(A)...});
    static constexpr std::size_t kBytes = kCount == 0 ? 1 : kOffsets[kCount - 1] + std::max({sizeof(A)...});

    explicit ArgumentBlock(const A&... values)
    {
        std::size_t i = 0;
        ((std::memcpy(bytes + kOffsets[i], &values, sizeof(A)), addresses[i] = bytes + kOffsets[i], ++i), ...);
    }
    ArgumentBlock(const ArgumentBlock&) = delete;
    ArgumentBlock& operator=(const ArgumentBlock&) = delete;

    alignas(8) unsigned char bytes[kBytes] = {};
    void* addresses[kCount == 0 ? 1 : kCount] = {};
};

template <class Tuple>
struct BlockOf;
template <class... A>
struct BlockOf<std::tuple<A...>> {
    using type = ArgumentBlock<A...>;
};

// The parameters of a kernel read back from the addresses of a launch.
template <class Tuple, std::size_t... I>
Tuple ReadArguments(void** args, std::index_sequence<I...>)
{
    Tuple values;
    ((std::memcpy(&std::get<I>(values), args[I], sizeof(std::tuple_element_t<I, Tuple>))), ...);
    return values;
}

// Pixel over one row's positions 0..columns-1, the work of the threads of a
// row of the grid.
template <class K>
struct RowsOf {
    template <class... P>
    static void Rows(int y, int columns, const P&... p)
    {
        for (int x = 0; x < columns; ++x)
            K::Pixel(x, y, p...);
    }
};

// Whether the CPU reference device runs each kernel's per-pixel code, the
// device code's body, pixel by pixel instead of its row paths (false unless
// a test sets it, to hold the two side by side).
bool PerPixelCodeOnly();
void UsePerPixelCodeOnly(bool only);

// The CPU reference function of kernel K.
template <class K>
void RunOnCpu(dim3 grid, dim3 block, void** args)
{
    using Params = typename K::Params;
    const Params params = ReadArguments<Params>(args, std::make_index_sequence<std::tuple_size_v<Params>>());
    const auto [width, height] = std::apply([](const auto&... p) { return K::Extent(p...); }, params);
    if (width <= 0 || height <= 0)
        return;
    // The threads of the grid that meet the region (the others return at once).
    const unsigned long long gridColumns = static_cast<unsigned long long>(grid.x) * block.x;
    const unsigned long long gridRows = static_cast<unsigned long long>(grid.y) * block.y;
    const int columns = static_cast<int>(std::min<unsigned long long>(gridColumns, static_cast<unsigned>(width)));
    const int rows = static_cast<int>(std::min<unsigned long long>(gridRows, static_cast<unsigned>(height)));
    const bool perPixel = PerPixelCodeOnly();
    std::apply(
        [&](const auto&... p) {
            for (int y = 0; y < rows; ++y)
                perPixel ? RowsOf<K>::Rows(y, columns, p...) : K::Rows(y, columns, p...);
        },
        params);
}

#if defined(QEV_CUDA_DEVICE_CODE)
// The host entry of kernel K's device code, made by its family's device unit
// (device.cuh).
template <class K>
const void* DeviceEntryOf();

// The address by which the runtime knows kernel K: its device code's host
// entry (the CPU reference device runs the CPU function registered with it).
template <class K>
const void* EntryOf()
{
    return DeviceEntryOf<K>();
}
#else
// The address by which the runtime knows kernel K: its CPU function's.
template <class K>
const void* EntryOf()
{
    return reinterpret_cast<const void*>(&RunOnCpu<K>);
}
#endif

// One launch of K over the region its parameters give.
template <class K, class... A>
cudaError_t Launch(const int* launchSettings, const A&... arguments)
{
    static_assert(sizeof...(A) == std::tuple_size_v<typename K::Params>, "a kernel's parameters, in order");
    unsigned bx = static_cast<unsigned>(launchSettings[0]);
    unsigned by = static_cast<unsigned>(launchSettings[1]);
    const unsigned bz = static_cast<unsigned>(launchSettings[2]);
    if (bx == 0 || by == 0)
        return Qev::cuda_runtime::cudaErrorInvalidConfiguration;
    const typename K::Params params(arguments...);
    const auto [width, height] = std::apply([](const auto&... p) { return K::Extent(p...); }, params);
    FitBlock(bx, by, height);
    const dim3 grid = GridFor(width, height, bx, by);
    typename BlockOf<typename K::Params>::type block = std::apply(
        [](const auto&... p) { return typename BlockOf<typename K::Params>::type(p...); }, params);
    return Qev::cuda_runtime::cudaLaunchKernel(EntryOf<K>(), grid, dim3{bx, by, bz}, block.addresses);
}

// The launcher of a kernel: the launch settings, then exactly its
// parameters. Defined in the library alone (registration.h), so that a kernel
// and its launches have one entry address in the process.
template <class K, class Params = typename K::Params>
struct LauncherOf;
template <class K, class... P>
struct LauncherOf<K, std::tuple<P...>> {
    QEV_EXPORT static cudaError_t Run(const int* launchSettings, P... parameters);
};

}  // namespace cuda
