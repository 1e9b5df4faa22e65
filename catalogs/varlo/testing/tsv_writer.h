#pragma once
// A small writer of Qualisys TSV files for the tests: 3D marker files (the
// header, the column titles and one line per frame, in the layout of
// tsv/tsv_format.h) and 6DOF body files (their header tokens, titles and
// groups of 16 columns per body). Crafted files start from its text: header
// lines can be left out or replaced, and the lines can end with CR LF.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/varlo/tsv/tsv_format.h"

namespace Qev::varlo::testing {

struct TsvMarkerFile {
    tsv::MarkerHeader header;
    bool frame = true;
    bool time = true;
    bool smpte = false;
    std::int32_t firstFrame = 1;
    struct Row {
        std::vector<std::optional<std::array<double, 3>>> markers;  // nullopt: absent
        double seconds = 0.0;
        std::string smpte;  // empty: the SMPTE text of the seconds
    };
    std::vector<Row> rows;
    // Header lines left out, by keyword.
    std::vector<std::string> without;
    bool crlf = false;

    std::string Text() const
    {
        std::string text = tsv::MarkerHeaderText(header);
        text.replace(tsv::FrameCountFieldOffset(), tsv::kFrameCountWidth, tsv::FrameCountField(rows.size()));
        for (const std::string& keyword : without)
            RemoveLine(text, keyword);
        text += tsv::TitleLine(frame, time, smpte, header.markers);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            std::string line;
            if (frame)
                line += std::to_string(firstFrame + static_cast<std::int32_t>(r)) + "\t";
            if (time)
                line += tsv::FixedText(row.seconds) + "\t";
            if (smpte)
                line += (row.smpte.empty() ? tsv::SmpteText(static_cast<TIME>(row.seconds * 1e7 + 0.5)) : row.smpte) +
                        "\t";
            for (const auto& marker : row.markers) {
                if (!marker) {
                    line += "\t\t\t";
                    continue;
                }
                for (const double c : *marker)
                    line += tsv::FixedText(c) + "\t";
            }
            text += line + "\n";
        }
        return crlf ? WithCrLf(text) : text;
    }

    // Takes out the line that starts with the keyword.
    static void RemoveLine(std::string& text, const std::string& keyword)
    {
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            const std::size_t end = at + keyword.size();
            if (text.compare(at, keyword.size(), keyword) == 0 && end < text.size() &&
                (text[end] == '\t' || text[end] == '\n')) {
                text.erase(at, text.find('\n', at) + 1 - at);
                return;
            }
            if (text.find('\n', at) == std::string::npos)
                return;
        }
    }

    static std::string WithCrLf(const std::string& text)
    {
        std::string out;
        for (const char c : text) {
            if (c == '\n')
                out += '\r';
            out += c;
        }
        return out;
    }
};

struct TsvBodyFile {
    std::int32_t frequency = 100;
    std::vector<std::string> bodies;
    // What follows NO_OF_BODIES (the count of `bodies` when empty).
    std::string bodyCount;
    bool frame = true;
    bool time = true;
    bool smpte = false;
    struct Row {
        std::int32_t frame = 0;
        double seconds = 0.0;
        std::string smpte;
        // x, y, z, roll, pitch, yaw; nullopt: the body is not seen.
        std::vector<std::optional<std::array<double, 6>>> bodies;
    };
    std::vector<Row> rows;
    std::vector<std::string> without;
    bool crlf = false;

    std::string Text() const
    {
        std::string text = "NO_OF_FRAMES\t" + std::to_string(rows.size()) + "\n";
        text += "NO_OF_CAMERAS\t8\n";
        text += "NO_OF_BODIES\t" + (bodyCount.empty() ? std::to_string(bodies.size()) : bodyCount) + "\n";
        text += "FREQUENCY\t" + std::to_string(frequency) + "\n";
        text += "NO_OF_ANALOG\t0\nANALOG_FREQUENCY\t0\nDESCRIPTION\t--\nTIME_STAMP\t2011-05-17, 10:29:14\n";
        text += "DATA_INCLUDED\t6D\n";
        text += "BODY_NAMES";
        for (const std::string& body : bodies)
            text += "\t" + body;
        text += "\n";
        for (const std::string& keyword : without)
            TsvMarkerFile::RemoveLine(text, keyword);
        static const char* const kTitles[] = {"X",      "Y",      "Z",      "Roll",   "Pitch",  "Yaw",
                                              "Residual", "Rot[0]", "Rot[1]", "Rot[2]", "Rot[3]", "Rot[4]",
                                              "Rot[5]", "Rot[6]", "Rot[7]", "Rot[8]"};
        static_assert(sizeof kTitles / sizeof kTitles[0] == tsv::kBodyColumns);
        if (frame)
            text += "Frame\t";
        if (time)
            text += "Time\t";
        if (smpte)
            text += "SMPTE\t";
        for (const std::string& body : bodies)
            for (const char* title : kTitles)
                text += body + " " + title + "\t";
        text += "\n";
        for (const Row& row : rows) {
            std::string line;
            if (frame)
                line += std::to_string(row.frame) + "\t";
            if (time)
                line += tsv::FixedText(row.seconds) + "\t";
            if (smpte)
                line += row.smpte + "\t";
            for (const auto& body : row.bodies) {
                for (std::size_t c = 0; c < tsv::kBodyColumns; ++c)
                    line += (body ? tsv::FixedText(c < 6 ? (*body)[c] : 0.5) : std::string()) + "\t";
            }
            text += line + "\n";
        }
        return crlf ? TsvMarkerFile::WithCrLf(text) : text;
    }
};

}  // namespace Qev::varlo::testing
