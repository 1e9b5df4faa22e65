#include "tools/remote_client/client_commands.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <boost/lexical_cast.hpp>

#include "qev/remote/RemoteTransport.h"

namespace Qev::remote_client {

namespace {

using namespace Qev::remote;

constexpr const char* USAGE =
    "Usage: qev_remote_client [--host HOST] [--port PORT] [--key-file FILE] [--timeout MS] COMMAND...\n"
    "Commands, run in order over one connection:\n"
    "  list                         the open patches: instance id and name in the patches folder\n"
    "  connect [--new] NAME|ID      connect an open patch by id; by name, the open patch loaded from a file\n"
    "                               of that name (as the panel does), or, when there is none or with --new,\n"
    "                               a new instance of the patch of the patches folder\n"
    "  start | stop | stopped | time\n"
    "  keep                         the instance opened for this client runs on once no client is\n"
    "                               connected (otherwise the server stops it after its grace)\n"
    "  get LABEL PARAMETER          a block parameter's value\n"
    "  set LABEL PARAMETER VALUE    set a block parameter (true/false, integer, number, trigger or text)\n"
    "  output LABEL OUTPUT          a block output's value\n"
    "  watch LABEL OUTPUT SECONDS   print the output's notifications for a while\n"
    "  disconnect\n";

struct Values {
    std::string operator()(const trigger&) const { return "trigger"; }
    std::string operator()(bool value) const { return value ? "true" : "false"; }
    std::string operator()(int value) const { return std::to_string(value); }
    std::string operator()(double value) const
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }
    std::string operator()(const std::string& value) const { return "\"" + value + "\""; }
    std::string operator()(const time_duration& value) const
    {
        return std::to_string(value.total_microseconds()) + " us";
    }
    // A matrix as "RxC: " and its rows joined by "; ", each row's items by spaces.
    std::string operator()(const matrix_value& value) const
    {
        return boost::apply_visitor([this](const auto& matrix) { return Matrix(matrix); }, value);
    }
    std::string operator()(const memory_block& value) const
    {
        return std::to_string(value.bytes.size()) + " bytes";
    }
    // Geometric values as their components joined by "; ": a point "(x; y)",
    // a size "width; height", a region or rectangle "(x; y) width; height".
    std::string operator()(const point_value& value) const
    {
        return boost::apply_visitor([this](const auto& p) { return "(" + Components(p.values) + ")"; }, value);
    }
    std::string operator()(const size_value& value) const
    {
        return boost::apply_visitor([this](const auto& s) { return Components(s.values); }, value);
    }
    std::string operator()(const roi_value& value) const
    {
        return boost::apply_visitor([this](const auto& r) { return Region(r); }, value);
    }
    std::string operator()(const rect_value& value) const
    {
        return boost::apply_visitor([this](const auto& r) { return Region(r.region); }, value);
    }
    template <class T>
    std::string operator()(const T&) const
    {
        return "geometric value";
    }

private:
    std::string Item(int value) const { return std::to_string(value); }
    std::string Item(double value) const { return (*this)(value); }
    template <class Array>
    std::string Components(const Array& values) const
    {
        std::string text;
        for (const auto& item : values)
            text += (text.empty() ? "" : "; ") + Item(item);
        return text;
    }
    template <class R>
    std::string Region(const R& region) const
    {
        return "(" + Components(region.origin.values) + ") " + Components(region.extent.values);
    }
    template <class M>
    std::string Matrix(const M& matrix) const
    {
        std::string text = std::to_string(matrix.size1()) + "x" + std::to_string(matrix.size2()) + ":";
        for (std::size_t r = 0; r < matrix.size1(); ++r) {
            text += r ? "; " : " ";
            for (std::size_t c = 0; c < matrix.size2(); ++c)
                text += (c ? " " : "") + Item(matrix(r, c));
        }
        return text;
    }
};

class PrintingSink : public INotificationSink {
public:
    explicit PrintingSink(std::ostream& out) : m_out(out) {}
    void OnMessage(const std::string& text) override { Print("message: " + text); }
    void OnBlockOutputChanged(const std::string& label, const std::string& output, const output_value& value,
                              const datatype_info& info) override
    {
        Print(label + "." + output + " = " + ValueText(value) + " at " +
              std::to_string(info.step_time.total_microseconds()) + " us");
    }
    void OnOutputsChanged(const std::list<output_info>& outputs) override
    {
        for (const output_info& item : outputs)
            if (const auto* id = boost::get<block_output_identifier>(&item.identifier))
                OnBlockOutputChanged(id->block_id, id->output_id, item.value, item.info);
    }

private:
    void Print(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_out << line << std::endl;
    }
    std::ostream& m_out;
    std::mutex m_mutex;
};

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789-+") == std::string::npos;
}

// The open patch (the lowest instance id) loaded from a file of the name:
// its path name is the name, or ends with "/" and the name. 0: none.
std::uint64_t OpenPatchNamed(KernelServicesClient& services, std::string name)
{
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    for (std::uint64_t id : services.GetOpenPatches()) {
        const std::string path = services.GetPatchName(id);
        if (path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                             path[path.size() - name.size() - 1] == '/'))
            return id;
    }
    return 0;
}

}  // namespace

