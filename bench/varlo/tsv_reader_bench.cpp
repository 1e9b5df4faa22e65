// A Qualisys TSV file of 50 markers over 60,000 lines (Frame and Time
// columns, 108 MB) read by the 3D TSV reader made by the kernel library: its
// Init, which reads the whole file, and a Bang pass over every line, one line
// per Execute, its labelled set written each time. Beside it a plain parse
// of the same file, std::getline for each line and strtod for each of its
// fields. Names: tsv/50_markers/<block|plain_parse>.
//
// Before timing, the block's points of the last line are compared with the
// plain parse's; a difference skips the case with an error.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "catalogs/varlo/testing/set_points.h"
#include "catalogs/varlo/testing/tsv_writer.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"

namespace tsv_reader_bench {

using namespace Qev;
using namespace Qev::testing;
using Qev::varlo::testing::TsvMarkerFile;

constexpr int kMarkers = 50;
constexpr int kLines = 60'000;
constexpr int kHeaderLines = 11;

struct File {
    tqc::testing::TestFolder folder{tqc::testing::MemoryFolder()};
    std::string path;
    File()
    {
        TsvMarkerFile file;
        file.header.frequency = 100;
        for (int i = 0; i < kMarkers; ++i)
            file.header.markers.push_back("M" + std::to_string(i));
        file.rows.resize(kLines);
        for (int r = 0; r < kLines; ++r) {
            file.rows[r].seconds = r / 100.0;
            for (int i = 0; i < kMarkers; ++i)
                file.rows[r].markers.push_back(std::array<double, 3>{r * 0.001 - 17.25, 100.0 * i + 0.125, -r * 0.5});
        }
        path = folder.Write("walk.tsv", file.Text());
    }
};

const File& TheFile()
{
    static const File file;
    return file;
}

// The plain parse: every field of every data line through strtod; the
// markers of the last line in xyz.
double PlainParse(const std::string& path, std::vector<double>& xyz)
{
    std::ifstream in(path);
    std::string line;
    double sum = 0.0;
    for (int k = 0; k < kHeaderLines && std::getline(in, line); ++k) {
    }
    while (std::getline(in, line)) {
        const char* at = line.c_str();
        for (int field = 0; *at; ++field) {
            char* end = nullptr;
            const double value = std::strtod(at, &end);
            sum += value;
            if (field >= 2)
                xyz[static_cast<std::size_t>(field - 2)] = value;
            at = *end == '\t' ? end + 1 : end;
            if (end == at && *at)
                ++at;
        }
    }
    return sum;
}

void BM_Block(benchmark::State& state)
{
    const File& file = TheFile();
    std::vector<double> xyz(3 * kMarkers);
    PlainParse(file.path, xyz);
    bool checked = false;
    for (auto _ : state) {
        DrivenBlock block("QualisysTSVReader", "Varlo");
        block.SetString("file_name", file.path);
        block.SetInt("read_mode", 0);
        IDatatype* trigger = block.Feed("input_read", "trigger");
        if (!block.Start()) {
            state.SkipWithError("the reader does not start");
            return;
        }
        IDatatype* output = block.Output("output_labelled_set");
        for (int k = 0; k < kLines; ++k) {
            Renew(trigger);
            block.Execute();
        }
        benchmark::DoNotOptimize(output);
        if (!checked) {
            state.PauseTiming();
            if (!varlo::testing::HoldsNumberedPoints(output, "M", kMarkers, xyz.data())) {
                state.SkipWithError("the points differ");
                return;
            }
            checked = true;
            state.ResumeTiming();
        }
        block.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_PlainParse(benchmark::State& state)
{
    const File& file = TheFile();
    std::vector<double> xyz(3 * kMarkers);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainParse(file.path, xyz));
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_Block)->Name("tsv/50_markers/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParse)->Name("tsv/50_markers/plain_parse")->Unit(benchmark::kMillisecond);

}  // namespace tsv_reader_bench
