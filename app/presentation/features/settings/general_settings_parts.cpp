#include "app/presentation/features/settings/general_settings_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/platform/windows_self_updater.h"
#include "app/presentation/ui_scale.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kTileHeight = 104;
constexpr int kPreviewHeight = 58;
constexpr int kTilePad = 10;
constexpr int kValueGap = 8;
constexpr int kDaysWidth = 64;

void heightForWidthPolicy(QWidget* widget) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  widget->setSizePolicy(policy);
}

// The accent line of a theme's preview: a colour of its own for the tinted
// themes, the palette's accent for plain light and dark.
QColor previewAccent(const QString& theme, const DravelPalette& palette) {
  if (theme == QLatin1String("light-warm")) return QColor(0xFFB45309);
  if (theme == QLatin1String("light-cool")) return QColor(0xFF0284C7);
  if (theme == QLatin1String("dark-warm")) return QColor(0xFFFBBF24);
  if (theme == QLatin1String("dark-github")) return QColor(0xFF58A6FF);
  return palette.accent;
}

QString themeIcon(const QString& theme) {
  return theme.startsWith(QLatin1String("dark")) ? QStringLiteral("moon") : QStringLiteral("sun");
}

bool sameFactor(double a, double b) { return std::abs(a - b) < 1e-6; }

}  // namespace

const std::vector<SettingsChoice>& settingsThemes() {
  static const std::vector<SettingsChoice> themes = {
      {QStringLiteral("light"), QStringLiteral("Claro")},
      {QStringLiteral("light-warm"), QStringLiteral("Cálido")},
      {QStringLiteral("light-cool"), QStringLiteral("Frío")},
      {QStringLiteral("dark"), QStringLiteral("Oscuro")},
      {QStringLiteral("dark-warm"), QStringLiteral("Oscuro cálido")},
      {QStringLiteral("dark-github"), QStringLiteral("GitHub Dark")},
  };
  return themes;
}

// One theme: a small window drawn in that theme's colours, its icon and label.
class ThemeTile final : public DvPressable {
 public:
  ThemeTile(SettingsChoice theme, QWidget* parent) : DvPressable(parent), _theme(std::move(theme)) {
    setObjectName(QStringLiteral("theme-tile-") + _theme.value);
    setSemanticLabel(QStringLiteral("Tema ") + _theme.label);
    dvFollowEnvironment(this);
  }
  void setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    update();
  }
  [[nodiscard]] bool selected() const { return _selected; }
  [[nodiscard]] std::optional<bool> accessibleChecked() const override { return _selected; }
  [[nodiscard]] const QString& value() const { return _theme.value; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& current = DravelPalette::of(this);
    const DravelPalette& own = DravelPalette::named(_theme.value);
    const auto px = [this](double v) { return DvTokens::px(this, v); };
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = px(DvTokens::rLg);
    const QColor face =
        hoverAmount() > 0 ? dvMix(current.surface, current.surfaceHover, hoverAmount()) : current.surface;
    dvFillRounded(p, box, radius, face, _selected ? current.accent : current.border, _selected ? px(2) : 1);

    // The preview window in the tile's own theme.
    const double pad = px(kTilePad);
    const QRectF window(box.left() + pad, box.top() + pad, box.width() - 2 * pad, px(kPreviewHeight));
    dvFillRounded(p, window, px(DvTokens::rMd), own.surface, own.border);
    const QRectF sidebar(window.left() + px(6), window.top() + px(6), window.width() * 0.26,
                         window.height() - px(12));
    dvFillRounded(p, sidebar, px(DvTokens::rXs), own.surfaceHover);
    const double left = sidebar.right() + px(8);
    const double lineW = window.right() - px(8) - left;
    dvFillRounded(p, QRectF(left, window.top() + px(10), lineW * 0.8, px(6)), px(3), own.surfaceHover);
    dvFillRounded(p, QRectF(left, window.top() + px(22), lineW * 0.55, px(6)), px(3), own.surfaceHover);
    dvFillRounded(p, QRectF(left, window.top() + px(36), lineW * 0.4, px(6)), px(3),
                  previewAccent(_theme.value, own));

    // Icon, label and, when selected, a check, in the accent or muted colour.
    const QColor colour = _selected ? current.accent : current.textMuted;
    const double icon = px(14);
    const double rowTop = window.bottom() + px(8);
    const double rowH = box.bottom() - pad + px(4) - rowTop;
    dvPaintIcon(p, QRectF(window.left(), rowTop + (rowH - icon) / 2, icon, icon), themeIcon(_theme.value),
                icon, colour);
    const double textLeft = window.left() + icon + px(6);
    const double checkRoom = _selected ? icon + px(4) : 0;
    dvDrawText(p, this, QRectF(textLeft, rowTop, window.right() - textLeft - checkRoom, rowH), _theme.label,
               DvText::label(colour, _selected ? QFont::DemiBold : QFont::Medium));
    if (_selected) {
      dvPaintIcon(p, QRectF(window.right() - icon, rowTop + (rowH - icon) / 2, icon, icon),
                  QStringLiteral("check"), icon, current.accent);
    }
    dvPaintFocusRing(p, this, box, radius, state().focused);
  }

 private:
  SettingsChoice _theme;
  bool _selected = false;
};

