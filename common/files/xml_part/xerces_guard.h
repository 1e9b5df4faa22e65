#pragma once
// The XML part's boundary: the library's exceptions in the common library's
// terms, for the settings store and its routines (CTQXmlException) and for the
// DOM documents of data (common/files/xml_document.h).
#include <new>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "common/files/xml_document.h"
#include "common/files/xml_part/xerces_routines.h"

namespace tqc::xml_part {

// Runs a store operation or DOM routine, turning the library's exceptions into
// the common library's.
template <typename Operation>
auto Guarded(Operation&& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const xercesc::DOMException& e) {
        throw XmlExceptionOf(e);
    } catch (const xercesc::XMLException& e) {
        throw XmlExceptionOf(e);
    } catch (const xercesc::OutOfMemoryException&) {
        throw CTQMemoryException();
    }
}

// The same for a call of a DOM document: DomError with the library's text.
template <typename Operation>
auto DomGuarded(Operation&& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const xercesc::DOMException& e) {
        throw xml::DomError(XmlToUtf8(e.getMessage()));
    } catch (const xercesc::XMLException& e) {
        throw xml::DomError(XmlToUtf8(e.getMessage()));
    } catch (const xercesc::OutOfMemoryException&) {
        throw std::bad_alloc();
    }
}

}  // namespace tqc::xml_part
