// The blockers view: every blocked task of the workspace in collapsible
// sections by group, searched over titles and blocking reasons and
// filtered by group and sprint. It keeps only its search and filters; the
// folded sections are the controller's device preference.
#pragma once

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/presentation/features/blockers/blockers_sections.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/ui/foundation/dv_icon.h"

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class BlockerSectionCard;
class DravelController;
class DvLabel;
class DvSelect;
class DvTextField;
class SyncScheduler;

// The glyph that stands for "Bloqueos" in the navigation and in this view.
inline constexpr char32_t kBlockersGlyph = 0xE051;

// The colour of a "#rrggbb" (or "#aarrggbb", alpha ignored) text, opaque;
// `fallback` for anything that is not hexadecimal.
[[nodiscard]] QColor _sectionColor(const std::optional<QString>& color, const QColor& fallback);

// "2/5 subtareas": completed subtasks over all of them.
[[nodiscard]] QString blockerSubtaskProgress(const std::vector<Subtask>& subtasks);

class BlockersScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 920;

  BlockersScreen(DravelController& controller, std::function<void(const TaskItem&)> clickTask,
                 OpenFocus openFocus, QWidget* parent = nullptr);

  void setSearch(const QString& search);
  // Another group always clears the sprint filter.
  void setGroupFilter(const std::optional<QString>& groupId);
  void setSprintFilter(const std::optional<QString>& sprintId);
  [[nodiscard]] const std::optional<QString>& groupFilter() const { return _groupFilter; }
  [[nodiscard]] const std::optional<QString>& sprintFilter() const { return _sprintFilter; }
  [[nodiscard]] const std::vector<BlockerSection>& sections() const { return _sections; }

  // Runs the update now instead of on the next turn of the event loop.
  void syncNow() { _sync(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  void _sync();
  void _resolveFilters();
  void _syncSelects();
  void _syncCards(bool searching);
  void _applyInsets();

  DravelController& _controller;
  std::function<void(const TaskItem&)> _clickTask;
  OpenFocus _openFocus;

  QString _search;
  std::optional<QString> _groupFilter;
  std::optional<QString> _sprintFilter;
  std::vector<BlockerSection> _sections;

  SyncScheduler* _scheduler = nullptr;
  QPointer<QWidget> _insetSource;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _cards = nullptr;
  DvLabel* _count = nullptr;
  DvTextField* _searchField = nullptr;
  DvSelect* _groupSelect = nullptr;
  DvSelect* _sprintSelect = nullptr;
  DvLabel* _empty = nullptr;
  QHash<QString, QPointer<BlockerSectionCard>> _cardsById;
};

}  // namespace dravel
