#include "common/threads/condition.h"

namespace tqc {

condition::condition() : m_event(CreateEventQ(FALSE, FALSE)) {
  if (!m_event) throw std::runtime_error("condition::condition - CreateEvent failed");
}

condition::~condition() { CloseHandle(m_event); }

void condition::notify() {
  if (!SetEvent(m_event)) throw std::runtime_error("condition::condition - SetEvent failed");
}

void condition::signal() {
  if (!SetEvent(m_event)) throw std::runtime_error("Cannot create event");
}

}  // namespace tqc
