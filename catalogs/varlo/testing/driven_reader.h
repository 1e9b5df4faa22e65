#pragma once
// A motion-capture reader of the Varlo catalog made by the kernel and driven
// through its hooks by the tests: its file, read mode and eof mode set as a
// user sets them, its input fed as its mode has it, one execution per step.
#include <cstdint>
#include <functional>
#include <string>

#include "catalogs/varlo/testing/set_points.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::varlo::testing {

inline constexpr const char* kIdentifiedSet = "output_labelled_set";
inline constexpr const char* kUnidentifiedSet = "output__unidentify_labelled_set";

class DrivenReader {
public:
    // `configure` sets the reader's other parameters before it starts.
    DrivenReader(const char* classID, const std::string& path, std::int32_t mode, std::int32_t eof,
                 const std::function<void(Qev::testing::DrivenBlock&)>& configure = nullptr)
        : block(classID, "Varlo")
    {
        block.SetString("file_name", path);
        block.SetInt("read_mode", mode);
        block.SetInt("eof_mode", eof);
        if (configure)
            configure(block);
        if (mode == 0)
            m_input = block.Feed("input_read", "trigger");
        else if (mode == 1 || mode == 4)
            m_input = block.Feed("input_read", "int");
        else if (mode == 2)
            m_input = block.Feed("input_read", "time");
        started = block.Start();
    }

    // One execution with the input's new value; whether the labelled set got
    // a new value.
    bool Step(std::int64_t value = 0)
    {
        if (auto* line = dynamic_cast<IInt*>(m_input))
            line->SetValue(static_cast<std::int32_t>(value));
        else if (auto* time = dynamic_cast<ITime*>(m_input))
            time->SetValue(value);
        if (m_input)
            Qev::testing::Renew(m_input);
        executed = block.Execute();
        return block.Renewed(kIdentifiedSet);
    }
    Points Identified() const { return SetPoints(block.Output(kIdentifiedSet)); }
    Points Unidentified() const { return SetPoints(block.Output(kUnidentifiedSet)); }
    // The x of the point of the label when the step emitted a set, else -1.
    double StepX(const std::string& label, std::int64_t value = 0)
    {
        if (!Step(value))
            return -1;
        const Points points = Identified();
        const auto found = points.find(label);
        return found == points.end() ? -2 : found->second[0];
    }

    Qev::testing::DrivenBlock block;
    bool started = false;
    bool executed = true;

private:
    IDatatype* m_input = nullptr;
};

}  // namespace Qev::varlo::testing