ThemeTiles::ThemeTiles(std::function<void(const QString&)> onPick, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("theme-tiles"));
  for (const SettingsChoice& theme : settingsThemes()) {
    auto* tile = new ThemeTile(theme, this);
    const QString value = theme.value;
    tile->setOnTap([onPick, value] { onPick(value); });
    _tiles.push_back(tile);
  }
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this] { place(); });
}

void ThemeTiles::setSelected(const QString& theme) {
  for (auto* tile : _tiles) tile->setSelected(tile->value() == theme);
}

int ThemeTiles::columnsFor(double logical) {
  if (logical < kTwoColumns) return 1;
  if (logical < kThreeColumns) return 2;
  return 3;
}

int ThemeTiles::columns() const { return columnsFor(settingsLogicalWidth(this, width())); }

QSize ThemeTiles::sizeHint() const {
  const int w = DvTokens::ipx(this, 600);
  return {w, heightForWidth(w)};
}

int ThemeTiles::heightForWidth(int width) const {
  const int columns = columnsFor(settingsLogicalWidth(this, width));
  const int rows = (static_cast<int>(_tiles.size()) + columns - 1) / columns;
  return rows * DvTokens::ipx(this, kTileHeight) + (rows - 1) * DvTokens::ipx(this, kGap);
}

void ThemeTiles::resizeEvent(QResizeEvent*) { place(); }

void ThemeTiles::place() {
  const int columns = this->columns();
  const int gap = DvTokens::ipx(this, kGap);
  const int tileW = (width() - gap * (columns - 1)) / columns;
  const int tileH = DvTokens::ipx(this, kTileHeight);
  for (int i = 0; i < static_cast<int>(_tiles.size()); ++i) {
    const int row = i / columns;
    const int column = i % columns;
    _tiles[i]->setGeometry(column * (tileW + gap), row * (tileH + gap), tileW, tileH);
  }
}

ScaleRow::ScaleRow(const QString& title, std::function<void(double)> onPick, QWidget* parent)
    : QWidget(parent),
      _onPick(std::move(onPick)),
      _title(new DvLabel(title, DvTextRole::label, DvColorRole::text, this)),
      _value(new DvLabel(QString(), DvTextRole::label, DvColorRole::textMuted, this)) {
  _title->setObjectName(QStringLiteral("scale-title"));
  _value->setObjectName(QStringLiteral("scale-value"));
  _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  heightForWidthPolicy(this);
  dvFollowEnvironment(this, [this] { place(); });
}

void ScaleRow::setChoices(const std::vector<double>& choices, double current) {
  const bool same = choices.size() == _choices.size() &&
                    std::equal(choices.begin(), choices.end(), _choices.begin(), sameFactor);
  _current = current;
  _value->setText(UiScale::label(current));
  if (!same) {
    _choices = choices;
    rebuild();
  }
  QString selected;
  for (std::size_t i = 0; i < _choices.size(); ++i) {
    const bool on = sameFactor(_choices[i], current);
    if (on) selected = QString::number(i);
    _chips[i]->setSelected(on);
  }
  _segments->setValue(selected);
  place();
}

