#pragma once
// A small writer of C3D files for the tests, the fuzz seeds and the gallery:
// the header, a parameter section with the groups POINT (USED, SCALE, RATE,
// LABELS, DATA_START) and ANALOG (USED), and the frames in float or integer
// form, the analog words after the points. Labels are padded with blanks to
// the label length; names can be written locked (negative lengths). Crafted
// files start from its bytes: extra parameter records can be put before the
// POINT group, and every field of the header can be changed afterwards.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Qev::varlo::testing {

class C3DWriter {
public:
    int points = 0;
    int analogs = 0;
    float rate = 100.0f;
    bool floatForm = true;
    // POINT:SCALE as written: -1 in float form, this in integer form.
    float integerScale = 0.1f;
    std::vector<std::string> labels;
    int labelLength = 4;
    bool lockedNames = false;
    std::uint16_t firstFrame = 1;
    // Per frame, per point: X, Y, Z.
    std::vector<std::vector<std::array<float, 3>>> frames;
    // Records written before the POINT group (as built by Group and Parameter).
    std::vector<std::uint8_t> extraRecords;
    // Leave out the POINT:LABELS parameter.
    bool withoutLabels = false;
    // When not empty, the section's records instead of those above.
    std::vector<std::uint8_t> recordsOverride;

    // A group record and a parameter record; `last` writes the offset 0 that
    // ends the section.
    static std::vector<std::uint8_t> Group(int number, const std::string& name, const std::string& description,
                                           bool locked = false, bool last = false)
    {
        std::vector<std::uint8_t> record;
        record.push_back(static_cast<std::uint8_t>(locked ? -static_cast<int>(name.size()) : name.size()));
        record.push_back(static_cast<std::uint8_t>(-number));
        record.insert(record.end(), name.begin(), name.end());
        PutWord(record, last ? 0 : static_cast<std::uint16_t>(2 + 1 + description.size()));
        record.push_back(static_cast<std::uint8_t>(description.size()));
        record.insert(record.end(), description.begin(), description.end());
        return record;
    }
    static std::vector<std::uint8_t> Parameter(int group, const std::string& name, std::int8_t type,
                                               const std::vector<std::uint8_t>& dimensions,
                                               const std::vector<std::uint8_t>& data, bool locked = false,
                                               bool last = false, const std::string& description = "")
    {
        std::vector<std::uint8_t> record;
        record.push_back(static_cast<std::uint8_t>(locked ? -static_cast<int>(name.size()) : name.size()));
        record.push_back(static_cast<std::uint8_t>(group));
        record.insert(record.end(), name.begin(), name.end());
        const std::size_t after = 1 + 1 + dimensions.size() + data.size() + 1 + description.size();
        PutWord(record, last ? 0 : static_cast<std::uint16_t>(2 + after));
        record.push_back(static_cast<std::uint8_t>(type));
        record.push_back(static_cast<std::uint8_t>(dimensions.size()));
        record.insert(record.end(), dimensions.begin(), dimensions.end());
        record.insert(record.end(), data.begin(), data.end());
        record.push_back(static_cast<std::uint8_t>(description.size()));
        record.insert(record.end(), description.begin(), description.end());
        return record;
    }
    static void PutWord(std::vector<std::uint8_t>& bytes, std::uint16_t value)
    {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    static void PutFloat(std::vector<std::uint8_t>& bytes, float value)
    {
        std::uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    static void SetWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
    {
        bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    static void SetFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float value)
    {
        std::memcpy(&bytes[at], &value, 4);
    }

    // The bytes of the parameter section's records.
    std::vector<std::uint8_t> Records() const
    {
        std::vector<std::uint8_t> records = extraRecords;
        auto append = [&records](const std::vector<std::uint8_t>& record) {
            records.insert(records.end(), record.begin(), record.end());
        };
        std::vector<std::uint8_t> word, scale, rateValue, names;
        PutWord(word, static_cast<std::uint16_t>(points));
        PutFloat(scale, floatForm ? -1.0f : integerScale);
        PutFloat(rateValue, rate);
        for (int i = 0; i < points; ++i) {
            std::string label = i < static_cast<int>(labels.size()) ? labels[i] : std::string();
            label.resize(static_cast<std::size_t>(labelLength), ' ');
            names.insert(names.end(), label.begin(), label.end());
        }
        append(Group(1, "POINT", "3-D point parameters", lockedNames));
        append(Parameter(1, "USED", 2, {}, word, lockedNames));
        append(Parameter(1, "SCALE", 4, {}, scale, lockedNames));
        append(Parameter(1, "RATE", 4, {}, rateValue, lockedNames));
        if (!withoutLabels)
            append(Parameter(1, "LABELS", -1,
                             {static_cast<std::uint8_t>(labelLength), static_cast<std::uint8_t>(points)}, names,
                             lockedNames));
        std::vector<std::uint8_t> analogWord;
        PutWord(analogWord, static_cast<std::uint16_t>(analogs));
        append(Group(2, "ANALOG", "Analog data parameters", lockedNames));
        append(Parameter(2, "USED", 2, {}, analogWord, lockedNames, true));
        return records;
    }

    std::size_t FrameSize() const
    {
        return floatForm ? 16u * points + 4u * analogs : 8u * points + 2u * analogs;
    }

    // The whole file.
    std::vector<std::uint8_t> Bytes() const
    {
        const std::vector<std::uint8_t> records = recordsOverride.empty() ? Records() : recordsOverride;
        const std::size_t sectionBytes = 4 + records.size();
        const std::size_t parameterBlocks = (sectionBytes + 511) / 512;
        const std::size_t dataBlock = 2 + parameterBlocks;
        std::vector<std::uint8_t> file(512, 0);
        file[0] = 2;
        file[1] = 0x50;
        SetWord(file, 2, static_cast<std::uint16_t>(points));
        SetWord(file, 4, static_cast<std::uint16_t>(analogs));
        SetWord(file, 6, firstFrame);
        SetWord(file, 8, static_cast<std::uint16_t>(firstFrame + frames.size() - 1));
        SetFloat(file, 12, floatForm ? -1.0f : integerScale);
        SetWord(file, 16, static_cast<std::uint16_t>(dataBlock));
        SetWord(file, 18, static_cast<std::uint16_t>(analogs));
        SetFloat(file, 20, rate);
        // The parameter section: its header (reserved, key, blocks, Intel).
        file.push_back(1);
        file.push_back(0x50);
        file.push_back(static_cast<std::uint8_t>(parameterBlocks));
        file.push_back(84);
        file.insert(file.end(), records.begin(), records.end());
        file.resize((dataBlock - 1) * 512, 0);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            for (int i = 0; i < points; ++i) {
                const std::array<float, 3> p = i < static_cast<int>(frames[f].size()) ? frames[f][i]
                                                                                        : std::array<float, 3>{};
                if (floatForm) {
                    for (const float c : p)
                        PutFloat(file, c);
                    PutFloat(file, 0.5f);
                } else {
                    for (const float c : p)
                        PutWord(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(c)));
                    PutWord(file, 0);
                }
            }
            for (int a = 0; a < analogs; ++a) {
                // Analog words that no point could be mistaken for.
                if (floatForm)
                    PutFloat(file, 12345.0f + static_cast<float>(a));
                else
                    PutWord(file, static_cast<std::uint16_t>(12345 + a));
            }
        }
        return file;
    }
};

}  // namespace Qev::varlo::testing
