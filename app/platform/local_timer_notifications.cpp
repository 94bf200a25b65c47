#include "app/platform/local_timer_notifications.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace dravel {

namespace {

constexpr auto kTimerTagPrefix = "timer/";

// The id of a timer notification's tag, or none for any other tag.
std::optional<int> timerIdOf(const QString& tag) {
  if (!tag.startsWith(QLatin1String(kTimerTagPrefix))) return std::nullopt;
  bool ok = false;
  const int id = tag.mid(qsizetype(qstrlen(kTimerTagPrefix))).toInt(&ok);
  return ok ? std::optional(id) : std::nullopt;
}

}  // namespace

LocalTimerNotifications::LocalTimerNotifications(std::shared_ptr<LocalNotificationService> service)
    : _service(std::move(service)) {}

QString LocalTimerNotifications::tagOf(int id) {
  return QLatin1String(kTimerTagPrefix) + QString::number(id);
}

QCoro::Task<> LocalTimerNotifications::replaceAll(QList<TimerNotification> notifications) {
  auto service = _service;
  auto initializing = service->initialize();
  if (!co_await std::move(initializing)) co_return;

  const int first = notifications.isEmpty() ? 0 : notifications.first().id;
  QSet<int> cancelled;
  for (int id = first; id < kMaxScheduled; ++id) cancelled.insert(id);
  // Phase indices can run past the range; what was scheduled there goes too,
  // or a paused timer would still announce its later phases.
  for (const QString& tag : service->tags())
    if (const auto id = timerIdOf(tag); id && *id >= first) cancelled.insert(*id);
  // Cancelling and scheduling happen in one stretch, with no wait between
  // them, so replacements started one after another never interleave; only
  // the desktop's closes are waited for afterwards.
  std::vector<QCoro::Task<>> closing;
  for (const int id : cancelled) closing.push_back(service->cancel(tagOf(id)));
  const auto count = std::min<qsizetype>(notifications.size(), kMaxScheduled);
  for (qsizetype i = 0; i < count; ++i) {
    const TimerNotification& n = notifications[i];
    if (!n.instant.isValid()) continue;
    // One without a sound is an end the window sounds itself: it stays silent.
    service->schedule(tagOf(n.id), DesktopNotification{n.title, n.body, n.sound, !n.sound},
                      n.instant.toMSecsSinceEpoch());
  }
  for (auto& close : closing) co_await std::move(close);
}

QCoro::Task<> LocalTimerNotifications::requestPermission() { return _service->requestPermission(); }

}  // namespace dravel
