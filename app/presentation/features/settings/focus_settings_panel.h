// The Focus section: whether groups use Kanban subcategories by default, and
// which fields a focus card shows and in which order. Every change is sent
// at once to the account's shared configuration.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>

#include "app/models/json/json.h"

class QVBoxLayout;

namespace dravel {

class DravelController;
class DvIconButton;
class DvLabel;
class DvSwitch;
class SyncScheduler;

class FocusSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  // The nine card fields in their own order, and their labels.
  [[nodiscard]] static const QStringList& fieldIds();
  [[nodiscard]] static QString fieldLabel(const QString& id);
  // The stored order cleaned (known texts, first occurrences) and completed.
  [[nodiscard]] static QStringList normalisedOrder(const Json& config);
  [[nodiscard]] static QSet<QString> hiddenFields(const Json& config);
  // The order with the field at `from` taken out and put at `to`.
  [[nodiscard]] static QStringList moved(QStringList order, int from, int to);
  // The hidden list after showing or hiding `id`, in display order.
  [[nodiscard]] static QStringList hiddenAfter(const QStringList& order, const QSet<QString>& hidden,
                                               const QString& id, bool show);

  explicit FocusSettingsPanel(DravelController& controller, QWidget* parent = nullptr);
  void syncNow();
  // The fields' labels in the order shown.
  [[nodiscard]] QStringList shownLabels() const;

 private:
  struct Line {
    QWidget* row = nullptr;
    DvLabel* label = nullptr;
    DvIconButton* up = nullptr;
    DvIconButton* down = nullptr;
    DvSwitch* shown = nullptr;
  };
  void _sync();
  void _send(const char* key, Json value);

  DravelController& _controller;
  DvSwitch* _subcategories;
  QVBoxLayout* _lines;
  std::map<QString, Line> _byId;
  QStringList _order;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
