// The 3D object's binary form and copy on the generator's rectangle grids of
// 64 and 256 cells a side (4 225 and 66 049 vertices with colours and
// texture coordinates, 8 192 and 131 072 faces), each beside memcpy of as
// many bytes in the same run: into a new block (Serialize), into buffers
// that exist (Unserialize and CopyFrom into an object of the same shape);
// MakeRectangle filling the grid, per vertex.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogs/3d/testing/services_3d.h"
#include "kernel/objects/serialize_impl.h"

namespace {

using namespace Qev;

Obj3DCounts Grid(std::int32_t cells)
{
    const std::int32_t n = cells + 1;
    return {n * n, true, 1, n * n, 2 * cells * cells, 0, 0, 0, 0};
}

counted<IObj3D> GridObject(std::int32_t cells)
{
    counted<IObj3D> object = testing::NewObject(testing::Services3D(), Grid(cells));
    object->MakeRectangle(-1, -1, 0, 2, 2, 0xFF8040FF);
    return object;
}

std::uint32_t BlockSize(IObj3D& object)
{
    SERIALIZATION_BUFFER* block = object.Serialize();
    const std::uint32_t size = block->size;
    object.FreeSerializeBuffer(block);
    return size;
}

void Bytes(benchmark::State& state, std::uint64_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Serialize(benchmark::State& state)
{
    counted<IObj3D> object = GridObject(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        SERIALIZATION_BUFFER* block = object->Serialize();
        benchmark::DoNotOptimize(block);
        object->FreeSerializeBuffer(block);
    }
    Bytes(state, BlockSize(*object));
}

// A fresh block of the form's size filled from the arrays' bytes.
void BM_SerializeMemcpy(benchmark::State& state)
{
    counted<IObj3D> object = GridObject(static_cast<std::int32_t>(state.range(0)));
    const std::uint32_t size = BlockSize(*object);
    const std::vector<std::uint8_t> source(size, 1);
    for (auto _ : state) {
        SERIALIZATION_BUFFER* block = AllocSerializationBuffer(size);
        std::memcpy(SerializationBufferData(block), source.data(), size);
        benchmark::DoNotOptimize(block);
        FreeSerializationBuffer(&block);
    }
    Bytes(state, size);
}

void BM_Unserialize(benchmark::State& state)
{
    const auto cells = static_cast<std::int32_t>(state.range(0));
    counted<IObj3D> source = GridObject(cells);
    counted<IObj3D> target = testing::NewObject(testing::Services3D(), Grid(cells));
    SERIALIZATION_BUFFER* block = source->Serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(target->Unserialize(block));
    Bytes(state, block->size);
    source->FreeSerializeBuffer(block);
}

// Arrays of the block's size filled from it.
void BM_UnserializeMemcpy(benchmark::State& state)
{
    counted<IObj3D> source = GridObject(static_cast<std::int32_t>(state.range(0)));
    SERIALIZATION_BUFFER* block = source->Serialize();
    std::vector<std::uint8_t> arrays(block->size);
    for (auto _ : state) {
        std::memcpy(arrays.data(), SerializationBufferData(block), block->size);
        benchmark::DoNotOptimize(arrays.data());
        benchmark::ClobberMemory();
    }
    Bytes(state, block->size);
    source->FreeSerializeBuffer(block);
}

void BM_CopyFrom(benchmark::State& state)
{
    const auto cells = static_cast<std::int32_t>(state.range(0));
    counted<IObj3D> source = GridObject(cells);
    counted<IObj3D> target = testing::NewObject(testing::Services3D(), Grid(cells));
    for (auto _ : state)
        target->CopyFrom(source.get());
    Bytes(state, BlockSize(*source));
}

// The arrays' bytes between buffers of their own.
void BM_CopyFromMemcpy(benchmark::State& state)
{
    counted<IObj3D> source = GridObject(static_cast<std::int32_t>(state.range(0)));
    const std::uint32_t size = BlockSize(*source);
    const std::vector<std::uint8_t> from(size, 1);
    std::vector<std::uint8_t> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    Bytes(state, size);
}

void BM_MakeRectangle(benchmark::State& state)
{
    const auto cells = static_cast<std::int32_t>(state.range(0));
    counted<IObj3D> object = testing::NewObject(testing::Services3D(), Grid(cells));
    for (auto _ : state) {
        object->MakeRectangle(-1, -1, 0, 2, 2, 0xFF8040FF);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * object->GetVertexCount());
}

}  // namespace

BENCHMARK(BM_Serialize)->Arg(64)->Arg(256);
BENCHMARK(BM_SerializeMemcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_Unserialize)->Arg(64)->Arg(256);
BENCHMARK(BM_UnserializeMemcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_CopyFrom)->Arg(64)->Arg(256);
BENCHMARK(BM_CopyFromMemcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_MakeRectangle)->Arg(64)->Arg(256);
BENCHMARK_MAIN();
