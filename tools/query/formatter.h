#pragma once
// The base of the query tool's output writers: it owns the output stream (a
// file, or a text kept in memory and written to the console at the end),
// prints one progress line per descriptor and hands each descriptor to the
// writer's operation for its kind.
#include <fstream>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>

#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "tools/query/class_descriptor.h"

namespace Qev::query {

class formatter {
public:
    // console: where the progress lines and an output without file go.
    explicit formatter(std::ostream& console);
    virtual ~formatter() = default;
    formatter(const formatter&) = delete;
    formatter& operator=(const formatter&) = delete;

    void set_file_name(const std::string& name) { m_fileName = name; }
    void set_image_file_name(const std::string& name) { m_imageFileName = name; }
    // Quiet: no progress line on standard output, the listing alone.
    void set_quiet(bool quiet) { m_quiet = quiet; }
    const std::string& file_name() const { return m_fileName; }
    const std::string& image_file_name() const { return m_imageFileName; }
    bool frame() const { return m_frame; }
    // Whether the writer writes to a file (not to the console at the end).
    bool writes_file() const { return m_fileStream != nullptr; }

    // Opens the output. Throws std::runtime_error when the file cannot be
    // created: the writer's output would be lost.
    void begin();
    // Closes the output; without a file, the whole text goes to the console.
    void end();

    void visit_author(const class_descriptor& descriptor);
    void visit_company(const class_descriptor& descriptor);
    void visit_category(const class_descriptor& descriptor);
    void visit_datatype_interface(const class_descriptor& descriptor);
    void visit_datatype_converter(const class_descriptor& descriptor);
    void visit_block(IBlock* block, const class_descriptor& descriptor);
    void visit_datatype(IDatatype* datatype, const class_descriptor& descriptor);

protected:
    // The per-kind operations; each does nothing unless a writer overrides it.
    virtual void write_author(std::ostream& out, const class_descriptor& descriptor);
    virtual void write_company(std::ostream& out, const class_descriptor& descriptor);
    virtual void write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor);
    virtual void write_datatype(std::ostream& out, IDatatype* datatype, const class_descriptor& descriptor);
    virtual void write_datatype_interface(std::ostream& out, const class_descriptor& descriptor);
    virtual void write_datatype_converter(std::ostream& out, const class_descriptor& descriptor);
    virtual void write_category(std::ostream& out, const class_descriptor& descriptor);

private:
    std::ostream& Progress(const char* prefix, const class_descriptor& descriptor);

    std::ostream& m_console;
    std::string m_fileName;
    std::string m_imageFileName;
    bool m_frame = true;
    bool m_quiet = false;
    std::ostream* m_current = nullptr;
    std::unique_ptr<std::ostringstream> m_textStream;
    std::unique_ptr<std::ofstream> m_fileStream;
};

}  // namespace Qev::query
