#include "app/models/logic/focus_filters.h"

#include <iterator>

namespace dravel {

namespace {

constexpr const char* kTaskScopeNames[] = {"all", "mine", "unassigned", "assigned"};
constexpr const char* kDateScopeNames[] = {"all", "dated", "undated"};
constexpr const char* kWorkflowScopeNames[] = {"all", "included", "excluded"};

static_assert(std::size(kTaskScopeNames) == kFocusTaskScopes.size());
static_assert(std::size(kDateScopeNames) == kFocusDateScopes.size());
static_assert(std::size(kWorkflowScopeNames) == kFocusWorkflowScopes.size());

template <typename Scope, size_t N>
QString nameOf(Scope scope, const char* const (&names)[N]) {
  return QString::fromLatin1(names[static_cast<size_t>(scope)]);
}

template <typename Scope, size_t N>
QString textOf(const char* enumName, Scope scope, const char* const (&names)[N]) {
  return QString::fromLatin1(enumName) + QLatin1Char('.') + nameOf(scope, names);
}

template <typename Scope, size_t N>
Scope fromName(const QString& name, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(names[i])) return static_cast<Scope>(i);
  }
  return Scope::all;
}

}  // namespace

QString scopeName(FocusTaskScope scope) { return nameOf(scope, kTaskScopeNames); }
QString scopeName(FocusDateScope scope) { return nameOf(scope, kDateScopeNames); }
QString scopeName(FocusWorkflowScope scope) { return nameOf(scope, kWorkflowScopeNames); }

QString toString(FocusTaskScope scope) { return textOf("FocusTaskScope", scope, kTaskScopeNames); }
QString toString(FocusDateScope scope) { return textOf("FocusDateScope", scope, kDateScopeNames); }
QString toString(FocusWorkflowScope scope) {
  return textOf("FocusWorkflowScope", scope, kWorkflowScopeNames);
}

FocusTaskScope focusTaskScopeFromName(const QString& name) {
  return fromName<FocusTaskScope>(name, kTaskScopeNames);
}
FocusDateScope focusDateScopeFromName(const QString& name) {
  return fromName<FocusDateScope>(name, kDateScopeNames);
}
FocusWorkflowScope focusWorkflowScopeFromName(const QString& name) {
  return fromName<FocusWorkflowScope>(name, kWorkflowScopeNames);
}

}  // namespace dravel
