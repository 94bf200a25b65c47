#include "tests/support/test_support.h"

#include <QTimer>
#include <QtGlobal>
#include <ctime>

namespace dravel::test {

std::string deeplyNestedJson(int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += level % 2 == 0 ? R"({"a":)" : "[";
  for (int level = depth - 1; level >= 0; --level) text += level % 2 == 0 ? "}" : "]";
  return text;
}

bool waitUntil(const std::function<bool()>& done, int patienceMs) {
  constexpr int kPollMs = 5;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(kPollMs);
  QTimer::singleShot(patienceMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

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
