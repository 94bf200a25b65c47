// A canvas column's title and description, edited in place, and its
// delete button with the dialog that picks where its groups go.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace dravel {

class DravelController;
class DvIconButton;
class DvPressable;
class DvLabel;
class DvTextField;

class CanvasColumnHeader final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kTitleHint = "Escribir título";
  static constexpr auto kDescriptionHint = "Escribir descripción";
  static constexpr auto kSaveFailed = "No se pudo guardar la columna.";

  CanvasColumnHeader(DravelController& controller, int columnIndex, QWidget* parent = nullptr);
  // Reads the column again from the controller.
  void sync();

  [[nodiscard]] bool editingTitle() const { return _editingTitle; }
  [[nodiscard]] bool editingDescription() const { return _editingDescription; }
  [[nodiscard]] bool saving() const { return _saving; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void edit(bool description);
  void save(bool description);
  static QCoro::Task<> runSave(QPointer<CanvasColumnHeader> self, bool description, QString text);
  static QCoro::Task<> confirmDelete(QPointer<CanvasColumnHeader> self);
  void place();

  DravelController& _controller;
  const int _columnIndex;
  DvPressable* _title;
  DvLabel* _titleText;
  DvTextField* _titleInput;
  DvPressable* _description;
  DvLabel* _descriptionText;
  DvTextField* _descriptionInput;
  DvIconButton* _delete;
  bool _editingTitle = false;
  bool _editingDescription = false;
  bool _saving = false;
};

}  // namespace dravel