void ScaleRow::rebuild() {
  delete _segments;
  delete _chipsHolder;
  _chips.clear();
  std::vector<DvSegment> segments;
  _chipsHolder = new SettingsWrap(6, this);
  _chipsHolder->setObjectName(QStringLiteral("scale-chips"));
  for (std::size_t i = 0; i < _choices.size(); ++i) {
    const double factor = _choices[i];
    segments.push_back({QString::number(i), UiScale::label(factor), {}});
    auto* chip = new DvChip(UiScale::label(factor), [this, factor] { _onPick(factor); });
    chip->setObjectName(QStringLiteral("scale-chip-") + QString::number(std::lround(factor * 100)));
    chip->setTone(DvTone::violet);
    _chipsHolder->add(chip);
    _chips.push_back(chip);
  }
  _segments = new DvSegmented(
      std::move(segments), QString(),
      [this](const QString& index) {
        const auto i = index.toULongLong();
        if (i < _choices.size()) _onPick(_choices[i]);
      },
      this);
  _segments->setObjectName(QStringLiteral("scale-segments"));
  _segments->show();
  _chipsHolder->show();
}

bool ScaleRow::segmentedAt(int width) const {
  return settingsLogicalWidth(this, width) >= kSegmentedWidth && _choices.size() <= kMaxSegments;
}

bool ScaleRow::segmented() const { return segmentedAt(width()); }

QString ScaleRow::valueText() const { return _value->text(); }

QSize ScaleRow::sizeHint() const {
  const int w = DvTokens::ipx(this, 480);
  return {w, heightForWidth(w)};
}

int ScaleRow::heightForWidth(int width) const {
  const int line = _title->sizeHint().height();
  const int gap = DvTokens::ipx(this, kValueGap);
  int below = 0;
  if (_segments && segmentedAt(width)) {
    below = _segments->sizeHint().height();
  } else if (_chipsHolder) {
    below = _chipsHolder->heightForWidth(width);
  }
  return line + gap + below;
}

void ScaleRow::resizeEvent(QResizeEvent*) { place(); }

void ScaleRow::place() {
  const int w = width();
  const int line = _title->sizeHint().height();
  const int valueW = std::min(w / 2, _value->sizeHint().width());
  _title->setGeometry(0, 0, w - valueW - DvTokens::ipx(this, kValueGap), line);
  _value->setGeometry(w - valueW, 0, valueW, line);
  if (!_segments) return;
  const int top = line + DvTokens::ipx(this, kValueGap);
  const bool segmentedNow = segmentedAt(w);
  _segments->setVisible(segmentedNow);
  _chipsHolder->setVisible(!segmentedNow);
  if (segmentedNow) {
    _segments->setGeometry(0, top, w, _segments->sizeHint().height());
  } else {
    _chipsHolder->setGeometry(0, top, w, _chipsHolder->heightForWidth(w));
  }
  updateGeometry();
}

ChoiceChips::ChoiceChips(const QString& keyPrefix, std::vector<SettingsChoice> choices,
                         std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), _wrap(new SettingsWrap(8)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_wrap);
  for (const SettingsChoice& choice : choices) {
    const QString value = choice.value;
    auto* chip = new DvChip(choice.label, [onPick, value] { onPick(value); });
    chip->setObjectName(keyPrefix + value);
    chip->setTone(DvTone::violet);
    _wrap->add(chip);
    _chips.emplace_back(value, chip);
  }
  heightForWidthPolicy(this);
}

void ChoiceChips::setSelected(const std::optional<QString>& value) {
  for (auto& [chipValue, chip] : _chips) chip->setSelected(value && *value == chipValue);
}

int ChoiceChips::heightForWidth(int width) const { return _wrap->heightForWidth(width); }

