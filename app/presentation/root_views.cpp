#include "app/presentation/root_views.h"

#include <QVBoxLayout>

#include "app/presentation/brand_mark.h"
#include "app/presentation/centred_box.h"
#include "app/presentation/view_support.h"
#include "app/state/dravel_controller.h"
#include "app/ui/dv_button.h"
#include "app/ui/dv_label.h"
#include "app/ui/dv_status.h"
#include "app/ui/dv_surface.h"

namespace dravel {

namespace {

constexpr int kGap = 12;
constexpr int kMessageWidth = 420;
constexpr double kSpinnerSize = 28;
constexpr int kFramePadding = 24;

}  // namespace

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("root-progress"));
  auto* column = centredColumn(this, kMessageWidth, kGap);
  auto* spinner = new DvSpinner(kSpinnerSize);
  spinner->setLabel(QStringLiteral("Cargando"));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
}

SignedInFrame::SignedInFrame(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("signed-in-frame"));
  auto* column = centredColumn(this, kMessageWidth, kGap);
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
