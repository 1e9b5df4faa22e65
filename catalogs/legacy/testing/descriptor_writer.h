#pragma once
// Writes a legacy block descriptor the way a component keeps it: one block of
// bytes, the 108-byte descriptor first, then the records, item arrays and
// texts it refers to by their offsets from the block's start.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/legacy/com/com_types.h"

namespace Qev::legacy::testing {

struct InputContent {
    std::optional<std::string> name;
    com::CLSID clsid{};
    std::uint32_t flags = 0;
};

struct OutputContent {
    std::optional<std::string> name;
    com::CLSID clsid{};
    std::int32_t inPlace = -1;
    std::int32_t inherited = -1;
};

struct ParameterContent {
    std::optional<std::string> name;
    std::int32_t type = 0;
    std::uint32_t flags = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::optional<std::vector<std::string>> items;  // none: a null item array
    std::optional<std::string> filter;
    std::int32_t itemCount = -1;                    // -1: the number of items
};

struct DescriptorContent {
    std::uint32_t flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<InputContent> inputs;
    std::vector<OutputContent> outputs;
    std::vector<ParameterContent> parameters;
    std::vector<std::uint32_t> icons;
    std::optional<std::string> text;
    // Counts written instead of the sizes of the arrays (a negative count with
    // records, a count without an array).
    std::optional<std::int32_t> inputCount;
    bool nullInputArray = false;
};

class DescriptorWriter {
public:
    explicit DescriptorWriter(const DescriptorContent& content) : m_bytes(108, 0)
    {
        Put32(24, content.flags);
        Put32(64, static_cast<std::uint32_t>(content.width));
        Put32(68, static_cast<std::uint32_t>(content.height));
        Put32(72, static_cast<std::uint32_t>(content.inputCount.value_or(static_cast<std::int32_t>(content.inputs.size()))));
        Put32(76, static_cast<std::uint32_t>(content.outputs.size()));
        Put32(80, static_cast<std::uint32_t>(content.parameters.size()));
        Put32(84, static_cast<std::uint32_t>(content.icons.size()));
        if (!content.inputs.empty() && !content.nullInputArray) {
            const std::size_t at = Reserve(44 * content.inputs.size());
            Put32(88, static_cast<std::uint32_t>(at));
            for (std::size_t i = 0; i < content.inputs.size(); ++i) {
                const std::size_t r = at + 44 * i;
                PutText(r, content.inputs[i].name);
                PutGuid(r + 4, content.inputs[i].clsid);
                Put32(r + 36, content.inputs[i].flags);
            }
        }
        if (!content.outputs.empty()) {
            const std::size_t at = Reserve(52 * content.outputs.size());
            Put32(92, static_cast<std::uint32_t>(at));
            for (std::size_t i = 0; i < content.outputs.size(); ++i) {
                const std::size_t r = at + 52 * i;
                PutText(r, content.outputs[i].name);
                PutGuid(r + 4, content.outputs[i].clsid);
                Put32(r + 36, static_cast<std::uint32_t>(content.outputs[i].inPlace));
                Put32(r + 40, static_cast<std::uint32_t>(content.outputs[i].inherited));
            }
        }
        if (!content.parameters.empty()) {
            const std::size_t at = Reserve(48 * content.parameters.size());
            Put32(96, static_cast<std::uint32_t>(at));
            for (std::size_t i = 0; i < content.parameters.size(); ++i) {
                const ParameterContent& p = content.parameters[i];
                const std::size_t r = at + 48 * i;
                PutText(r, p.name);
                PutText(r + 4, p.filter);
                Put32(r + 8, static_cast<std::uint32_t>(p.type));
                const std::size_t items = p.items ? p.items->size() : 0;
                Put32(r + 12, static_cast<std::uint32_t>(p.itemCount >= 0 ? p.itemCount
                                                                          : static_cast<std::int32_t>(items)));
                if (p.items && !p.items->empty()) {
                    const std::size_t array = Reserve(4 * items);
                    Put32(r + 16, static_cast<std::uint32_t>(array));
                    for (std::size_t k = 0; k < items; ++k)
                        PutText(array + 4 * k, (*p.items)[k]);
                }
                Put32(r + 20, p.flags);
                PutDouble(r + 24, p.minimum);
                PutDouble(r + 32, p.maximum);
            }
        }
        if (!content.icons.empty()) {
            const std::size_t at = Reserve(4 * content.icons.size());
            Put32(100, static_cast<std::uint32_t>(at));
            for (std::size_t i = 0; i < content.icons.size(); ++i)
                Put32(at + 4 * i, content.icons[i]);
        }
        PutText(104, content.text);
    }

    const void* data() const { return m_bytes.data(); }

private:
    std::size_t Reserve(std::size_t size)
    {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + size, 0);
        return at;
    }
    void Put32(std::size_t at, std::uint32_t value)
    {
        for (int b = 0; b < 4; ++b)
            m_bytes[at + b] = static_cast<unsigned char>(value >> (8 * b));
    }
    void PutDouble(std::size_t at, double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(at, static_cast<std::uint32_t>(bits));
        Put32(at + 4, static_cast<std::uint32_t>(bits >> 32));
    }
    void PutGuid(std::size_t at, const com::CLSID& guid)
    {
        Put32(at, guid.Data1);
        m_bytes[at + 4] = static_cast<unsigned char>(guid.Data2);
        m_bytes[at + 5] = static_cast<unsigned char>(guid.Data2 >> 8);
        m_bytes[at + 6] = static_cast<unsigned char>(guid.Data3);
        m_bytes[at + 7] = static_cast<unsigned char>(guid.Data3 >> 8);
        std::memcpy(&m_bytes[at + 8], guid.Data4, 8);
    }
    void PutText(std::size_t field, const std::optional<std::string>& text)
    {
        if (!text)
            return;
        const std::size_t at = Reserve(text->size() + 1);
        std::memcpy(&m_bytes[at], text->c_str(), text->size() + 1);
        Put32(field, static_cast<std::uint32_t>(at));
    }

    std::vector<unsigned char> m_bytes;
};

}  // namespace Qev::legacy::testing
