#pragma once
// What the tests of the recurrence blocks share: a block of catalog "QevGP"
// driven through its hooks, fed with series of the base datatypes module,
// its thresholds vector set and read, its output read as lines of "0"/"1".
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::synchronisation::testing {

using namespace Qev::testing;

inline IMatrix<double>& Cells(IDatatype* datatype) { return dynamic_cast<IMatrix<double>&>(*datatype); }

// A block of catalog "QevGP" with the thresholds parameters, driven through
// its hooks.
struct RecurrenceBlock {
    explicit RecurrenceBlock(const char* classID) : block(classID, "QevGP") {}

    DrivenBlock block;
    std::vector<std::string>& messages = block.messages;

    IBlock* Block() const { return block.Block(); }
    IDatatype* Feed(const char* id, const char* classID, const char* catalogID = "kernel")
    {
        return block.Feed(id, classID, catalogID);
    }
    bool SetDouble(const char* id, double value) { return block.SetDouble(id, value); }
    bool SetBool(const char* id, bool value) { return block.SetBool(id, value); }
    bool Start() { return block.Start(); }
    bool Execute() { return block.Execute(); }
    void Finish() { block.Finish(); }
    bool Renewed(const char* id) { return block.Renewed(id); }

    // A new series of the base datatypes module on the input: `channels`
    // channels of the samples given channel after channel.
    void FeedSeries(const char* inputID, const std::vector<double>& samples, std::int32_t channels)
    {
        block.FeedTemporalData(inputID, samples, channels);
    }
    // The thresholds parameter set to a rows x columns matrix of `value`s.
    bool SetThresholds(std::int32_t rows, std::int32_t columns, const std::function<double(std::int32_t)>& value)
    {
        const Held<IDatatypeInitInfo> shape = MatrixInitInfo("double-matrix", rows, columns);
        return block.SetValue("MultipleEpsilons", "double-matrix", shape.get(), [&](IDatatype* d) {
            for (std::int32_t k = 0; k < rows * columns; ++k)
                Cells(d).GetData()[k] = value(k);
        });
    }
    IParameterPinSignature* Parameter(const char* id) { return Pins(Block()).GetParameters()->GetItem(id); }
    std::vector<double> Thresholds()
    {
        IMatrix<double>& cells = Cells(Parameter("MultipleEpsilons")->GetDatatype());
        return {cells.GetData(), cells.GetData() + cells.GetRows() * cells.GetCols()};
    }
    // The output as one line of "0"/"1" per row.
    std::vector<std::string> Rows()
    {
        IMatrix<double>& cells = Cells(block.Output("OutPlot"));
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < cells.GetRows(); ++i) {
            std::string line;
            for (std::int32_t j = 0; j < cells.GetCols(); ++j)
                line += cells.GetValue(i, j) == 1.0 ? '1' : cells.GetValue(i, j) == 0.0 ? '0' : '?';
            lines.push_back(line);
        }
        return lines;
    }
};

}  // namespace Qev::synchronisation::testing
