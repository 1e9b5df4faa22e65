#pragma once
// What the tests of the potentials blocks share: a block's parameters read
// and set as a user sets them, the grid of a driven block, and a patch loaded
// again with a potential type of no kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline double DoubleParameter(IBlock* block, const char* id)
{
    return dynamic_cast<IDouble&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

inline bool BoolParameter(IBlock* block, const char* id)
{
    return dynamic_cast<IBool&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

inline std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

inline bool SetDouble(IBlock* block, const char* id, double value)
{
    return SetParameter(block, id, "double", [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
}

inline bool SetBool(IBlock* block, const char* id, bool value)
{
    return SetParameter(block, id, "bool", [&](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(value); });
}

inline void Grid(DrivenBlock& block, std::int32_t rows, std::int32_t columns)
{
    ASSERT_TRUE(block.SetInt("CellsAlongY", rows));
    ASSERT_TRUE(block.SetInt("CellsAlongX", columns));
}

// The patch saved at the path with its block's "PotentialType" of `stored`
// written as 7, a type of no kind, and loaded again (a test failure when the
// saved text holds no such value).
inline Held<IPatch> LoadedWithPotentialTypeSeven(IPatch& patch, const std::string& path, std::int32_t stored)
{
    bool edited = false;
    Held<IPatch> loaded = SavedAndLoaded(patch, path, [&](std::string text) {
        const std::string value = "<Value>" + std::to_string(stored) + "</Value>";
        const std::size_t parameter = text.find("id=\"PotentialType\"");
        const std::size_t at = text.find(value, parameter);
        edited = parameter != std::string::npos && at != std::string::npos;
        if (edited)
            text.replace(at, value.size(), "<Value>7</Value>");
        return text;
    });
    EXPECT_TRUE(edited);
    return loaded;
}

}  // namespace Qev::testing
