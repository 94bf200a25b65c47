// "Gestionar etiquetas": the signed-in user's part of the tag catalogue,
// created, renamed, recoloured, reordered and deleted through the
// controller's tag operations, one change at a time.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class DvTextField;
class SyncScheduler;

// A round colour choice: its colour, a white check when chosen, a focus ring.
class TagSwatch final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kSize = 26;
  TagSwatch(QString color, Action onTap, QWidget* parent = nullptr);
  void setChosen(bool chosen);
  [[nodiscard]] bool chosen() const { return _chosen; }
  [[nodiscard]] QSize sizeHint() const override;

 private:
  QString _color;
  bool _chosen = false;
};

class TagManagerDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;
  TagManagerDialog(DravelController& controller, std::function<void()> close, QWidget* parent = nullptr);
  ~TagManagerDialog() override;

  // The tags listed: the catalogue's tags owned by the user or by nobody.
  [[nodiscard]] std::vector<FocusTag> own() const;
  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }
  [[nodiscard]] const QString& newColor() const { return _newColor; }
  [[nodiscard]] const std::optional<QString>& editingId() const { return _editingId; }

  QCoro::Task<> create();
  QCoro::Task<> saveEdit();
  QCoro::Task<> move(int row, int step);
  QCoro::Task<> remove(FocusTag tag);
  void startEdit(const FocusTag& tag);
  void cancelEdit();

 private:
  QCoro::Task<> run(std::function<QCoro::Task<bool>()> action, QString failure);
  void sync();
  [[nodiscard]] QWidget* swatches(const QString& chosen, std::function<void(const QString&)> choose,
                                  const QString& prefix);
  [[nodiscard]] QWidget* tagRow(const FocusTag& tag, int index, int count);
  [[nodiscard]] QWidget* editRow(const FocusTag& tag);

  DravelController& _controller;
  std::function<void()> _close;
  SyncScheduler* _sync = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QString _newColor;
  std::optional<QString> _editingId;
  QString _editColor;
  bool _busy = false;
  std::optional<QString> _error;
  QWidget* _rows = nullptr;
  DvLabel* _empty = nullptr;
  DvLabel* _errorLabel = nullptr;
  DvTextField* _newName = nullptr;
  QWidget* _newSwatches = nullptr;
  DvButton* _submit = nullptr;
  // Kept across syncs so its text and focus survive.
  QPointer<DvTextField> _editName;
};

QCoro::Task<> showTagManagerDialog(QWidget* context, DravelController& controller);

}  // namespace dravel
