// The paths of the queued actions, anchored and matched against the path part
// (no query), shared by the queue that accepts actions and the receipt checks
// that confirm them, so that both read one path alike.
#pragma once

#include <QRegularExpression>

namespace dravel::action_paths {

// Captures the collection and, when present, the id.
inline const QRegularExpression& entity() {
  static const QRegularExpression pattern(
      QStringLiteral("^/api/(groups|sprints|documents)(?:/([A-Za-z0-9_-]+))?\\z"));
  return pattern;
}

// Captures the collection and the id.
inline const QRegularExpression& state() {
  static const QRegularExpression pattern(QStringLiteral("^/api/(groups|sprints)/([A-Za-z0-9_-]+)/state\\z"));
  return pattern;
}

// Each captures the task or group id.
inline const QRegularExpression& schedule() {
  static const QRegularExpression pattern(QStringLiteral("^/api/tasks/([A-Za-z0-9_-]+)/schedule\\z"));
  return pattern;
}
inline const QRegularExpression& lifecycle() {
  static const QRegularExpression pattern(QStringLiteral("^/api/tasks/([A-Za-z0-9_-]+)/lifecycle\\z"));
  return pattern;
}
inline const QRegularExpression& taskOrder() {
  static const QRegularExpression pattern(QStringLiteral("^/api/groups/([A-Za-z0-9_-]+)/reorder\\z"));
  return pattern;
}
inline const QRegularExpression& configuration() {
  static const QRegularExpression pattern(QStringLiteral("^/api/groups/([A-Za-z0-9_-]+)/configuration\\z"));
  return pattern;
}

// Captures the share id, when present, and "/respond".
inline const QRegularExpression& share() {
  static const QRegularExpression pattern(QStringLiteral("^/api/shares(?:/([A-Za-z0-9_-]+)(/respond)?)?\\z"));
  return pattern;
}

}  // namespace dravel::action_paths
