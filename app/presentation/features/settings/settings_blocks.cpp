#include "app/presentation/features/settings/settings_blocks.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kHeadingGap = 4;
constexpr int kHeadingAfter = 10;
constexpr int kTitleGap = 2;
constexpr int kRowGap = 12;
constexpr int kStackGap = 8;
constexpr int kRowPad = 10;
constexpr double kShadowLight = 0.06;
constexpr double kShadowDark = 0.32;
constexpr int kShadowRoom = 3;
constexpr double kDividerFade = 0.6;

void heightForWidthPolicy(QWidget* widget) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  widget->setSizePolicy(policy);
}

int heightAt(const QWidget* widget, int width) {
  if (!widget || widget->isHidden()) return 0;
  return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

QCoro::Task<> awaitSave(QCoro::Task<bool> save) { co_await std::move(save); }

}  // namespace

void startSettingsSave(QCoro::Task<bool> save, const char* what) {
  startCaught(awaitSave(std::move(save)), what);
}

double settingsLogicalWidth(const QWidget* widget, int width) {
  const double scale = DvEnvironment::of(widget).scale();
  return scale > 0 ? width / scale : width;
}

SettingsHeading::SettingsHeading(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      _title(new DvLabel(title, DvTextRole::heading, DvColorRole::text)),
      _subtitle(new DvLabel(subtitle, DvTextRole::small, DvColorRole::textMuted)) {
  _title->setObjectName(QStringLiteral("settings-heading-title"));
  _subtitle->setObjectName(QStringLiteral("settings-heading-subtitle"));
  _subtitle->setMaxLines(0);
  auto* column = new QVBoxLayout(this);
  const auto metrics = [this, column] {
    column->setContentsMargins(0, 0, 0, DvTokens::ipx(this, kHeadingAfter));
    column->setSpacing(DvTokens::ipx(this, kHeadingGap));
  };
  metrics();
  column->addWidget(_title);
  column->addWidget(_subtitle);
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, metrics);
}

SettingsSurface::SettingsSurface(QWidget* parent) : QWidget(parent), _column(new QVBoxLayout(this)) {
  applyMetrics();
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this] { applyMetrics(); });
}

void SettingsSurface::applyMetrics() {
  const int pad = DvTokens::ipx(this, kPadding);
  // The shadow is drawn inside the widget, under the face.
  _column->setContentsMargins(pad, pad, pad, pad + DvTokens::ipx(this, kShadowRoom));
  _column->setSpacing(DvTokens::ipx(this, kSpacing));
}

void SettingsSurface::add(QWidget* view) {
  if (view) _column->addWidget(view);
}

void SettingsSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const double radius = DvTokens::px(this, DvTokens::rLg);
  const double room = DvTokens::px(this, kShadowRoom);
  const QRectF face = QRectF(rect()).adjusted(0, 0, 0, -room);
  // A soft drop shadow: a few widening, fading outlines below the face.
  const double strength = pal.isDark ? kShadowDark : kShadowLight;
  for (int i = 3; i >= 1; --i) {
    const double grow = room * i / 3.0;
    QColor shade(0, 0, 0);
    shade.setAlphaF(strength / (i + 1));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(face.adjusted(grow / 3, grow, -grow / 3, grow), radius, radius);
  }
  dvFillRounded(p, face, radius, pal.surface, pal.border);
}

SettingsBox::SettingsBox(const std::vector<QWidget*>& views, QWidget* parent) : SettingsSurface(parent) {
  for (QWidget* view : views) add(view);
}

QWidget* settingsBoxTitle(const QString& title, const QString& description) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(holder, kTitleGap));
  auto* name = new DvLabel(title, DvTextRole::title, DvColorRole::text);
  name->setWeight(QFont::DemiBold);
  name->setObjectName(QStringLiteral("settings-box-title"));
  column->addWidget(name);
  if (!description.isEmpty()) {
    auto* line = new DvLabel(description, DvTextRole::small, DvColorRole::textMuted);
    line->setMaxLines(0);
    column->addWidget(line);
  }
  heightForWidthPolicy(holder);
  return holder;
}

SettingsCard::SettingsCard(const QString& title, const QString& subtitle, const std::vector<QWidget*>& rows,
                           QWidget* parent)
    : SettingsSurface(parent), _title(new DvLabel(title, DvTextRole::title, DvColorRole::text)) {
  _title->setObjectName(QStringLiteral("settings-card-title"));
  _title->setMaxLines(0);
  // The title and its subtitle sit close together; rows keep their own room.
  auto* head = new QWidget;
  auto* headColumn = new QVBoxLayout(head);
  headColumn->setContentsMargins(0, 0, 0, 0);
  headColumn->setSpacing(DvTokens::ipx(this, kTitleGap));
  headColumn->addWidget(_title);
  if (!subtitle.isEmpty()) {
    _subtitle = new DvLabel(subtitle, DvTextRole::small, DvColorRole::textMuted);
    _subtitle->setObjectName(QStringLiteral("settings-card-subtitle"));
    _subtitle->setMaxLines(0);
    headColumn->addWidget(_subtitle);
  }
  heightForWidthPolicy(head);
  add(head);
  for (QWidget* row : rows) addRow(row);
}

