#include "app/presentation/features/canvas/canvas_column_header.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr int kDescriptionGap = 4;
// Between the header and the column's first card.
constexpr int kGapBelow = 16;
constexpr int kDeleteBox = 32;
constexpr int kDeleteGap = 8;
constexpr double kTitleSize = 18;
constexpr double kDescriptionSize = 12.5;
constexpr int kDescriptionMinLines = 2;
constexpr int kDescriptionMaxLines = 4;
constexpr int kDeleteDialogWidth = 420;
constexpr auto kDeleteTitle = "Eliminar columna";
constexpr auto kMoveQuestion = "¿A qué columna quieres mover los grupos?";
constexpr auto kOnlyColumn = "No hay otras columnas. Solo se puede eliminar si no tiene grupos.";
constexpr auto kUntitled = "Sin título";

[[nodiscard]] const CanvasColumn* columnOf(const DravelController& controller, int index) {
  return controller.columns.find([index](const CanvasColumn& column) { return column.index == index; });
}

// A tappable text whose face is a label.
DvPressable* tappable(DvLabel* label, QWidget* parent) {
  auto* pressable = new DvPressable(parent);
  auto* layout = new QVBoxLayout(pressable);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  pressable->setCursorShape(Qt::IBeamCursor);
  return pressable;
}

}  // namespace

CanvasColumnHeader::CanvasColumnHeader(DravelController& controller, int columnIndex, QWidget* parent)
    : QWidget(parent), _controller(controller), _columnIndex(columnIndex) {
  _titleText = new DvLabel(QString(), DvTextRole::heading);
  _titleText->setWeight(600);
  _title = tappable(_titleText, this);
  _title->setObjectName(QStringLiteral("column-title"));
  _titleInput = new DvTextField(this);
  _titleInput->setObjectName(QStringLiteral("column-title-input"));
  _titleInput->setHint(QString::fromUtf8(kTitleHint));
  _titleInput->setTextStyle(
      [](const QWidget* w) { return DvText::make(DravelPalette::of(w).text, 600, kTitleSize); });
  _titleInput->setOnSubmitted([this](const QString&) { save(false); });
  _titleInput->hide();

  _descriptionText = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted);
  _descriptionText->setMaxLines(0);
  _description = tappable(_descriptionText, this);
  _description->setObjectName(QStringLiteral("column-description"));
  _descriptionInput = new DvTextField(this);
  _descriptionInput->setObjectName(QStringLiteral("column-description-input"));
  _descriptionInput->setHint(QString::fromUtf8(kDescriptionHint));
  _descriptionInput->setLines(kDescriptionMinLines, kDescriptionMaxLines);
  _descriptionInput->hide();

  _delete = new DvIconButton(
      DvIconRef("trash-2"), [self = QPointer(this)] { startCaught(confirmDelete(self), "delete a column"); },
      QString::fromUtf8(kDeleteTitle), this);
  _delete->setObjectName(QStringLiteral("column-delete"));
  _delete->setTone(DvTone::danger);
  _delete->setBoxSize(kDeleteBox);

  for (DvTextField* field : {_titleInput, _descriptionInput}) field->editor()->installEventFilter(this);
  sync();
}

void CanvasColumnHeader::sync() {
  const CanvasColumn* column = columnOf(_controller, _columnIndex);
  const QString title = column ? column->title : QString();
  const QString description = column ? column->description.value_or(QString()) : QString();
  const bool tappableNow = _controller.canManageColumns() && !_saving;

  _titleText->setText(title.isEmpty() ? QString::fromUtf8(kTitleHint) : title);
  _titleText->setColorRole(title.isEmpty() ? DvColorRole::textMuted : DvColorRole::text);
  _title->setOnTap(tappableNow ? DvPressable::Action([this] { edit(false); }) : DvPressable::Action());
  _title->setVisible(!_editingTitle);
  _titleInput->setVisible(_editingTitle);

  _descriptionText->setText(description.isEmpty() ? QString::fromUtf8(kDescriptionHint) : description);
  _descriptionText->setColor(description.isEmpty() ? dvWithAlpha(DravelPalette::of(this).textMuted, 0.5)
                                                   : QColor());
  _description->setOnTap(tappableNow ? DvPressable::Action([this] { edit(true); }) : DvPressable::Action());
  _description->setVisible(!_editingDescription);
  _descriptionInput->setVisible(_editingDescription);

  const bool canDelete = _controller.canDeleteColumn(_columnIndex) && !_saving;
  _delete->setOnPressed(canDelete ? DvPressable::Action([self = QPointer(this)] {
    startCaught(confirmDelete(self), "delete a column");
  })
                                  : DvPressable::Action());
  place();
  updateGeometry();
}

void CanvasColumnHeader::edit(bool description) {
  if (_saving || !_controller.canManageColumns()) return;
  const CanvasColumn* column = columnOf(_controller, _columnIndex);
  if (description) {
    _descriptionInput->setText(column ? column->description.value_or(QString()) : QString());
    _editingDescription = true;
  } else {
    _titleInput->setText(column ? column->title : QString());
    _editingTitle = true;
  }
  sync();
  DvTextField* field = description ? _descriptionInput : _titleInput;
  field->editor()->setFocus(Qt::OtherFocusReason);
  if (!description) _titleInput->lineEdit()->selectAll();
}

void CanvasColumnHeader::save(bool description) {
  bool& editing = description ? _editingDescription : _editingTitle;
  if (!editing) return;
  const QString text = (description ? _descriptionInput : _titleInput)->text();
  editing = false;
  _saving = true;
  sync();
  startCaught(runSave(this, description, text), "save a column");
}

