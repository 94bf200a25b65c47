// The full-screen editor page that phones open in place of an inline
// editor: a header with the title, the save indicator and "Listo", the
// editor below, shown as a full-window route of the overlay stack.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/ui/controls/dv_status.h"

namespace dravel {

class DvButton;
class DvLabel;
class DvRoute;

class EditorFullscreenPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEnterMs = 220;
  static constexpr int kExitMs = 150;
  static constexpr int kHeaderHeight = 44;

  // Builds the editor for `page`; the editor reports through `onUnpersisted`
  // whether it holds edits not yet persisted.
  using Builder =
      std::function<QWidget*(EditorFullscreenPage* page, std::function<void(bool)> onUnpersisted)>;

  EditorFullscreenPage(const QString& title, const Builder& builder, QWidget* parent = nullptr);

  // Pushes the page as a full-window route over `context`'s window.
  [[nodiscard]] static DvRoute* push(QWidget* context, const QString& title, const Builder& builder);

  // The editor's report: saving while true, saved once it clears; the status
  // stays idle until the first true.
  void setUnpersisted(bool unpersisted);
  [[nodiscard]] AutosaveStatus status() const { return _status; }
  [[nodiscard]] QWidget* editor() const { return _editor; }
  [[nodiscard]] DvAutosaveIndicator* indicator() const { return _indicator; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void done();

  AutosaveStatus _status = AutosaveStatus::idle;
  DvLabel* _title = nullptr;
  DvAutosaveIndicator* _indicator = nullptr;
  DvButton* _done = nullptr;
  QPointer<QWidget> _editor;
};

}  // namespace dravel
