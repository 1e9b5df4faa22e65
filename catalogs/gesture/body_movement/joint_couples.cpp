#include "catalogs/gesture/body_movement/joint_couples.h"

#include <cstdlib>

namespace Qev::gesture {

namespace {

// One chunk of a line as the text mode gives it: at most kCoupleLineChunk
// characters, up to and including a line feed, CR LF read as LF. False at
// the end of the stream with nothing read, the buffer then unchanged.
bool ReadChunk(std::FILE* file, std::string& chunk)
{
    std::string read;
    int c = 0;
    while (read.size() < static_cast<std::size_t>(kCoupleLineChunk) && (c = std::getc(file)) != EOF) {
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        read.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (read.empty())
        return false;
    chunk.swap(read);
    return true;
}

}  // namespace

void JointCouples::clear()
{
    m_labels.clear();
    m_left.clear();
    m_right.clear();
    m_seen.clear();
}

bool JointCouples::append_unique(const std::string& label)
{
    if (label.empty() || m_seen.count(label))
        return false;
    std::string left, right;
    SplitCoupleLabel(label, left, right);
    m_labels.push_back(label);
    m_left.push_back(std::move(left));
    m_right.push_back(std::move(right));
    m_seen.insert(label);
    return true;
}

void JointCouples::append(const std::string& left, const std::string& right)
{
    m_labels.push_back(left + "/" + right);
    m_left.push_back(left);
    m_right.push_back(right);
    m_seen.insert(m_labels.back());
}

bool JointCouples::has_couple(const std::string& left, const std::string& right) const
{
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        if (m_left[i] == left && m_right[i] == right)
            return true;
    return false;
}

void JointCouples::erase(std::size_t i)
{
    m_seen.erase(m_labels[i]);
    m_labels.erase(m_labels.begin() + static_cast<std::ptrdiff_t>(i));
    m_left.erase(m_left.begin() + static_cast<std::ptrdiff_t>(i));
    m_right.erase(m_right.begin() + static_cast<std::ptrdiff_t>(i));
}

void SplitCoupleLabel(const std::string& label, std::string& left, std::string& right)
{
    const std::size_t first = label.find('/');
    if (first == std::string::npos) {
        left = right = label;
        return;
    }
    left = label.substr(0, first);
    right = label.substr(label.rfind('/') + 1);
}

int CoupleCount(const char* text) { return std::atoi(text); }

CoupleFileRead ReadCoupleList(std::FILE* file, JointCouples& couples, int& count)
{
    std::string line;
    ReadChunk(file, line);
    count = CoupleCount(line.c_str());
    if (count <= 0)
        return CoupleFileRead::kUnchanged;
    couples.clear();
    for (int i = 0; i < count; ++i) {
        ReadChunk(file, line);
        const std::size_t end = line.find('\n');
        const std::string label = end == std::string::npos ? line : line.substr(0, end);
        if (!couples.append_unique(label)) {
            couples.clear();
            return CoupleFileRead::kDuplicate;
        }
    }
    return CoupleFileRead::kLoaded;
}

int WriteCoupleList(std::FILE* file, const JointCouples& couples)
{
    std::fprintf(file, "%zu\n", couples.size());
    int failed = 0;
    for (const std::string& label : couples.labels())
        if (std::fprintf(file, "%s\n", label.c_str()) < 0)
            ++failed;
    return failed;
}

}  // namespace Qev::gesture