void SettingsCard::addRow(QWidget* row) {
  if (!row) return;
  if (_rows++ > 0) {
    auto* divider = new SettingsDivider;
    divider->setObjectName(QStringLiteral("settings-divider"));
    add(divider);
    ++_dividers;
  }
  add(row);
}

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

QSize SettingsDivider::sizeHint() const { return {0, std::max(1, DvTokens::ipx(this, 1))}; }

void SettingsDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const DravelPalette& pal = DravelPalette::of(this);
  p.fillRect(rect(), dvBlend(pal.border, kDividerFade, pal.surface));
}

SettingsRow::SettingsRow(const QString& name, const QString& description, QWidget* control, QWidget* parent)
    : QWidget(parent),
      _name(new DvLabel(name, DvTextRole::label, DvColorRole::text, this)),
      _control(control) {
  _name->setObjectName(QStringLiteral("settings-row-name"));
  _name->setMaxLines(0);
  if (!description.isEmpty()) {
    _description = new DvLabel(description, DvTextRole::small, DvColorRole::textMuted, this);
    _description->setObjectName(QStringLiteral("settings-row-description"));
    _description->setMaxLines(0);
  }
  if (_control) _control->setParent(this);
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this] { place(); });
}

bool SettingsRow::oneLineAt(int width) const { return settingsLogicalWidth(this, width) >= kOneLineWidth; }

bool SettingsRow::oneLine() const { return oneLineAt(width()); }

SettingsRow::Places SettingsRow::places(int width) const {
  Places out;
  const int pad = DvTokens::ipx(this, kRowPad);
  const int gap = DvTokens::ipx(this, kTitleGap);
  QSize control = _control ? _control->sizeHint() : QSize();
  // A control of fixed width is as wide as it was made, whatever it hints.
  if (_control)
    control.setWidth(std::clamp(control.width(), _control->minimumWidth(), _control->maximumWidth()));
  const auto texts = [&](int left, int top, int w) {
    const int nameH = heightAt(_name, w);
    out.name = QRect(left, top, w, nameH);
    int bottom = top + nameH;
    if (_description) {
      const int descriptionH = heightAt(_description, w);
      out.description = QRect(left, bottom + gap, w, descriptionH);
      bottom += gap + descriptionH;
    }
    return bottom;
  };
  if (oneLineAt(width)) {
    const int controlW = std::min(control.width(), width);
    const int textW = std::max(0, width - controlW - DvTokens::ipx(this, kRowGap));
    const int textBottom = texts(0, pad, textW);
    const int controlH = _control ? heightAt(_control, controlW) : 0;
    const int inner = std::max(textBottom - pad, controlH);
    out.height = inner + 2 * pad;
    // Centred on the text block, whatever its height.
    out.control = QRect(width - controlW, pad + (inner - controlH) / 2, controlW, controlH);
    if (inner > textBottom - pad) {
      const int shift = (inner - (textBottom - pad)) / 2;
      out.name.translate(0, shift);
      out.description.translate(0, shift);
    }
    return out;
  }
  const int textBottom = texts(0, pad, width);
  const int controlW = std::min(control.width(), width);
  const int controlH = _control ? heightAt(_control, controlW) : 0;
  const int top = textBottom + DvTokens::ipx(this, kStackGap);
  out.control = QRect(0, top, controlW, controlH);
  out.height = top + controlH + pad;
  return out;
}

void SettingsRow::place() {
  const Places at = places(width());
  _name->setGeometry(at.name);
  if (_description) _description->setGeometry(at.description);
  if (_control) _control->setGeometry(at.control);
}

QSize SettingsRow::sizeHint() const {
  const int w = DvTokens::ipx(this, 480);
  return {w, heightForWidth(w)};
}

QSize SettingsRow::minimumSizeHint() const { return {DvTokens::ipx(this, 120), 0}; }

int SettingsRow::heightForWidth(int width) const { return places(width).height; }

void SettingsRow::resizeEvent(QResizeEvent*) { place(); }

bool SettingsRow::event(QEvent* event) {
  // A control that changed its size (a label, a longer text) moves the others.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

SettingsWrap::SettingsWrap(int gap, QWidget* parent) : QWidget(parent), _layout(new DvFlowLayout(this, gap)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setGap(DvTokens::ipx(this, gap));
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this, gap] { _layout->setGap(DvTokens::ipx(this, gap)); });
}

void SettingsWrap::add(QWidget* view) { _layout->addWidget(view); }

int SettingsWrap::heightForWidth(int width) const { return _layout->heightForWidth(width); }

void settingsClearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace dravel
