#pragma once
// Helpers of the lab library's tests: owned texts and exception messages.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "libs/lab_geometry/kr_exceptions.h"
#include "libs/lab_geometry/lab_interfaces.h"

namespace KRLibs::test {

// The text form of an object.
inline std::string Text(const ISerialize& object) {
  char* text = object.WriteText();
  std::string copy = text != nullptr ? text : "<null>";
  std::free(text);
  return copy;
}

inline std::string Description(const IKRException& e) { return DescriptionOf(e); }

// The message of the CKRLogicException that `action` throws ("<none>" when it
// throws nothing).
template <typename Action>
std::string ThrownMessage(Action action) {
  try {
    action();
  } catch (const CKRLogicException& e) {
    return Description(e);
  }
  return "<none>";
}

// The program's locale set to one that writes decimal commas, for the scope's
// lifetime (nothing changes where that locale is missing).
class CommaLocale {
 public:
  CommaLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) {
    m_set = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
  }
  ~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
  bool active() const { return m_set; }

 private:
  std::string m_previous;
  bool m_set = false;
};

}  // namespace KRLibs::test
