#include "app/ui/overlays/dv_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {
constexpr double kPad = 20;
constexpr double kIconDisc = 30;
constexpr double kIconSize = 16;
constexpr double kHeaderGap = 12;
constexpr double kActionsGap = 18;
}  // namespace

// Icon disc in the tone and the wrapped title beside it.
class DvDialog::Header final : public QWidget {
 public:
  explicit Header(DvDialog* dialog) : QWidget(dialog), _dialog(dialog) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    title = new DvLabel(dialog->_title, DvTextRole::title, DvColorRole::text, this);
    title->setMaxLines(0);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return std::max(title->heightForWidth(textWidth(width)), disc());
  }
  [[nodiscard]] QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }

  void resizeEvent(QResizeEvent*) override { place(); }
  // The title beside the disc, centred on it while it is one line.
  void place() {
    const int h = title->heightForWidth(textWidth(width()));
    title->setGeometry(width() - textWidth(width()), std::max(0, (disc() - h) / 2), textWidth(width()), h);
    update();
  }

  void paintEvent(QPaintEvent*) override {
    if (_dialog->_icon.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    const QRectF box(0, 0, disc(), disc());
    p.setPen(Qt::NoPen);
    p.setBrush(dvToneSoft(_dialog->_tone, pal));
    p.drawEllipse(box);
    dvPaintIcon(p, box, _dialog->_icon, DvTokens::px(this, kIconSize), dvToneAccent(_dialog->_tone, pal));
  }

  DvLabel* title = nullptr;

 private:
  [[nodiscard]] int disc() const { return _dialog->_icon.isNull() ? 0 : DvTokens::ipx(this, kIconDisc); }
  [[nodiscard]] int textWidth(int width) const {
    return _dialog->_icon.isNull() ? width
                                   : std::max(1, width - DvTokens::ipx(this, kIconDisc + DvTokens::gapLg));
  }
  DvDialog* _dialog;
};

DvDialog::DvDialog(QString title, QWidget* body, std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent), _title(std::move(title)), _body(body) {
  setAccessibleName(_title);
  auto* column = new QVBoxLayout(this);
  _header = new Header(this);
  column->addWidget(_header);
  if (body) column->addWidget(body, 1);
  if (!actions.empty()) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* action : actions) row->addWidget(action);
    column->addLayout(row);
  }
  dvFollowEnvironment(this, [this] { setDialogWidth(_width); });
  setDialogWidth(_width);
}

void DvDialog::setIcon(DvIconRef icon) {
  _icon = std::move(icon);
  _header->updateGeometry();
  _header->place();
  update();
}

void DvDialog::setTitle(const QString& title) {
  _title = title;
  setAccessibleName(_title);
  _header->title->setText(_title);
  _header->updateGeometry();
  _header->place();
}

void DvDialog::setTone(DvTone tone) {
  _tone = tone;
  update();
}

void DvDialog::setDialogWidth(int width) {
  _width = width;
  auto* column = static_cast<QVBoxLayout*>(layout());
  const int pad = DvTokens::ipx(this, kPad);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, kHeaderGap));
  if (column->count() > 2 || (!_body && column->count() > 1)) {
    // Set the actions further apart from the body than the body from the title.
    if (auto* row = column->itemAt(column->count() - 1)->layout()) {
      row->setContentsMargins(0, DvTokens::ipx(this, kActionsGap - kHeaderGap), 0, 0);
      row->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
    }
  }
  updateGeometry();
}

QSize DvDialog::sizeHint() const {
  const int w = DvTokens::ipx(this, _width);
  return QSize(w, heightForWidth(w));
}

int DvDialog::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

void DvDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rLg), pal.surface, pal.border);
}

}  // namespace dravel
