#include "app/presentation/features/settings/settings_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/settings/settings_catalogue.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kHeaderPad = 18;
constexpr int kCompactPad = 12;
constexpr int kContentPad = 24;
constexpr int kContentPadCompact = 14;
constexpr int kNavPad = 10;
constexpr int kEntryWide = 36;
constexpr int kEntryCompact = 56;
constexpr double kEntryIcon = 16;
constexpr double kHeaderIcon = 20;
constexpr int kScrollGap = 6;
constexpr int kMarginWide = 32;
constexpr int kMarginCompact = 10;

// A rule the screen paints itself.
QWidget* line() {
  auto* rule = new QWidget;
  rule->setFixedHeight(1);
  return rule;
}

}  // namespace

// One entry of the navigation: icon and label on one line, or, compact, the
// icon over a small centred label.
class SettingsNavEntry final : public DvPressable {
 public:
  SettingsNavEntry(QString title, QString icon, QWidget* parent = nullptr)
      : DvPressable(parent), _title(std::move(title)), _icon(std::move(icon)) {
    setSemanticLabel(_title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    dvFollowEnvironment(this);
  }
  void setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    update();
  }
  [[nodiscard]] bool selected() const { return _selected; }
  void setCompact(bool compact) {
    _compact = compact;
    updateGeometry();
    update();
  }
  [[nodiscard]] QString title() const { return _title; }
  [[nodiscard]] std::optional<bool> accessibleChecked() const override { return _selected; }
  [[nodiscard]] QSize sizeHint() const override {
    return {DvTokens::ipx(this, 60), DvTokens::ipx(this, _compact ? kEntryCompact : kEntryWide)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    const DvPressState st = state();
    const QRectF box = QRectF(rect());
    const double radius = DvTokens::px(this, DvTokens::rMd);
    if (_selected) {
      dvFillRounded(p, box, radius, pal.surfaceHover);
    } else if (hoverAmount() > 0) {
      dvFillRounded(p, box, radius, dvWithAlpha(pal.surfaceHover, hoverAmount() * 0.6));
    }
    const QColor colour = _selected ? pal.text : pal.textMuted;
    const double icon = DvTokens::px(this, kEntryIcon);
    if (_compact) {
      const double gap = DvTokens::px(this, 4);
      const DvTextStyle style = DvText::small(colour, _selected ? QFont::Medium : QFont::Normal);
      const double text = style.lineHeightPx(DvTokens::px(this, 1));
      const double top = (box.height() - icon - gap - text) / 2;
      dvPaintIcon(p, QRectF((box.width() - icon) / 2, top, icon, icon), _icon, icon, colour);
      dvDrawText(p, this,
                 QRectF(DvTokens::px(this, 4), top + icon + gap, box.width() - DvTokens::px(this, 8), text),
                 _title, style, Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
      const double pad = DvTokens::px(this, 10);
      dvPaintIcon(p, QRectF(pad, (box.height() - icon) / 2, icon, icon), _icon, icon, colour);
      const double left = pad + icon + DvTokens::px(this, 10);
      dvDrawText(p, this, QRectF(left, 0, box.width() - left - pad, box.height()), _title,
                 DvText::body(colour, _selected ? QFont::Medium : QFont::Normal));
    }
    dvPaintFocusRing(p, this, box, radius, st.focused);
  }

 private:
  QString _title;
  QString _icon;
  bool _selected = false;
  bool _compact = false;
};

SettingsScreen::SettingsScreen(DravelController& controller, bool demo, int initialSection,
                               SettingsDialogOptions options, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _demo(demo),
      _options(std::move(options)),
      _nav(new QWidget),
      _navColumn(new QVBoxLayout(_nav)),
      _overline(new DvLabel(QStringLiteral("PREFERENCIAS"), DvTextRole::overline, DvColorRole::textFaint)),
      _scroll(new QScrollArea),
      _content(new QWidget),
      _contentColumn(new QVBoxLayout(_content)),
      _status(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)),
      _done(new DvButton(QStringLiteral("Listo"), {}, DvButtonVariant::primary)),
      _closeButton(new DvIconButton(QStringLiteral("x"), {}, QStringLiteral("Cerrar configuración"))),
      _outer(new QVBoxLayout(this)),
      _header(new QHBoxLayout),
      _footer(new QHBoxLayout),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("settings-screen"));
  const auto& catalogue = settingsCatalogue();
  _section = initialSection >= 0 && initialSection < static_cast<int>(catalogue.size()) ? initialSection : 0;

