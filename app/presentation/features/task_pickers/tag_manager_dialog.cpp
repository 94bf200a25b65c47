#include "app/presentation/features/task_pickers/tag_manager_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/presentation/features/task_pickers/tag_colors.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const QString kTitle = QStringLiteral("Gestionar etiquetas");
const QString kEmpty = QStringLiteral("No hay etiquetas aún");
const QString kCreateFailed = QStringLiteral("No se pudo crear la etiqueta.");
const QString kSaveFailed = QStringLiteral("No se pudo guardar la etiqueta.");
const QString kMoveFailed = QStringLiteral("No se pudo cambiar el orden.");
const QString kDeleteFailed = QStringLiteral("No se pudo eliminar la etiqueta.");
constexpr QRgb kDangerText = 0xFFD0443A;
constexpr double kDotSize = 14;
constexpr double kCheckSize = 14;

}  // namespace

TagSwatch::TagSwatch(QString color, Action onTap, QWidget* parent) : DvPressable(parent), _color(std::move(color)) {
  setOnTap(std::move(onTap));
  setSemanticLabel(_color);
  setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect).adjusted(2, 2, -2, -2);
    dvPaintFocusRing(painter, this, QRectF(rect), rect.height() / 2.0, state.focused);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tagColor(_color));
    painter.drawEllipse(circle);
    if (_chosen) dvPaintIcon(painter, circle, QStringLiteral("check"), DvTokens::ipx(this, kCheckSize), Qt::white);
  });
  dvFollowEnvironment(this, [this] { setFixedSize(sizeHint()); });
}

void TagSwatch::setChosen(bool chosen) {
  if (_chosen == chosen) return;
  _chosen = chosen;
  update();
}

QSize TagSwatch::sizeHint() const {
  const int side = DvTokens::ipx(this, kSize);
  return {side, side};
}

