// Quick open as the workspace screen shows it (its own, no presenter), with
// helpers to seed the controller's lists, type, press keys and read the rows.
#pragma once

#include <QDateTime>
#include <QKeyEvent>
#include <QTest>
#include <QTimeZone>

#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {

// A stamp `minutes` after a fixed instant, in UTC, as the server writes them.
inline QString stampAt(int minutes) {
  return QDateTime::fromMSecsSinceEpoch(1'767'225'600'000LL + minutes * 60'000LL, Qt::UTC)
      .toString(Qt::ISODateWithMs);
}

inline TaskItem quickTask(const QString& id, const QString& title, int minutes,
                          std::optional<QString> groupId = std::nullopt) {
  TaskItem task;
  task.id = id;
  task.userId = QStringLiteral("u1");
  task.title = title;
  task.updatedAt = stampAt(minutes);
  task.groupId = std::move(groupId);
  return task;
}

inline TaskGroup quickGroup(const QString& id, const QString& title, int minutes, std::int64_t column = 0) {
  TaskGroup group;
  group.id = id;
  group.userId = QStringLiteral("u1");
  group.title = title;
  group.updatedAt = stampAt(minutes);
  group.columnIndex = column;
  return group;
}

inline TaskDocument quickDocument(const QString& id, const QString& title, int minutes) {
  TaskDocument document;
  document.id = id;
  document.userId = QStringLiteral("u1");
  document.title = title;
  document.updatedAt = stampAt(minutes);
  return document;
}

// Rows as read: "# HEADING" for a heading, else the title.
inline QStringList rowTexts(const QuickOpenPanel& panel) {
  QStringList texts;
  QuickOpenList* list = panel.list();
  for (int i = 0; i < list->count(); ++i) {
    const QuickListRow row = list->rowAt(i);
    texts << (row.heading ? QStringLiteral("# ") + row.title : row.title);
  }
  return texts;
}

class QuickOpenFixture : public WorkspaceScreenFixture {
 public:
  using WorkspaceScreenFixture::deviceFiles;
  using WorkspaceScreenFixture::screen;
  void seed(std::vector<TaskItem> tasks, std::vector<TaskGroup> groups = {},
            std::vector<TaskDocument> documents = {}, std::vector<FocusTag> tags = {}) {
    controller->tasks = RowList<TaskItem>::of(std::move(tasks));
    controller->groups = RowList<TaskGroup>::of(std::move(groups));
    controller->documents = RowList<TaskDocument>::of(std::move(documents));
    controller->tags = RowList<FocusTag>::of(std::move(tags));
  }
  // The panel on screen; one whose route closed may wait for its deletion.
  [[nodiscard]] QuickOpenPanel* panel() const {
    for (auto* shown : screen->findChildren<QuickOpenPanel*>(QStringLiteral("quick-open")))
      if (shown->isVisible()) return shown;
    return nullptr;
  }
  [[nodiscard]] QWidget* editor() const { return panel()->field()->editor(); }
  // Ctrl+O, then the text typed key by key.
  void openQuick(const QString& typed = {}) {
    QTest::keyClick(screen->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    settle();
    ASSERT_NE(panel(), nullptr);
    type(typed);
  }
  // Key by key, as the keyboard sends them (QTest's own typing knows ASCII only).
  void type(const QString& typed) {
    for (const QChar ch : typed) {
      const int key = ch.isLetter() && ch.unicode() < 128 ? Qt::Key_A + (ch.toUpper().unicode() - 'A')
                      : ch == QLatin1Char(' ')            ? Qt::Key_Space
                                                          : Qt::Key_unknown;
      QPointer<QWidget> target = editor();
      QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &down);
      QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      if (target) QApplication::sendEvent(target, &up);
    }
    settle();
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
    // The release goes where the press went, also when the press closed the panel.
    QPointer<QWidget> target = editor();
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    if (target) QApplication::sendEvent(target, &up);
    settle();
  }
};

}  // namespace dravel::test
