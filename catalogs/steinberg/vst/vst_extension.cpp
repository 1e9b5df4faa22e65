#include "catalogs/steinberg/vst/vst_extension.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Qev::steinberg::vst {

namespace {

bool Fits(std::uint32_t index) { return index <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()); }

}  // namespace

ExtensionTables ReadExtension(const AEffect& effect)
{
    ExtensionTables tables;
    QevExtension extension{};
    std::memcpy(&extension, effect.future, sizeof extension);
    if (std::memcmp(extension.magic, kQevExtensionMagic, sizeof extension.magic) != 0)
        return tables;
    tables.present = true;
    if (const QevExtraParameterTable* table = extension.parameters) {
        const auto* entries = reinterpret_cast<const QevExtraParameter*>(reinterpret_cast<const char*>(table) +
                                                                         kQevExtraParametersOffset);
        const std::uint32_t count = std::min(table->count, kMaxExtensionEntries);
        for (std::uint32_t i = 0; i < count; ++i) {
            const QevExtraParameter& entry = entries[i];
            if (entry.kind != kQevNumberParameter && entry.kind != kQevTextParameter)
                continue;
            if (!Fits(entry.index) || static_cast<std::int32_t>(entry.index) < std::max(effect.numParams, 0))
                continue;
            const auto index = static_cast<std::int32_t>(entry.index);
            if (std::any_of(tables.parameters.begin(), tables.parameters.end(),
                            [&](const ExtraParameter& known) { return known.index == index; }))
                continue;
            std::string name;
            if (entry.name)
                name.assign(entry.name, ::strnlen(entry.name, kMaxExtensionNameLength));
            tables.parameters.push_back({index, entry.kind == kQevTextParameter, std::move(name)});
        }
    }
    if (const QevOutputCopyList* list = extension.outputCopies) {
        const auto* indexes =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(list) + kQevOutputCopiesOffset);
        const std::uint32_t count = std::min(list->count, kMaxExtensionEntries);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!Fits(indexes[i]))
                continue;
            const auto index = static_cast<std::int32_t>(indexes[i]);
            if (std::find(tables.outputCopies.begin(), tables.outputCopies.end(), index) == tables.outputCopies.end())
                tables.outputCopies.push_back(index);
        }
    }
    return tables;
}

}  // namespace Qev::steinberg::vst
