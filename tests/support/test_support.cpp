#include "tests/support/test_support.h"

#include <QtGlobal>
#include <ctime>

namespace dravel::test {

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : _previous(qgetenv("TZ")), _hadPrevious(qEnvironmentVariableIsSet("TZ")) {
  qputenv("TZ", zone);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (_hadPrevious) {
    qputenv("TZ", _previous);
  } else {
    qunsetenv("TZ");
  }
  tzset();
}

}  // namespace dravel::test
