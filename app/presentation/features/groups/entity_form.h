// The one-field form that creates or edits a group or a sprint: whatever is
// typed stays on the device as a draft after every change, so a closed form,
// a closed window or a failed save loses nothing. Shown as a dialog, as a
// card in the host's layout, or as an inline field; the write is the caller's.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/models/json/json.h"

class QVBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class DvIconButton;
class DvLabel;
class DvTextField;
class SerialChain;
class SyncScheduler;

enum class EntityFormMode {
  dialog,       // the content of a modal dialog
  card,         // a bordered card in the host's layout (a column's create form)
  inlineField,  // a group's title or description edited in place
};

struct EntityFormConfig {
  // "group" or "sprint".
  QString kind;
  // The draft context: the entity's id, "create:column:<n>" or "create:<group id>".
  QString id;
  QString title;
  // The field's label; it also names the field inside the draft.
  QString field;
  QString initialValue;
  // The record as it was when editing began; a restored draft brings its own.
  Json base = Json::object();
  // The write, with the trimmed text and the base; true on success.
  std::function<QCoro::Task<bool>(QString value, Json base)> onSubmit;
  // Opens the review of uncertain actions; none leaves "Revisar sincronización" out.
  std::function<void()> onReviewSync;
  EntityFormMode mode = EntityFormMode::dialog;
  // Called when a card or inline form is done.
  std::function<void()> onClose;
  // Whether the form holds input not yet safely stored, or is submitting.
  std::function<void(bool)> onUnsavedChanged;
};

class EntityForm final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kGroupTitleField = "Título del grupo";
  static constexpr auto kGroupDescriptionField = "Descripción del grupo";
  static constexpr int kDialogMaxWidth = 520;

  // The controller outlives the form.
  EntityForm(DravelController& controller, EntityFormConfig config, QWidget* parent = nullptr);
  ~EntityForm() override;

  [[nodiscard]] const EntityFormConfig& config() const { return _config; }
  [[nodiscard]] QString text() const;
  [[nodiscard]] const Json& base() const { return _base; }
  [[nodiscard]] bool restoring() const { return _restoring; }
  [[nodiscard]] bool submitting() const { return _submitting; }
  [[nodiscard]] bool closing() const { return _closing; }
  [[nodiscard]] bool closed() const { return _closed; }
  [[nodiscard]] bool dirty() const { return _dirty; }
  [[nodiscard]] bool saveFailed() const { return _saveFailed; }
  [[nodiscard]] bool readFailed() const { return _readFailed; }
  [[nodiscard]] bool otherFieldDraft() const { return _otherFieldDraft; }
  [[nodiscard]] int pendingSaves() const { return _pendingSaves; }
  [[nodiscard]] DvTextField* field() const { return _input; }

  // The primary button's action; inline: the field's done action and focus loss.
  void submit();
  // "Cancelar", the dialog's close button and any other attempt to close a dialog or card.
  void requestClose();
  // Escape and "Cerrar" of an inline form.
  void closeInline();
  // In dialog mode: how the form closes its dialog once it is done.
  void setDialogCloser(std::function<void()> closeDialog) { _closeDialog = std::move(closeDialog); }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  void _buildInline(QVBoxLayout* column);
  void _buildBody(QVBoxLayout* column);
  void sync();
  [[nodiscard]] bool _access() const;
  [[nodiscard]] bool _fieldEnabled() const;
  [[nodiscard]] bool _submitEnabled() const;
  [[nodiscard]] bool _textAccepted() const;
  [[nodiscard]] bool _isNewSprint() const;
  void _unsaved(bool unsaved);
  void _afterFrame(std::function<void()> fn);
  void _finish();
  void _retryRead();

  QCoro::Task<> _restore();
  void _changed(const QString& text);
  QCoro::Task<> _writeDraft(QString text, Json base);
  QCoro::Task<> _submit();
  QCoro::Task<> _close();
  QCoro::Task<> _closeInline();
  QCoro::Task<> _waitForSaves();

  DravelController& _controller;
  EntityFormConfig _config;
  Json _base;
  std::shared_ptr<SerialChain> _saveChain;
  SyncScheduler* _scheduler;
  std::function<void()> _closeDialog;

  bool _restoring = true;
  bool _submitting = false;
  bool _saveFailed = false;
  bool _closed = false;
  bool _dirty = false;
  bool _closing = false;
  bool _otherFieldDraft = false;
  bool _readFailed = false;
  int _pendingSaves = 0;

  QWidget* _header = nullptr;
  QWidget* _rule = nullptr;
  QWidget* _scroll = nullptr;
  QWidget* _content = nullptr;
  DvIconButton* _closeButton = nullptr;
  DvLabel* _noAccess = nullptr;
  DvLabel* _intro = nullptr;
  DvLabel* _otherField = nullptr;
  DvLabel* _label = nullptr;
  DvTextField* _input = nullptr;
  DvLabel* _saving = nullptr;
  DvButton* _retryReadButton = nullptr;
  DvButton* _retrySaveButton = nullptr;
  DvLabel* _saveFailedLine = nullptr;
  DvLabel* _error = nullptr;
  DvButton* _review = nullptr;
  DvButton* _inlineClose = nullptr;
  QWidget* _actions = nullptr;
  DvButton* _cancel = nullptr;
  DvButton* _primary = nullptr;
};

struct EntityFormDialogOptions {
  // The dialog's key (its objectName).
  QString key;
  bool blurBackdrop = false;
  // In logical pixels; 0 takes the kit's default.
  double blurRadius = 0;
  // Below 600 wide the dialog sits at the bottom edge without margins (the sprint form).
  bool bottomWhenNarrow = false;
};

// Shows the form as a modal dialog that only the form closes: the barrier
// and Escape ask the form to close. Completes when the dialog has closed.
QCoro::Task<> showEntityFormDialog(QWidget* context, DravelController& controller, EntityFormConfig config,
                                   EntityFormDialogOptions options = {});

}  // namespace dravel
