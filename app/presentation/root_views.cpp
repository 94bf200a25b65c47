#include "app/presentation/root_views.h"

#include <QVBoxLayout>

#include "app/presentation/centred_box.h"
#include "app/ui/controls/dv_status.h"

namespace dravel {

namespace {

constexpr int kGap = 12;
constexpr int kMessageWidth = 420;
constexpr double kSpinnerSize = 28;

}  // namespace

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("root-progress"));
  auto* column = centredColumn(this, kMessageWidth, kGap);
  auto* spinner = new DvSpinner(kSpinnerSize);
  spinner->setLabel(QStringLiteral("Cargando"));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
}

}  // namespace dravel
