// Every block class of every catalog (block_class_walk.h), made once: each of
// its number parameters (kernel int, double and time) that sizes memory, a
// queue, a history, a count of items or a repetition declares its bound
// (pin_info::bounds), with a finite default within its largest value; the
// others are listed as plain numbers (plain_numbers.cpp), each reviewed as
// sizing nothing its block keeps (a threshold, a coordinate, a gain, a rate,
// a port). A number that chooses an item of a list (a combo's index) is
// plain by its layout; any other fails the walk.
// The default walk and the hostile sweep hold each class to what it declares
// (sweep_child.cpp).
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/parameter_sweep/block_class_walk.h"
#include "catalogs/parameter_sweep/plain_numbers.h"
#include "kernel/patch/parameter_bounds.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IParameterBounds.h"
#include "qev/IScalarDatatypes.h"
#include "tools/query/block_pins.h"

namespace Qev::number_bounds_walk_test {
namespace {

using Key = plain_numbers::Key;

// Every item, one a line (a long list is not cut short).
std::string Lines(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += "  " + item + "\n";
    return text;
}

// Those the bound is for first: the queues between a patch and a device,
// which once took 0 as no limit, and the rings of the sound devices.
const std::map<Key, EBoundedQuantity>& NamedCases()
{
    static const std::map<Key, EBoundedQuantity> cases = {
        {{"Steinberg", "asio_output", "max_enque_size"}, BOUNDED_QUEUE},
        {{"Steinberg", "asio_output", "min_enque_size"}, BOUNDED_QUEUE},
        {{"Steinberg", "asio_input", "max_deque_size"}, BOUNDED_QUEUE},
        {{"system", "dsound_input", "max_delay"}, BOUNDED_QUEUE},
        {{"system", "dsound_output", "physical_buffer_duration"}, BOUNDED_MEMORY},
        {{"system", "dsound_input", "physical_buffer_duration"}, BOUNDED_MEMORY},
        {{"system", "display_gdi", "QueueMaxSize"}, BOUNDED_QUEUE},
        {{"base", "SI-1280", "max_queue_size"}, BOUNDED_QUEUE},
    };
    return cases;
}

TEST(NumberBoundsWalk, EveryNumberParameterThatSizesWhatItsBlockKeepsDeclaresItsBoundOrIsListed)
{
    std::vector<std::string> undeclared, unbounded;
    std::set<Key> seenPlain;
    std::map<Key, ParameterBound> seenNamed;
    int numbers = 0;
    int declared = 0;
    int choices = 0;
    const class_walk_test::WalkResult walked = class_walk_test::WalkBlockClasses([&](const class_walk_test::WalkedClass& c) {
        IBlockSignatureOperations& signature = query::SignatureOf(*c.block);
        IPinSignatureCollection<IParameterPinSignature>* parameters = signature.GetParameters();
        const auto* bounds = dynamic_cast<const IParameterBounds*>(&signature);
        for (std::int32_t p = 0; parameters && p < parameters->GetCount(); ++p) {
            IParameterPinSignature* parameter = parameters->GetAt(p);
            const std::optional<double> value = NumberOf(parameter->GetDatatype());
            if (!value)
                continue;
            ++numbers;
            const Key key{c.catalogID, c.classID, parameter->GetID()};
            ParameterBound bound;
            const bool hasBound = bounds && bounds->GetParameterBound(parameter->GetID(), &bound);
            if (NamedCases().count(key))
                seenNamed[key] = hasBound ? bound : ParameterBound{};
            const std::string name = c.catalogID + ", " + c.classID + ", \"" + parameter->GetID() + "\"";
            if (hasBound) {
                ++declared;
                // The default is a finite count within the largest value.
                if (bound.IsNoLimit(*value) || !(*value <= bound.largest))
                    unbounded.push_back(name + ": the default " + std::to_string(*value) + " is " +
                                        (bound.IsNoLimit(*value) ? "no limit" : "past the largest value") + " of the " +
                                        BoundedQuantityName(bound.quantity) + " it sizes");
            } else if (dynamic_cast<IComboDatatypeLayout*>(query::ParameterLayoutOf(*c.block, parameter->GetID()))) {
                ++choices;
            } else if (plain_numbers::PlainNumbers().count(key)) {
                seenPlain.insert(key);
            } else {
                undeclared.push_back(name + " (" + (parameter->GetName() ? parameter->GetName() : "") + ")");
            }
        }
    });
    EXPECT_TRUE(walked.unmade.empty()) << "classes not walked:\n" << Lines(walked.unmade);
    EXPECT_TRUE(undeclared.empty())
        << "number parameters neither declared with their bound (pin_info::bounds) nor listed (plain_numbers.cpp):\n"
        << Lines(undeclared);
    EXPECT_TRUE(unbounded.empty()) << "declared bounds whose default is no finite count within them:\n"
                                   << Lines(unbounded);
    std::vector<std::string> stale;
    for (const Key& key : plain_numbers::PlainNumbers())
        if (!seenPlain.count(key))
            stale.push_back(std::get<0>(key) + ", " + std::get<1>(key) + ", " + std::get<2>(key));
    EXPECT_TRUE(stale.empty()) << "listed but no such undeclared number parameter:\n" << Lines(stale);
    for (const auto& [key, quantity] : NamedCases()) {
        ASSERT_TRUE(seenNamed.count(key)) << std::get<1>(key) << " " << std::get<2>(key);
        EXPECT_EQ(seenNamed[key].quantity, quantity)
            << std::get<1>(key) << " " << std::get<2>(key) << " sizes " << BoundedQuantityName(seenNamed[key].quantity);
    }
    EXPECT_GT(walked.classes, 400);
    std::cout << walked.classes << " block classes, " << numbers << " number parameters: " << declared
              << " declared with their bound, " << choices << " choices, " << seenPlain.size() << " plain"
              << std::endl;
}

}  // namespace
}  // namespace Qev::number_bounds_walk_test
