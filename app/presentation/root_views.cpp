#include "app/presentation/root_views.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/presentation/brand_mark.h"
#include "app/presentation/centred_box.h"
#include "app/presentation/view_support.h"
#include "app/state/dravel_controller.h"
#include "app/ui/dv_button.h"
#include "app/ui/dv_icon.h"
#include "app/ui/dv_label.h"
#include "app/ui/dv_status.h"
#include "app/ui/dv_surface.h"

namespace dravel {

namespace {

constexpr int kGap = 12;
constexpr int kMessageWidth = 420;
constexpr double kSpinnerSize = 28;
constexpr double kErrorIconSize = 36;
constexpr int kFramePadding = 24;

// A column centred in the view, at most `maxWidth` wide.
QVBoxLayout* centredColumn(QWidget* view, int maxWidth) {
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* holder = new QWidget;
  outer->addWidget(new CentredBox(holder, maxWidth, kGap * 2, view));
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  return column;
}

}  // namespace

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("root-progress"));
  auto* column = centredColumn(this, kMessageWidth);
  auto* spinner = new DvSpinner(kSpinnerSize);
  spinner->setLabel(QStringLiteral("Cargando"));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
}

LoadErrorView::LoadErrorView(std::function<void()> onRetry, std::function<void()> onHome, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("root-error"));
  auto* column = centredColumn(this, kMessageWidth);
  auto* icon = new DravelIcon(QStringLiteral("alert-circle"), kErrorIconSize, dvToneColor(DvTone::danger));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  _message = new DvLabel(QString::fromUtf8(kDefaultMessage), DvTextRole::title);
  _message->setObjectName(QStringLiteral("root-error-message"));
  _message->setMaxLines(0);
  _message->setAlignment(Qt::AlignHCenter);
  column->addWidget(_message);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kGap);
  buttons->addStretch(1);
  auto* retry = new DvButton(QStringLiteral("Reintentar"), std::move(onRetry), DvButtonVariant::secondary);
  retry->setObjectName(QStringLiteral("root-error-retry"));
  retry->setIcon("rotate-cw");
  auto* home = new DvButton(QStringLiteral("Volver al inicio"), std::move(onHome), DvButtonVariant::ghost);
  home->setObjectName(QStringLiteral("root-error-home"));
  buttons->addWidget(retry);
  buttons->addWidget(home);
  buttons->addStretch(1);
  column->addLayout(buttons);
}

void LoadErrorView::setMessage(const std::optional<QString>& message) {
  _message->setText(message.value_or(QString::fromUtf8(kDefaultMessage)));
}

QString LoadErrorView::message() const { return _message->text(); }

SignedInFrame::SignedInFrame(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("signed-in-frame"));
  auto* column = centredColumn(this, kMessageWidth);
  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(kGap);
  rows->addWidget(new BrandMark(content), 0, Qt::AlignLeft);
  _name = new DvLabel({}, DvTextRole::heading);
  _name->setObjectName(QStringLiteral("signed-in-name"));
  _email = new DvLabel({}, DvTextRole::body, DvColorRole::textMuted);
  _status = new DvLabel({}, DvTextRole::small, DvColorRole::warning);
  _status->setObjectName(QStringLiteral("signed-in-status"));
  _status->setMaxLines(0);
  auto* signOut = new DvButton(
      QStringLiteral("Cerrar sesión"), [this] { startCaught(_controller.logout(), "sign-out"); },
      DvButtonVariant::secondary);
  signOut->setObjectName(QStringLiteral("signed-in-sign-out"));
  signOut->setIcon("log-out");
  for (QWidget* child :
       {static_cast<QWidget*>(_name), static_cast<QWidget*>(_email), static_cast<QWidget*>(_status)}) {
    rows->addWidget(child);
  }
  rows->addWidget(signOut, 0, Qt::AlignLeft);
  column->addWidget(new DvSurface(content, kFramePadding));
  sync();
}

void SignedInFrame::sync() {
  // User names are the users' own text: the kit's label draws it as plain text.
  _name->setText(_controller.user ? _controller.user->name : QString());
  _email->setText(_controller.user ? _controller.user->email : QString());
  std::optional<QString> status = _controller.syncError;
  if (!status && _controller.offline) status = QString::fromUtf8(kOffline);
  _status->setVisible(status.has_value());
  _status->setText(status.value_or(QString()));
}

}  // namespace dravel
