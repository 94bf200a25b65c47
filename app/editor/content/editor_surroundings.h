// The views around a content editor: the guard that keeps its route open
// while an edit lives only in memory, the review of a conflicting write, the
// recovered private draft and the notice over content the editor cannot load.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

class DravelController;
class DvButton;
class DvPlainTextBox;
class DvDialog;
class DvLabel;
class EditorSession;

inline const QString kEditorCloseRefused =
    QStringLiteral("Guarda el borrador en el dispositivo antes de cerrar.");

// Wraps the editor's column; a pop check of the route that holds it (none
// outside a route) refuses while the session has unpersisted changes.
class EditorCloseGuard final : public QWidget {
  Q_OBJECT

 public:
  explicit EditorCloseGuard(QWidget* child, QWidget* parent = nullptr);
  ~EditorCloseGuard() override;

  // None lets every pop through.
  void setSession(EditorSession* session);
  [[nodiscard]] EditorSession* session() const { return _session; }
  // Registers with the route now holding the guard, if it changed.
  void attach();
  [[nodiscard]] bool allows() const;
  [[nodiscard]] DvRoute* route() const { return _route; }
  [[nodiscard]] bool flushing() const { return _flushing; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refused();
  QCoro::Task<> flushThenClose();
  void detach();

  QPointer<EditorSession> _session;
  QPointer<DvRoute> _route;
  DvRoute::PopCheckHandle _check = 0;
  bool _flushing = false;
};

// The review of a conflicting content write: "reload", "reapply" or nothing.
// Follows the controller, so a lost access turns it into "Recurso no disponible".
class EditorConflictDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 640;
  static constexpr int kUnavailableWidth = 420;

  EditorConflictDialog(DravelController& controller, EditorSession* session, QString kind,
                       QString serverContent, QString draftContent, DvCloser<QString> closer,
                       QWidget* parent = nullptr);

  [[nodiscard]] DvDialog* dialog() const { return _dialog; }
  [[nodiscard]] bool available() const { return _available; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  void sync();
  [[nodiscard]] bool accessible() const;
  void build(bool available);

  QPointer<DravelController> _controller;
  QPointer<EditorSession> _session;
  QString _kind;
  QString _server;
  QString _draft;
  DvCloser<QString> _closer;
  bool _built = false;
  bool _available = false;
  DvDialog* _dialog = nullptr;
  QPointer<DvButton> _reload;
  QPointer<DvButton> _reapply;
};

[[nodiscard]] QCoro::Task<std::optional<QString>> showEditorConflictDialog(
    QWidget* context, DravelController& controller, EditorSession* session, QString kind,
    QString serverContent, QString draftContent);

// The private draft recovered into the session: copy it or discard it.
class EditorQuarantinePanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxTextHeight = 160;

  explicit EditorQuarantinePanel(std::function<void()> onDiscarded, QWidget* parent = nullptr);
  void setSession(EditorSession* session);
  [[nodiscard]] DvPlainTextBox* text() const { return _text; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> discard();

  std::function<void()> _onDiscarded;
  QPointer<EditorSession> _session;
  DvPlainTextBox* _text = nullptr;
};

// In place of the editor over stored content with formatting it cannot keep.
class TaskContentReadOnlyNotice final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kWarning = 0xFFC98A1B;

  explicit TaskContentReadOnlyNotice(QWidget* parent = nullptr);
  void setContent(const QString& content) { _content = content; }
  [[nodiscard]] const QString& content() const { return _content; }

 private:
  QString _content;
};

}  // namespace dravel
