// Every block class of every catalog (block_class_walk.h), made once: each of its text parameters is
// declared with what it opens (pin_info::opens, or a file-name or folder
// layout), or it is one of the plain texts listed here, each reviewed as
// naming nothing that its block opens. The remote-control server confines the
// names that clients set by that declaration alone (qev/IOpenedNames.h).
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/parameter_sweep/block_class_walk.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IOpenedNames.h"
#include "qev/IStringDatatypes.h"
#include "tools/query/block_pins.h"
#include "tools/query/class_walk.h"

namespace Qev::opened_names_walk_test {
namespace {

using Key = std::tuple<std::string, std::string, std::string>;  // catalog, class, parameter

// The text parameters that open nothing: labels, captions, formats, texts
// drawn or sent, patterns, topics, metadata, the pin blocks' own settings.
const std::set<Key>& PlainTexts()
{
    static const std::set<Key> plain = [] {
        std::set<Key> keys;
        const auto add = [&](const char* catalog, const char* classID, std::initializer_list<const char*> ids) {
            for (const char* id : ids)
                keys.emplace(catalog, classID, id);
        };
        // A codec's code, a regular expression, texts and formats of strings.
        add("base", "opencv_avi_writer", {"fourcc"});
        add("base", "compare_string", {"compare_string"});
        add("base", "draw_text", {"text", "font"});  // the font is one of those listed by the selector
        add("base", "extract_color_blobs", {"label_1"});
        add("base", "format_date_as_string", {"custom_string"});
        add("base", "format_int_as_string", {"format_string"});
        add("base", "format_time_as_string", {"custom_format_string"});
        add("base", "input_subset", {"output"});
        add("base", "MatrixProgressDouble", {"parameter_string"});
        add("base", "MatrixProgressInt", {"parameter_string"});
        add("base", "media_file_writer", {"year", "genre", "track", "album", "comment", "copyright", "author", "title"});
        add("base", "replace_string", {"find", "replace_with"});
        add("base", "string_delimiters", {"begin", "end"});
        add("base", "string_selector", {"string_00", "string_01"});
        add("base", "tokenize_string", {"separator_string"});
        // The program the graphics card compiles, a text the device is sent.
        add("gpgpu", "performance_test", {"program"});
        add("icubex", "MicroDig", {"command"});
        // Names of points and trajectories in the data.
        add("QevGP", "GestureSegmenter", {"PointName"});
        add("QevGP", "KineticEnergyIndex", {"PointName", "KineticEnergyReferencePoint"});
        add("QevGP", "GeometricTrajectoryFromPoints", {"Label"});
        add("QevGP", "TrajectoryFromPoints", {"Label"});
        add("QevGP", "SkeletonManipulator3D", {"Reference_Label"});
        add("QevGP", "SymmetryIndex-3D", {"NewNameLeft", "NewNameRight", "ReferencePoint"});
        add("QevGP", "EmptyTrajectoryGenerator", {"Label"});
        add("QevGP", "SetTrajectoryProperties", {"Label"});
        add("RGB-D_Common", "Draw2DSkeleton", {"NewNameLeft", "NewNameRight"});
        add("RGB-D_Common", "UsersDataManager", {"Reference_Label"});
        // The kernel's own: a date, a generated text (a file name when its
        // type says so, by its layout), the pin blocks' ids, texts and types.
        add("kernel", "date_generator", {"datetime"});
        add("kernel", "string_generator", {"value"});
        add("kernel", "subpatch_input_pin",
            {"id", "name", "description", "catalog_id", "class_id", "required_interfaces_id", "feedback_pin_name"});
        add("kernel", "subpatch_output_pin", {"id", "name", "description", "catalog_id", "class_id"});
        add("kernel", "subpatch_parameter_pin", {"id", "name", "description", "catalog_id", "class_id"});
        add("sdk_example", "scale", {"value_kind"});
        // Topics and labels on a broker, filters of the patch links.
        add("system", "ActiveMQReceiver", {"ActiveMQReceiverTopic", "ActiveMQReceiverFeatureId1"});
        add("system", "ActiveMQSender", {"ActiveMQSenderTopic", "ActiveMQSenderFeatureId1"});
        add("system", "SemaineQevraCommunication", {"SemaineQevraCommunicationTopic"});
        add("system", "send_to_psyclone", {"sendpsyclone_whiteboard"});
        add("system", "net_receiver", {"Filter"});
        add("system", "net_sender", {"Filter"});
        // A serial device's mode ("9600, N, 8, 1"), a synchronisation master's id.
        add("system", "serial_input", {"device_mode"});
        add("system", "serial_output", {"device_mode"});
        add("system", "audio_file_reader_mmstream", {"master_id"});
        add("system", "video-file-reader_ver_2", {"master_id"});
        add("system", "function_evaluator", {"expression"});
        add("system", "mouse_display_gdi", {"caption"});
        add("system", "title_machine", {"title"});
        for (const char* graph : {"matrix_value_vs_index_graph_display", "matrix_value_vs_index_graph_overlay",
                                  "matrix_value_vs_value_graph_display", "matrix_value_vs_value_graph_overlay",
                                  "scalar_value_vs_sample_graph_display", "scalar_value_vs_sample_graph_overlay",
                                  "scalar_value_vs_time_graph_display", "scalar_value_vs_time_graph_overlay",
                                  "scalar_value_vs_value_graph_display", "scalar_value_vs_value_graph_overlay"})
            add("system", graph, {"x_axis_label", "y_axis_label", "plot_1_label"});
        add("Varlo", "QualisysTSVWriter", {"description", "time_stamp"});
        add("Varlo", "wave_file_writer", {"param_title", "param_datetime", "param_comment", "param_timecode"});
        // The legacy catalog's own test component, a threshold: its label.
        add("legacy", "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}", {"2"});
        return keys;
    }();
    return plain;
}

// Those the confinement is for, declared as the kind they open.
const std::map<Key, EOpenedName>& NamedCases()
{
    static const std::map<Key, EOpenedName> cases = {
        {{"base", "streaming_receiver", "streaming_url"}, OPENED_URL},
        {{"base", "media_file_reader", "media_filename"}, OPENED_URL},
        {{"base", "media_file_writer", "media_filename"}, OPENED_URL},
        {{"system", "video-file-reader_ver_2", "filename"}, OPENED_URL},
        {{"system", "serial_input", "device"}, OPENED_DEVICE},
        {{"system", "midi_input", "device"}, OPENED_DEVICE},
        {{"system", "midi_output", "device"}, OPENED_DEVICE},
        {{"system", "client_tcp", "Host"}, OPENED_HOST},
        {{"system", "client_upd", "Host"}, OPENED_HOST},
        {{"system", "net_receiver", "Host"}, OPENED_HOST},
        {{"system", "video-server", "doc-root"}, OPENED_FOLDER},
        {{"base", "write_image", "path"}, OPENED_FILE},
    };
    return cases;
}

const char* KindName(std::uint32_t names)
{
    for (const auto& [kind, name] : {std::pair{OPENED_FILE, "file"}, std::pair{OPENED_FOLDER, "folder"},
                                     std::pair{OPENED_URL, "url"}, std::pair{OPENED_DEVICE, "device"},
                                     std::pair{OPENED_HOST, "host"}})
        if (names & OpenedNameBit(kind))
            return name;
    return "nothing";
}

// What the parameter opens, as the remote server reads it: the declaration,
// else the layout.
std::uint32_t OpenedNames(IBlock& block, const char* id)
{
    IBlockSignatureOperations& signature = query::SignatureOf(block);
    std::uint32_t names = 0;
    if (const auto* declared = dynamic_cast<const IOpenedNames*>(&signature))
        names = declared->GetOpenedNames(id);
    if (names != 0)
        return names;
    IDatatypeLayout* layout = query::ParameterLayoutOf(block, id);
    if (dynamic_cast<IFilenameDatatypeLayout*>(layout))
        return OpenedNameBit(OPENED_FILE);
    return dynamic_cast<IFoldernameDatatypeLayout*>(layout) ? OpenedNameBit(OPENED_FOLDER) : 0u;
}

TEST(OpenedNamesWalk, EveryTextParameterIsDeclaredWithWhatItOpensOrIsAPlainText)
{
    std::vector<std::string> undeclared;
    std::set<Key> seenPlain;
    std::map<Key, std::uint32_t> seenNamed;
    int texts = 0;
    int declared = 0;
    const class_walk_test::WalkResult walked = class_walk_test::WalkBlockClasses([&](const class_walk_test::WalkedClass& c) {
        IPinSignatureCollection<IParameterPinSignature>* parameters = query::SignatureOf(*c.block).GetParameters();
        for (std::int32_t p = 0; parameters && p < parameters->GetCount(); ++p) {
            IParameterPinSignature* parameter = parameters->GetAt(p);
            if (!dynamic_cast<IString*>(parameter->GetDatatype()))
                continue;
            ++texts;
            const Key key{c.catalogID, c.classID, parameter->GetID()};
            const std::uint32_t names = OpenedNames(*c.block, parameter->GetID());
            if (NamedCases().count(key))
                seenNamed[key] = names;
            if (names != 0) {
                ++declared;
            } else if (PlainTexts().count(key)) {
                seenPlain.insert(key);
            } else {
                undeclared.push_back(c.catalogID + ", " + c.classID + ", \"" + parameter->GetID() + "\" (" +
                                     (parameter->GetName() ? parameter->GetName() : "") + ")");
            }
        }
    });
    const std::vector<std::string>& unmade = walked.unmade;
    const int classes = walked.classes;
    EXPECT_TRUE(unmade.empty()) << "classes not walked:\n" << ::testing::PrintToString(unmade);
    EXPECT_TRUE(undeclared.empty())
        << "text parameters neither declared with what they open (pin_info::opens) nor listed here as plain:\n"
        << ::testing::PrintToString(undeclared);
    std::vector<std::string> stale;
    for (const Key& key : PlainTexts())
        if (!seenPlain.count(key))
            stale.push_back(std::get<0>(key) + ", " + std::get<1>(key) + ", " + std::get<2>(key));
    EXPECT_TRUE(stale.empty()) << "listed as plain but no such text parameter is plain:\n" << ::testing::PrintToString(stale);
    for (const auto& [key, kind] : NamedCases()) {
        ASSERT_TRUE(seenNamed.count(key)) << std::get<1>(key) << " " << std::get<2>(key);
        EXPECT_EQ(seenNamed[key], OpenedNameBit(kind))
            << std::get<1>(key) << " " << std::get<2>(key) << " opens " << KindName(seenNamed[key]);
    }
    EXPECT_GT(classes, 400);
    std::cout << classes << " block classes, " << texts << " text parameters: " << declared
              << " declared with what they open, " << seenPlain.size() << " plain" << std::endl;
}

}  // namespace
}  // namespace Qev::opened_names_walk_test