  // Header: icon, title and line, and the close button.
  auto* icon = new DravelIcon(QStringLiteral("settings"), kHeaderIcon);
  icon->setObjectName(QStringLiteral("settings-header-icon"));
  auto* title = new DvLabel(QStringLiteral("Configuración"), DvTextRole::heading, DvColorRole::text);
  title->setObjectName(QStringLiteral("settings-title"));
  auto* tagline =
      new DvLabel(QStringLiteral("Tu espacio, a tu manera."), DvTextRole::small, DvColorRole::textMuted);
  auto* titles = new QVBoxLayout;
  titles->setContentsMargins(0, 0, 0, 0);
  titles->setSpacing(DvTokens::ipx(this, 2));
  titles->addWidget(title);
  titles->addWidget(tagline);
  _closeButton->setObjectName(QStringLiteral("settings-close"));
  _closeButton->setOnPressed([this] { _closeNow(); });
  _header->addWidget(icon, 0, Qt::AlignVCenter);
  _header->addLayout(titles, 1);
  _header->addWidget(_closeButton, 0, Qt::AlignVCenter);

  // Navigation.
  _nav->setObjectName(QStringLiteral("settings-nav"));
  _overline->setObjectName(QStringLiteral("settings-overline"));
  _navColumn->addWidget(_overline);
  for (int i = 0; i < static_cast<int>(catalogue.size()); ++i) {
    auto* entry = new SettingsNavEntry(catalogue[i].title, catalogue[i].icon);
    entry->setObjectName(QStringLiteral("settings-nav-") + QString::number(i));
    entry->setOnTap([this, i] { selectSection(i); });
    _navColumn->addWidget(entry);
    _entries.push_back(entry);
  }
  _navColumn->addStretch(1);

  // Content.
  _scroll->setObjectName(QStringLiteral("settings-content"));
  _scroll->setWidget(_content);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content->setAutoFillBackground(false);
  // A stretch under the panel rather than an alignment, which would size
  // the panel by its hint instead of its height at the width it has.
  _contentColumn->addStretch(1);
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    // Room between the panel and the bar while it shows.
    const int pad = DvTokens::ipx(this, _compact ? kContentPadCompact : kContentPad);
    _contentColumn->setContentsMargins(pad, pad, pad + (max > 0 ? DvTokens::ipx(this, kScrollGap) : 0), pad);
  });
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(_nav);
  body->addWidget(_scroll, 1);

  // Footer.
  _status->setObjectName(QStringLiteral("settings-footer-status"));
  _status->setMaxLines(2);
  _done->setObjectName(QStringLiteral("settings-done"));
  _done->setOnPressed([this] { _closeNow(); });
  _footer->addWidget(_status, 1, Qt::AlignVCenter);
  _footer->addWidget(_done, 0, Qt::AlignVCenter);

  _rules = {line(), line()};
  _outer->setContentsMargins(0, 0, 0, 0);
  _outer->setSpacing(0);
  _outer->addLayout(_header);
  _outer->addWidget(_rules[0]);
  _outer->addLayout(body, 1);
  _outer->addWidget(_rules[1]);
  _outer->addLayout(_footer);

  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  dvFollowWidth(this, [this] { _applyCompact(); });
  dvFollowEnvironment(this, [this] { _applyCompact(); });
  _applyCompact();
  _showPanel();
  _sync();
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::_closeNow() {
  if (_close) _close();
}

void SettingsScreen::syncNow() { _sync(); }

