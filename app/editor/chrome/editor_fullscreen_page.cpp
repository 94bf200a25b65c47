#include "app/editor/chrome/editor_fullscreen_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/editor/chrome/editor_platform.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {
constexpr int kHeaderLeft = 16;
constexpr int kHeaderRight = 4;
constexpr int kGap = 4;
const QString kUntitled = QStringLiteral("Sin título");
const QString kDoneLabel = QStringLiteral("Listo");
}  // namespace

EditorFullscreenPage::EditorFullscreenPage(const QString& title, const Builder& builder, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("editor-fullscreen-page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("editor-fullscreen-header"));
  const int top = static_cast<int>(std::round(editorPlatform().topPadding));
  header->setFixedHeight(kHeaderHeight + top);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(kHeaderLeft, top, kHeaderRight, 0);
  row->setSpacing(0);
  _title = new DvLabel(title.isEmpty() ? kUntitled : title, DvTextRole::title, DvColorRole::text, header);
  _title->setObjectName(QStringLiteral("editor-fullscreen-title"));
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(_title, 1);
  _indicator = new DvAutosaveIndicator(header);
  _indicator->setObjectName(QStringLiteral("editor-fullscreen-status"));
  row->addWidget(_indicator);
  row->addSpacing(kGap);
  _done = new DvButton(
      kDoneLabel, [this] { done(); }, DvButtonVariant::ghost, DvButtonSize::sm, header);
  _done->setObjectName(QStringLiteral("editor-done"));
  _done->setTakesFocus(false);
  row->addWidget(_done);
  column->addWidget(header);

  QPointer<EditorFullscreenPage> self(this);
  _editor = builder ? builder(this,
                              [self](bool unpersisted) {
                                if (self) self->setUnpersisted(unpersisted);
                              })
                    : nullptr;
  if (_editor)
    column->addWidget(_editor, 1);
  else
    column->addStretch(1);
  dvFollowEnvironment(this);
}

DvRoute* EditorFullscreenPage::push(QWidget* context, const QString& title, const Builder& builder) {
  DvRouteOptions options;
  options.placement = DvRoutePlacement::fullWindow;
  options.dimmed = false;
  options.margin = 0;
  options.enterMs = kEnterMs;
  options.exitMs = kExitMs;
  options.easing = QEasingCurve::OutCubic;
  return DvRoute::push(
      context, [&](DvRoute*) { return new EditorFullscreenPage(title, builder); }, options);
}

void EditorFullscreenPage::setUnpersisted(bool unpersisted) {
  const AutosaveStatus next = unpersisted ? AutosaveStatus::saving : AutosaveStatus::saved;
  if (next == _status) return;
  if (!unpersisted && _status == AutosaveStatus::idle) return;
  _status = next;
  _indicator->setStatus(next);
}

void EditorFullscreenPage::done() {
  // A pop request: the guards inside the page decide.
  if (DvRoute* route = DvOverlayStack::routeOf(this)) route->requestPop();
}

void EditorFullscreenPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), DravelPalette::of(this).surface);
}

}  // namespace dravel
