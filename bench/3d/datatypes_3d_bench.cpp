// The 3D object's binary form and copy on the generator's rectangle grids of
// 64 and 256 cells a side (4 225 and 66 049 vertices with colours and
// texture coordinates, 8 192 and 131 072 faces), each beside memcpy of as
// many bytes in the same run: into a new block (Serialize), into buffers
// that exist (Unserialize and CopyFrom into an object of the same shape);
// MakeRectangle filling the grid, per vertex. A space of 100 objects of 16
// cells a side, its form written and read, and the space emptied and filled
// again with copies, beside memcpy of as many bytes into a new block.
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

constexpr int kSpaceObjects = 100;
constexpr std::int32_t kSpaceCells = 16;

counted<ISpace3D> Space()
{
    counted<ISpace3D> space = testing::New3D<ISpace3D>(testing::Services3D(), catalog_3d::kSpaceClassID);
    counted<IObj3D> object = GridObject(kSpaceCells);
    for (int i = 0; i < kSpaceObjects; ++i) {
        object->SetPosition(i, 0, 0);
        space->AddObject(object.get());
    }
    return space;
}

void BM_SpaceSerialize(benchmark::State& state)
{
    counted<ISpace3D> space = Space();
    std::uint32_t size = 0;
    for (auto _ : state) {
        SERIALIZATION_BUFFER* block = space->Serialize();
        size = block->size;
        benchmark::DoNotOptimize(block);
        space->FreeSerializeBuffer(block);
    }
    Bytes(state, size);
}

void BM_SpaceUnserialize(benchmark::State& state)
{
    counted<ISpace3D> space = Space();
    counted<ISpace3D> target = testing::New3D<ISpace3D>(testing::Services3D(), catalog_3d::kSpaceClassID);
    SERIALIZATION_BUFFER* block = space->Serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(target->Unserialize(block));
    Bytes(state, block->size);
    space->FreeSerializeBuffer(block);
}

// As a composition block fills its space at each activation: Clear, then
// AddObject of each object (a copy made through the services).
void BM_SpaceRefill(benchmark::State& state)
{
    counted<ISpace3D> space = Space();
    counted<IObj3D> object = GridObject(kSpaceCells);
    SERIALIZATION_BUFFER* block = space->Serialize();
    for (auto _ : state) {
        space->Clear();
        for (int i = 0; i < kSpaceObjects; ++i)
            space->AddObject(object.get());
    }
    Bytes(state, block->size);
    space->FreeSerializeBuffer(block);
}

void BM_SpaceMemcpy(benchmark::State& state)
{
    counted<ISpace3D> space = Space();
    SERIALIZATION_BUFFER* block = space->Serialize();
    for (auto _ : state) {
        SERIALIZATION_BUFFER* copy = AllocSerializationBuffer(block->size);
        std::memcpy(SerializationBufferData(copy), SerializationBufferData(block), block->size);
        benchmark::DoNotOptimize(copy);
        FreeSerializationBuffer(&copy);
    }
    Bytes(state, block->size);
    space->FreeSerializeBuffer(block);
}

}  // namespace

BENCHMARK(BM_SpaceSerialize);
BENCHMARK(BM_SpaceUnserialize);
BENCHMARK(BM_SpaceRefill);
BENCHMARK(BM_SpaceMemcpy);
BENCHMARK(BM_Serialize)->Arg(64)->Arg(256);
BENCHMARK(BM_SerializeMemcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_Unserialize)->Arg(64)->Arg(256);
BENCHMARK(BM_UnserializeMemcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_CopyFrom)->Arg(64)->Arg(256);
BENCHMARK(BM_CopyFromMemcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_MakeRectangle)->Arg(64)->Arg(256);
BENCHMARK_MAIN();