QCoro::Task<> CanvasColumnHeader::runSave(QPointer<CanvasColumnHeader> self, bool description, QString text) {
  DravelController& controller = self->_controller;
  const int index = self->_columnIndex;
  bool saved = false;
  try {
    saved = description ? co_await controller.updateColumn(index, std::nullopt, text)
                        : co_await controller.updateColumn(index, text);
  } catch (const std::exception&) {
    saved = false;
  }
  if (!self) co_return;
  self->_saving = false;
  if (!saved) {
    // What was typed comes back in its field, with the reason.
    DvToastOptions options;
    options.tone = DvTone::danger;
    DvToast::show(self, controller.error.value_or(QString::fromUtf8(kSaveFailed)), std::move(options));
    DvTextField* field = description ? self->_descriptionInput : self->_titleInput;
    (description ? self->_editingDescription : self->_editingTitle) = true;
    self->sync();
    field->setText(text);
    field->editor()->setFocus(Qt::OtherFocusReason);
    co_return;
  }
  self->sync();
}

QCoro::Task<> CanvasColumnHeader::confirmDelete(QPointer<CanvasColumnHeader> self) {
  if (!self) co_return;
  DravelController& controller = self->_controller;
  const int index = self->_columnIndex;
  std::vector<DvMenuItem> others;
  for (const CanvasColumn& column : controller.columns) {
    if (column.index == index) continue;
    DvMenuItem item;
    item.id = QString::number(column.index);
    item.label = column.title.isEmpty() ? QString::fromUtf8(kUntitled) : column.title;
    others.push_back(std::move(item));
  }
  auto target = std::make_shared<std::optional<int>>();
  if (!others.empty()) *target = others.front().id.toInt();
  auto build = [&others, target](DvCloser<bool> closer) -> QWidget* {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* text = new DvLabel(QString::fromUtf8(others.empty() ? kOnlyColumn : kMoveQuestion),
                             DvTextRole::body, DvColorRole::textMuted);
    text->setMaxLines(0);
    column->addWidget(text);
    if (!others.empty()) {
      auto* select = new DvSelect;
      select->setObjectName(QStringLiteral("column-delete-target"));
      select->setItems(others);
      select->setPlaceholder(DvSelect::kPlaceholder);
      select->setValue(QString::number(target->value_or(0)));
      select->setFullWidth(true);
      select->setOnChanged([target](const QString& id) { *target = id.toInt(); });
      column->addWidget(select);
    }
    auto* cancel = new DvButton(
        QStringLiteral("Cancelar"), [closer] { closer.close(false); }, DvButtonVariant::ghost);
    cancel->setObjectName(QStringLiteral("column-delete-cancel"));
    auto* confirm = new DvButton(
        QString::fromUtf8(others.empty() ? "Eliminar" : "Mover y eliminar"), [closer] { closer.close(true); },
        DvButtonVariant::danger);
    confirm->setObjectName(QStringLiteral("column-delete-confirm"));
    auto* dialog = new DvDialog(QString::fromUtf8(kDeleteTitle), body, {cancel, confirm});
    dialog->setObjectName(QStringLiteral("column-delete-dialog"));
    dialog->setTone(DvTone::violet);
    dialog->setDialogWidth(kDeleteDialogWidth);
    return dialog;
  };
  auto shown = showDvDialog<bool>(self, build);
  const std::optional<bool> answer = co_await std::move(shown);
  if (!self || !answer.value_or(false)) co_return;
  co_await controller.deleteColumn(index, *target);
}

bool CanvasColumnHeader::eventFilter(QObject* watched, QEvent* event) {
  const bool title = watched == _titleInput->editor();
  const bool description = watched == _descriptionInput->editor();
  if (!title && !description) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Leaves without saving: the focus loss that follows finds nothing to save.
    (title ? _editingTitle : _editingDescription) = false;
    sync();
    return true;
  }
  if (event->type() == QEvent::FocusOut) save(description);
  return false;
}

int CanvasColumnHeader::heightForWidth(int width) const {
  const int textWidth = std::max(0, width - kDeleteBox - kDeleteGap);
  const QWidget* title = _editingTitle ? static_cast<QWidget*>(_titleInput) : _title;
  const QWidget* description = _editingDescription ? static_cast<QWidget*>(_descriptionInput) : _description;
  const auto heightOf = [textWidth](const QWidget* w) {
    return w->hasHeightForWidth() ? w->heightForWidth(textWidth) : w->sizeHint().height();
  };
  return std::max(kDeleteBox, heightOf(title)) + kDescriptionGap + heightOf(description) + kGapBelow;
}

QSize CanvasColumnHeader::sizeHint() const { return {320, heightForWidth(320)}; }

void CanvasColumnHeader::resizeEvent(QResizeEvent*) { place(); }

void CanvasColumnHeader::place() {
  const int textWidth = std::max(0, width() - kDeleteBox - kDeleteGap);
  QWidget* title = _editingTitle ? static_cast<QWidget*>(_titleInput) : _title;
  QWidget* description = _editingDescription ? static_cast<QWidget*>(_descriptionInput) : _description;
  const auto heightOf = [textWidth](const QWidget* w) {
    return w->hasHeightForWidth() ? w->heightForWidth(textWidth) : w->sizeHint().height();
  };
  const int titleHeight = std::max(kDeleteBox, heightOf(title));
  title->setGeometry(0, (titleHeight - heightOf(title)) / 2, textWidth, heightOf(title));
  description->setGeometry(0, titleHeight + kDescriptionGap, textWidth, heightOf(description));
  _delete->setGeometry(width() - kDeleteBox, (titleHeight - kDeleteBox) / 2, kDeleteBox, kDeleteBox);
}

}  // namespace dravel
