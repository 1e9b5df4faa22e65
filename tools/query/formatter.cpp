#include "tools/query/formatter.h"

#include <ostream>
#include <stdexcept>

namespace Qev::query {

formatter::formatter(std::ostream& console) : m_console(console) {}

void formatter::begin()
{
    m_current = nullptr;
    if (!m_fileName.empty()) {
        m_fileStream = std::make_unique<std::ofstream>(m_fileName, std::ios::out | std::ios::trunc);
        if (!*m_fileStream) {
            m_fileStream.reset();
            throw std::runtime_error("Cannot open the output file \"" + m_fileName + "\" for writing");
        }
        m_current = m_fileStream.get();
        return;
    }
    m_textStream = std::make_unique<std::ostringstream>();
    m_current = m_textStream.get();
}

void formatter::end()
{
    m_current = nullptr;
    if (m_textStream) {
        m_console << m_textStream->str();
        m_console.flush();
        m_textStream.reset();
    }
    if (m_fileStream) {
        m_fileStream->close();
        const bool failed = m_fileStream->fail();
        m_fileStream.reset();
        if (failed)
            throw std::runtime_error("Cannot write the output file \"" + m_fileName + "\"");
    }
}

std::ostream& formatter::Progress(const char* prefix, const class_descriptor& descriptor)
{
    if (!m_quiet)
        m_console << prefix << descriptor.catalogID << ", " << descriptor.classID << std::endl;
    if (m_current == nullptr)
        throw std::logic_error("A writer was given a class before its output was opened");
    return *m_current;
}

void formatter::visit_author(const class_descriptor& descriptor)
{
    write_author(Progress("Processing author: ", descriptor), descriptor);
}

void formatter::visit_company(const class_descriptor& descriptor)
{
    write_company(Progress("Processing company: ", descriptor), descriptor);
}

void formatter::visit_category(const class_descriptor& descriptor)
{
    write_category(Progress("Processing category: ", descriptor), descriptor);
}

void formatter::visit_datatype_interface(const class_descriptor& descriptor)
{
    write_datatype_interface(Progress("Processing datatype interface: ", descriptor), descriptor);
}

void formatter::visit_datatype_converter(const class_descriptor& descriptor)
{
    write_datatype_converter(Progress("Processing datatype converter: ", descriptor), descriptor);
}

void formatter::visit_block(IBlock* block, const class_descriptor& descriptor)
{
    write_block(Progress("Processing block: ", descriptor), block, descriptor);
}

void formatter::visit_datatype(IDatatype* datatype, const class_descriptor& descriptor)
{
    write_datatype(Progress("Processing datatype: ", descriptor), datatype, descriptor);
}

void formatter::write_author(std::ostream&, const class_descriptor&) {}
void formatter::write_company(std::ostream&, const class_descriptor&) {}
void formatter::write_block(std::ostream&, IBlock*, const class_descriptor&) {}
void formatter::write_datatype(std::ostream&, IDatatype*, const class_descriptor&) {}
void formatter::write_datatype_interface(std::ostream&, const class_descriptor&) {}
void formatter::write_datatype_converter(std::ostream&, const class_descriptor&) {}
void formatter::write_category(std::ostream&, const class_descriptor&) {}

}  // namespace Qev::query