TagManagerDialog::TagManagerDialog(DravelController& controller, std::function<void()> close, QWidget* parent)
    : QWidget(parent), _controller(controller), _close(std::move(close)), _newColor(kTagManagerColors[0]),
      _editColor(kTagManagerColors[0]) {
  setObjectName(QStringLiteral("tag-manager"));
  _sync = new SyncScheduler(this, [this] { sync(); });
  connect(&_controller, &DravelController::changed, this, [this] { _sync->schedule(); });

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  _rows = new QWidget;
  auto* rows = new QVBoxLayout(_rows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
  column->addWidget(_rows);
  _empty = new DvLabel(kEmpty, DvTextRole::body, DvColorRole::textMuted);
  _empty->setAlignment(Qt::AlignHCenter);
  column->addWidget(_empty);
  _errorLabel = new DvLabel(QString(), DvTextRole::small);
  _errorLabel->setColor(QColor::fromRgba(kDangerText));
  _errorLabel->setObjectName(QStringLiteral("tag-manager-error"));
  column->addWidget(_errorLabel);

  _newName = new DvTextField;
  _newName->setObjectName(QStringLiteral("tag-new-name"));
  _newName->setHint(QStringLiteral("Nueva etiqueta"));
  _newName->setOnChanged([this](const QString&) { _sync->schedule(); });
  _newName->setOnSubmitted([this](const QString&) { startCaught(create(), "tag create"); });
  column->addWidget(_newName);
  auto* line = new QHBoxLayout;
  line->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  _newSwatches = swatches(
      _newColor,
      [this](const QString& color) {
        _newColor = color;
        sync();
      },
      QStringLiteral("tag-color-"));
  line->addWidget(_newSwatches, 1);
  _submit = new DvButton(
      QStringLiteral("Crear etiqueta"), [this] { startCaught(create(), "tag create"); }, DvButtonVariant::primary);
  _submit->setIcon(QStringLiteral("plus"));
  _submit->setObjectName(QStringLiteral("tag-new-submit"));
  line->addWidget(_submit, 0, Qt::AlignVCenter);
  column->addLayout(line);

  auto* closeButton = new DvButton(
      QStringLiteral("Cerrar"),
      [this] {
        if (_close) _close();
      },
      DvButtonVariant::ghost);
  closeButton->setObjectName(QStringLiteral("tag-manager-close"));
  auto* dialog = new DvDialog(kTitle, body, {closeButton});
  dialog->setIcon(QStringLiteral("tags"));
  dialog->setTone(DvTone::violet);
  dialog->setDialogWidth(kWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(dialog);
  sync();
}

TagManagerDialog::~TagManagerDialog() = default;

std::vector<FocusTag> TagManagerDialog::own() const {
  std::vector<FocusTag> mine;
  const std::optional<QString> userId = _controller.user ? std::optional(_controller.user->id) : std::nullopt;
  for (const FocusTag& tag : _controller.tags)
    if (!tag.userId || tag.userId == userId) mine.push_back(tag);
  return mine;
}

QWidget* TagManagerDialog::swatches(const QString& chosen, std::function<void(const QString&)> choose,
                                    const QString& prefix) {
  auto* box = new QWidget;
  auto* flow = new DvFlowLayout(box, DvTokens::ipx(this, DvTokens::gapSm));
  flow->setContentsMargins(0, 0, 0, 0);
  for (const QString& color : kTagManagerColors) {
    auto* swatch = new TagSwatch(color, [choose, color] { choose(color); });
    swatch->setObjectName(prefix + color);
    swatch->setChosen(color == chosen);
    flow->addWidget(swatch);
  }
  return box;
}

QWidget* TagManagerDialog::tagRow(const FocusTag& tag, int index, int count) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("tag-row-") + tag.id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  line->addWidget(new DvColorDot(tagColor(tag.color), kDotSize));
  auto* name = new DvLabel(tag.name, DvTextRole::body);
  name->setMaxLines(1);
  line->addWidget(name, 1);
  const auto button = [&](const char* icon, const QString& word, const QString& key, bool enabled,
                          std::function<void()> press) {
    auto* b = new DvIconButton(QString::fromLatin1(icon), enabled ? std::move(press) : std::function<void()>(),
                               word + u' ' + tag.name);
    b->setObjectName(key + tag.id);
    line->addWidget(b);
  };
  button("arrow-up", QStringLiteral("Subir"), QStringLiteral("tag-up-"), !_busy && index > 0,
         [this, index] { startCaught(move(index, -1), "tag move"); });
  button("arrow-down", QStringLiteral("Bajar"), QStringLiteral("tag-down-"), !_busy && index < count - 1,
         [this, index] { startCaught(move(index, 1), "tag move"); });
  button("edit", QStringLiteral("Editar"), QStringLiteral("tag-edit-"), !_busy, [this, tag] { startEdit(tag); });
  button("trash-2", QStringLiteral("Eliminar"), QStringLiteral("tag-delete-"), !_busy,
         [this, tag] { startCaught(remove(tag), "tag delete"); });
  return row;
}

QWidget* TagManagerDialog::editRow(const FocusTag&) {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("tag-edit-form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  if (!_editName) {
    _editName = new DvTextField;
    _editName->setObjectName(QStringLiteral("tag-edit-name"));
    _editName->setHint(QStringLiteral("Nombre"));
    _editName->setOnSubmitted([this](const QString&) { startCaught(saveEdit(), "tag save"); });
  }
  _editName->setEnabled(!_busy);
  column->addWidget(_editName);
  _editName->show();
  column->addWidget(swatches(
      _editColor,
      [this](const QString& color) {
        _editColor = color;
        sync();
      },
      QStringLiteral("tag-color-")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new DvButton(QStringLiteral("Cancelar"), [this] { cancelEdit(); }, DvButtonVariant::ghost,
                              DvButtonSize::sm);
  cancel->setObjectName(QStringLiteral("tag-edit-cancel"));
  auto* save = new DvButton(
      QStringLiteral("Guardar"), _busy ? DvButton::Action() : [this] { startCaught(saveEdit(), "tag save"); },
      DvButtonVariant::primary, DvButtonSize::sm);
  save->setObjectName(QStringLiteral("tag-edit-save"));
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  return form;
}

void TagManagerDialog::sync() {
  const std::vector<FocusTag> tags = own();
  if (_editingId && std::none_of(tags.begin(), tags.end(), [&](const FocusTag& t) { return t.id == *_editingId; }))
    _editingId.reset();
  // The edit field outlives the rows rebuilt around it.
  if (_editName) _editName->setParent(nullptr);
  auto* rows = static_cast<QVBoxLayout*>(_rows->layout());
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // A row's own button may be what runs now: it goes at the next turn.
      w->hide();
      w->setObjectName(QString());
      for (QObject* child : w->findChildren<QObject*>()) child->setObjectName(QString());
      w->deleteLater();
    }
    delete item;
  }
  for (int i = 0; i < static_cast<int>(tags.size()); ++i) {
    const FocusTag& tag = tags[i];
    rows->addWidget(_editingId == tag.id ? editRow(tag) : tagRow(tag, i, static_cast<int>(tags.size())));
  }
  if (!_editingId && _editName) {
    _editName->deleteLater();
    _editName = nullptr;
  }
  _empty->setVisible(tags.empty());
  _errorLabel->setText(_error.value_or(QString()));
  _errorLabel->setVisible(_error.has_value());
  _newName->setEnabled(!_busy);
  for (auto* swatch : _newSwatches->findChildren<TagSwatch*>())
    swatch->setChosen(swatch->objectName() == QStringLiteral("tag-color-") + _newColor);
  const bool canCreate = !_busy && !_newName->text().trimmed().isEmpty();
  _submit->setOnPressed(canCreate ? DvButton::Action([this] { startCaught(create(), "tag create"); })
                                  : DvButton::Action());
  updateGeometry();
}

QCoro::Task<> TagManagerDialog::run(std::function<QCoro::Task<bool>()> action, QString failure) {
  if (_busy) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _busy = true;
  _error.reset();
  sync();
  auto acting = action();
  const bool ok = co_await std::move(acting);
  if (alive.expired()) co_return;
  _busy = false;
  if (!ok) _error = std::move(failure);
  sync();
}

QCoro::Task<> TagManagerDialog::create() {
  const QString name = _newName->text().trimmed();
  if (name.isEmpty() || _busy) co_return;
  const std::weak_ptr<bool> alive = _alive;
  const QString color = _newColor;
  auto running = run([this, name, color] { return _controller.createWorkspaceTag(name, color); }, kCreateFailed);
  co_await std::move(running);
  if (alive.expired() || _error) co_return;
  _newName->setText(QString());
  sync();
}

QCoro::Task<> TagManagerDialog::saveEdit() {
  if (!_editingId || !_editName || _editName->text().trimmed().isEmpty() || _busy) co_return;
  const std::vector<FocusTag> tags = own();
  const auto found = std::find_if(tags.begin(), tags.end(), [&](const FocusTag& t) { return t.id == *_editingId; });
  if (found == tags.end()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  const FocusTag tag = *found;
  const QString name = _editName->text();
  const QString color = _editColor;
  auto running =
      run([this, tag, name, color] { return _controller.updateWorkspaceTag(tag, color, name); }, kSaveFailed);
  co_await std::move(running);
  if (alive.expired() || _error) co_return;
  _editingId.reset();
  sync();
}

QCoro::Task<> TagManagerDialog::move(int row, int step) {
  QStringList ids;
  for (const FocusTag& tag : own()) ids << tag.id;
  const int target = row + step;
  if (row < 0 || row >= ids.size() || target < 0 || target >= ids.size()) co_return;
  ids.move(row, target);
  auto running = run([this, ids] { return _controller.reorderWorkspaceTags(ids); }, kMoveFailed);
  co_await std::move(running);
}

QCoro::Task<> TagManagerDialog::remove(FocusTag tag) {
  if (_busy) co_return;
  const std::weak_ptr<bool> alive = _alive;
  DvConfirmOptions options;
  options.destructive = true;
  auto asking = showDvConfirm(this, QStringLiteral("Eliminar etiqueta"),
                              QStringLiteral("Se quitará «") + tag.name + QStringLiteral("» de tus tareas y documentos."),
                              QStringLiteral("Eliminar"), options);
  const bool confirmed = co_await std::move(asking);
  if (alive.expired() || !confirmed) co_return;
  auto running = run([this, tag] { return _controller.deleteWorkspaceTag(tag); }, kDeleteFailed);
  co_await std::move(running);
}

void TagManagerDialog::startEdit(const FocusTag& tag) {
  if (_busy) return;
  _editingId = tag.id;
  _editColor = tag.color;
  sync();
  if (_editName) _editName->setText(tag.name);
}

void TagManagerDialog::cancelEdit() {
  _editingId.reset();
  sync();
}

QCoro::Task<> showTagManagerDialog(QWidget* context, DravelController& controller) {
  auto shown = showDvDialog<bool>(context, [&controller](DvCloser<bool> closer) -> QWidget* {
    return new TagManagerDialog(controller, [closer] { closer.dismiss(); });
  });
  static_cast<void>(co_await std::move(shown));
}

}  // namespace dravel