PaceSettingsCard::PaceSettingsCard(DravelController& controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _less(new DvIconButton(QStringLiteral("minus"), {}, QStringLiteral("Menos días"))),
      _more(new DvIconButton(QStringLiteral("plus"), {}, QStringLiteral("Más días"))),
      _days(new DvLabel(QString(), DvTextRole::label, DvColorRole::text)),
      _memory(new DvSwitch(false, {})) {
  setObjectName(QStringLiteral("pace-card"));
  _less->setObjectName(QStringLiteral("pace-less"));
  _more->setObjectName(QStringLiteral("pace-more"));
  _days->setObjectName(QStringLiteral("pace-days"));
  _days->setAlignment(Qt::AlignCenter);
  _days->setMinimumWidth(DvTokens::ipx(this, kDaysWidth));
  _memory->setObjectName(QStringLiteral("pace-memory"));
  _memory->setSemanticLabel(QStringLiteral("Memoria personal"));
  auto* stepper = new QWidget;
  auto* line = new QHBoxLayout(stepper);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(DvTokens::ipx(this, 4));
  line->addWidget(_less);
  line->addWidget(_days);
  line->addWidget(_more);
  auto* card = new SettingsCard(
      QStringLiteral("A tu ritmo"), QString(),
      {new SettingsRow(QStringLiteral("Anticipación de urgencia"),
                       QStringLiteral("Cuántos días antes destacar las tareas próximas a vencer."), stepper),
       new SettingsRow(QStringLiteral("Memoria personal (Beta)"),
                       QStringLiteral("Activa las funciones de memoria y contexto."), _memory)});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card);
  sync();
}

int PaceSettingsCard::urgencyDays(const Json& config) {
  const Json* stored = json::find(config, "urgencyDaysThreshold");
  const auto days = stored ? json::integerOnly(*stored) : std::nullopt;
  if (!days) return kDefaultDays;
  return static_cast<int>(std::clamp<std::int64_t>(*days, kMinDays, kMaxDays));
}

void PaceSettingsCard::send(int days) {
  Json entries = Json::object();
  entries["urgencyDaysThreshold"] = days;
  startSettingsSave(_controller.updateSharedConfig(std::move(entries)), "urgency lead time");
}

void PaceSettingsCard::sync() {
  const int n = urgencyDays(_controller.sharedConfig);
  _days->setText(QString::number(n) + (n == 1 ? QStringLiteral(" día") : QStringLiteral(" días")));
  // Sent from the shown value: taps before the save returns send it again.
  if (n > kMinDays) {
    _less->setOnPressed([this, n] { send(n - 1); });
  } else {
    _less->setOnPressed({});
  }
  if (n < kMaxDays) {
    _more->setOnPressed([this, n] { send(n + 1); });
  } else {
    _more->setOnPressed({});
  }
  _memory->setValue(json::onlyTrue(_controller.sharedConfig, "personalMemoryBetaEnabled"));
  _memory->setOnChanged([this](bool on) {
    Json entries = Json::object();
    entries["personalMemoryBetaEnabled"] = on;
    startSettingsSave(_controller.updateSharedConfig(std::move(entries)), "personal memory switch");
  });
}

WindowsAutoUpdateCard::WindowsAutoUpdateCard(WindowsSelfUpdater& updater, QWidget* parent)
    : QWidget(parent), _updater(&updater), _switch(new DvSwitch(updater.autoUpdate(), {})) {
  setObjectName(QStringLiteral("windows-update-card"));
  _switch->setObjectName(QStringLiteral("windows-auto-update"));
  _switch->setSemanticLabel(QStringLiteral("Actualizar automáticamente"));
  _switch->setOnChanged([this](bool on) {
    if (_updater) startCaught(_updater->setAutoUpdate(on), "automatic update switch");
  });
  auto* card = new SettingsCard(
      QStringLiteral("Actualizaciones"), QString(),
      {new SettingsRow(
          QStringLiteral("Actualizar automáticamente"),
          QStringLiteral("Descarga las versiones nuevas en segundo plano y las instala al cerrar "
                         "Dravel o al abrirlo de nuevo."),
          _switch)});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card);
  connect(&updater, &WindowsSelfUpdater::changed, this, &WindowsAutoUpdateCard::sync);
}

void WindowsAutoUpdateCard::sync() {
  if (_updater) _switch->setValue(_updater->autoUpdate());
}

}  // namespace dravel