void SettingsScreen::_applyCompact() {
  const DvEnvironment& env = DvEnvironment::of(this);
  _compact = env.logicalWidth() < kCompactBelow;
  _nav->setFixedWidth(DvTokens::ipx(this, _compact ? kNavCompact : kNavWide));
  const int navPad = DvTokens::ipx(this, _compact ? 6 : kNavPad);
  _navColumn->setContentsMargins(navPad, navPad, navPad, navPad);
  _navColumn->setSpacing(DvTokens::ipx(this, 2));
  _overline->setVisible(!_compact);
  for (auto* entry : _entries) entry->setCompact(_compact);
  const int pad = DvTokens::ipx(this, _compact ? kContentPadCompact : kContentPad);
  const int bar = _scroll->verticalScrollBar()->maximum() > 0 ? DvTokens::ipx(this, kScrollGap) : 0;
  _contentColumn->setContentsMargins(pad, pad, pad + bar, pad);
  _contentColumn->setSpacing(DvTokens::ipx(this, 14));
  const int edge = DvTokens::ipx(this, _compact ? kCompactPad : kHeaderPad);
  _header->setContentsMargins(edge, edge, edge, edge);
  _header->setSpacing(DvTokens::ipx(this, 12));
  _footer->setContentsMargins(edge, DvTokens::ipx(this, 12), edge, DvTokens::ipx(this, 12));
  _footer->setSpacing(DvTokens::ipx(this, 12));
  updateGeometry();
}

void SettingsScreen::selectSection(int index) {
  if (index < 0 || index >= static_cast<int>(settingsCatalogue().size()) || index == _section) return;
  _section = index;
  _showPanel();
  _sync();
}

void SettingsScreen::_showPanel() {
  // The previous panel goes with whatever it held (unsaved edits included).
  if (_panel) {
    _contentColumn->removeWidget(_panel);
    delete _panel;
    _panel = nullptr;
  }
  const SettingsSection& section = settingsCatalogue()[_section];
  _panel = section.panel ? section.panel(SettingsPanelContext{_controller, _demo, _options})
                         : settingsUnavailableView(section.title);
  _contentColumn->insertWidget(0, _panel);
  _scroll->verticalScrollBar()->setValue(0);
}

QString SettingsScreen::footerText() const {
  if (_controller.settingsSaving) return kSaving;
  if (_controller.settingsError) return *_controller.settingsError;
  return kIdle;
}

void SettingsScreen::_sync() {
  for (int i = 0; i < static_cast<int>(_entries.size()); ++i) _entries[i]->setSelected(i == _section);
  _status->setText(footerText());
  const bool failed = !_controller.settingsSaving && _controller.settingsError.has_value();
  _status->setColorRole(failed ? DvColorRole::danger : DvColorRole::textMuted);
}

QSize SettingsScreen::sizeHint() const { return {DvTokens::ipx(this, kMaxWidth), heightForWidth(0)}; }

int SettingsScreen::heightForWidth(int) const {
  const QWidget* host = window();
  const int room = host && host != this ? host->height() : DvTokens::ipx(this, 800);
  return std::max(DvTokens::ipx(this, 240), room - DvTokens::ipx(this, kHeightRoom));
}

void SettingsScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rXl), pal.surface, pal.border);
  // The navigation's own tint, and the rules under the header and over the footer.
  // Inside the card's border.
  const QRect nav = _nav->geometry().adjusted(1, 0, 0, 0);
  p.fillRect(nav, pal.bg);
  for (QWidget* rule : _rules) p.fillRect(rule->geometry(), pal.border);
  p.fillRect(QRect(nav.right() + 1, nav.top(), 1, nav.height()), pal.border);
}

QCoro::Task<> showSettingsDialog(QWidget* context, DravelController& controller, bool demo,
                                 int initialSection, SettingsDialogOptions options) {
  const bool compact = context && DvEnvironment::of(context).logicalWidth() < SettingsScreen::kCompactBelow;
  DvRouteOptions route;
  route.margin = DvTokens::ipx(context, compact ? kMarginCompact : kMarginWide);
  auto shown = showDvRoute<bool>(
      context,
      [&controller, demo, initialSection, &options](DvCloser<bool> closer) -> QWidget* {
        auto* screen = new SettingsScreen(controller, demo, initialSection, options);
        screen->setOnClose([closer] { closer.close(true); });
        return screen;
      },
      route);
  co_await std::move(shown);
}

}  // namespace dravel