parameter_value ParseValue(const std::string& text)
{
    if (text == "true" || text == "false")
        return text == "true";
    if (text == "trigger")
        return trigger{};
    if (IsNumber(text)) {
        try {
            return boost::lexical_cast<int>(text);
        } catch (const boost::bad_lexical_cast&) {
        }
    }
    try {
        return boost::lexical_cast<double>(text);
    } catch (const boost::bad_lexical_cast&) {
    }
    return text;
}

std::string ValueText(const output_value& value) { return boost::apply_visitor(Values{}, value); }

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::string host = "127.0.0.1";
    std::uint16_t port = DEFAULT_PORT;
    std::string keyFile;
    std::uint32_t timeout = 10000;
    std::size_t i = 0;
    auto next = [&](const char* what) -> std::string {
        if (i + 1 >= arguments.size())
            throw std::invalid_argument(std::string("missing ") + what + " after " + arguments[i]);
        return arguments[++i];
    };
    try {
        for (; i < arguments.size() && arguments[i].rfind("--", 0) == 0; ++i) {
            const std::string& option = arguments[i];
            if (option == "--host")
                host = next("host");
            else if (option == "--port")
                port = boost::lexical_cast<std::uint16_t>(next("port"));
            else if (option == "--key-file")
                keyFile = next("file");
            else if (option == "--timeout")
                timeout = boost::lexical_cast<std::uint32_t>(next("milliseconds"));
            else if (option == "--help") {
                out << USAGE;
                return 0;
            } else
                throw std::invalid_argument("unknown option " + option);
        }
        if (i >= arguments.size()) {
            err << USAGE;
            return 2;
        }
    } catch (const std::exception& e) {
        err << "qev_remote_client: " << e.what() << "\n" << USAGE;
        return 2;
    }

    try {
        const std::string key = keyFile.empty() ? std::string() : ReadKeyFile(keyFile);
        ClientConnection connection(host, port, key, timeout);
        KernelServicesClient services(connection);
        std::optional<PatchControlChannelClient> channel;
        PrintingSink sink(out);
        auto need = [&]() -> PatchControlChannelClient& {
            if (!channel)
                throw std::invalid_argument(arguments[i] + " needs a connected patch (connect first)");
            return *channel;
        };
        for (; i < arguments.size(); ++i) {
            const std::string command = arguments[i];
            if (command == "list") {
                for (std::uint64_t id : services.GetOpenPatches())
                    out << id << "\t" << services.GetPatchName(id) << "\n";
            } else if (command == "connect") {
                std::string target = next("patch");
                const bool fresh = target == "--new";
                if (fresh)
                    target = next("patch");
                const std::uint64_t open =
                    IsNumber(target) ? boost::lexical_cast<std::uint64_t>(target) : fresh ? 0 : OpenPatchNamed(services, target);
                const Token token = open != 0 ? services.ConnectPatch(target, open) : services.ConnectPatch(target, 0);
                channel.emplace(connection, token);
                out << "connected: instance " << channel->GetInstanceID() << "\n";
            } else if (command == "disconnect") {
                services.DisconnectPatch(need().GetToken());
                channel.reset();
            } else if (command == "start") {
                out << (need().StartPatch() ? "started" : "not started") << "\n";
            } else if (command == "keep") {
                need().SetOutlivesClients(true);
                out << "kept running once no client is connected\n";
            } else if (command == "stop") {
                need().StopPatch();
                out << "stopped\n";
            } else if (command == "stopped") {
                out << (need().IsStopped() ? "true" : "false") << "\n";
            } else if (command == "time") {
                out << need().GetPatchTime().total_microseconds() << " us\n";
            } else if (command == "get") {
                const std::string label = next("label");
                const std::string id = next("parameter");
                const parameter_value value = need().get_block_parameter_value(label, id);
                out << label << "." << id << " = "
                    << ValueText(boost::apply_visitor([](const auto& v) -> output_value { return v; }, value)) << "\n";
            } else if (command == "set") {
                const std::string label = next("label");
                const std::string id = next("parameter");
                need().set_block_parameter_value(label, id, ParseValue(next("value")));
                out << "set " << label << "." << id << "\n";
            } else if (command == "output") {
                const std::string label = next("label");
                const std::string id = next("output");
                // Read first: an output without a value prints no half line.
                const output_value value = need().GetBlockOutputValue(label, id);
                out << label << "." << id << " = " << ValueText(value) << "\n";
            } else if (command == "watch") {
                const std::string label = next("label");
                const std::string id = next("output");
                const double seconds = boost::lexical_cast<double>(next("seconds"));
                const std::string publisher = need().GetPublisherName();
                connection.Subscribe(publisher, &sink);
                if (!need().AddBlockOutputListener(label, id))
                    throw std::invalid_argument("no output " + id + " of a block " + label + " to watch");
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                need().RemoveBlockOutputListener(label, id);
                connection.Unsubscribe(publisher);
            } else {
                throw std::invalid_argument("unknown command " + command);
            }
            out.flush();
        }
        return 0;
    } catch (const RemoteError& e) {
        err << "qev_remote_client: the server answered: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "qev_remote_client: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace Qev::remote_client
