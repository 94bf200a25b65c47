#include "app/presentation/features/calendar/calendar_toolbar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel::calendar {

namespace {

constexpr int kMenuMaxWidth = 360;
constexpr int kListMaxHeight = 260;
constexpr int kRowHeight = 40;
constexpr int kRowWithSubtitle = 52;
constexpr int kNarrowWindow = 600;
constexpr int kNarrowShift = 24;
constexpr int kSearchWidth = 240;
constexpr int kFilterWidth = 200;
constexpr int kGap = 10;
constexpr int kChipGap = 6;

// An icon painted in a colour, or the muted icon colour, at the scale it is made for.
class Icon final : public QWidget {
 public:
  Icon(const DvIconRef& icon, QColor color = {}, double scale = 1) : _icon(icon), _color(color) {
    setScale(scale);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setScale(double scale) {
    _scale = scale;
    setFixedSize(static_cast<int>(std::lround(20 * scale)), static_cast<int>(std::lround(20 * scale)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvPaintIcon(painter, QRectF(rect()), _icon, 16 * _scale,
                _color.isValid() ? _color : DravelPalette::of(this).iconColor());
  }

 private:
  DvIconRef _icon;
  QColor _color;
  double _scale = 1;
};

// The dot of a state chip, in the state's colour.
class StateDot final : public QWidget {
 public:
  explicit StateDot(QString state) : _state(std::move(state)) {
    setScale(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setScale(double scale) {
    const int side = static_cast<int>(std::lround(8 * scale));
    setFixedSize(side, side);
  }
  [[nodiscard]] QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(stateColor(_state, DravelPalette::of(this)));
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  QString _state;
};

// Initials in the accent colour on its soft fill, at the scale it is made for.
class Initials final : public QWidget {
 public:
  Initials(const QString& of, double scale) : _text(initialsOf(of)) {
    setFixedSize(static_cast<int>(std::lround(24 * scale)), static_cast<int>(std::lround(24 * scale)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& p = DravelPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.accentSoft());
    painter.drawEllipse(QRectF(rect()));
    dvDrawText(painter, this, QRectF(rect()), _text, DvText::caption(p.accent, 600), Qt::AlignCenter);
  }

 private:
  QString _text;
};

// A pressable row of the menu: leading, title over subtitle, trailing.
class FilterRow final : public DvPressable {
 public:
  FilterRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing, bool selected,
            double scale, Action onTap)
      : _selected(selected) {
    setOnTap(std::move(onTap));
    setSemanticLabel(title);
    setMinimumHeight(
        static_cast<int>(std::lround((subtitle.isEmpty() ? kRowHeight : kRowWithSubtitle) * scale)));
    setFacePainter([this](QPainter& painter, const QRect& box, const DvPressState& state) {
      if (state.hovered)
        dvFillRounded(painter, QRectF(box), DvTokens::rSm, DravelPalette::of(this).surfaceHover);
    });
    auto* line = new QHBoxLayout(this);
    const auto px = [scale](double logical) { return static_cast<int>(std::lround(logical * scale)); };
    line->setContentsMargins(px(10), px(4), px(10), px(4));
    line->setSpacing(px(10));
    if (leading) line->addWidget(leading);
    auto* texts = new QWidget;
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stack = new QVBoxLayout(texts);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(px(1));
    stack->addWidget(new DvLabel(title, DvTextRole::label, DvColorRole::text));
    if (!subtitle.isEmpty())
      stack->addWidget(new DvLabel(subtitle, DvTextRole::caption, DvColorRole::textMuted));
    line->addWidget(texts, 1);
    if (trailing) line->addWidget(trailing);
  }
  [[nodiscard]] bool accessibleSelected() const override { return _selected; }

 private:
  bool _selected;
};

}  // namespace

MultiFilter::MultiFilter(QString label, QString allLabel, QString searchHint, OnChanged onChanged,
                         QWidget* parent)
    : QWidget(parent),
      _label(std::move(label)),
      _allLabel(std::move(allLabel)),
      _searchHint(std::move(searchHint)),
      _onChanged(std::move(onChanged)) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _anchor = new DvPressable(this);
  _anchor->setObjectName(QStringLiteral("calendar-filter-") + _label);
  _anchor->setOnTap([this] { pressAnchor(); });
  _anchor->setFacePainter([this](QPainter& painter, const QRect& box, const DvPressState& state) {
    const DravelPalette& p = DravelPalette::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dvFillRounded(painter, QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), DvTokens::rMd,
                  state.hovered ? p.surfaceHover : p.surface, p.border);
    dvPaintFocusRing(painter, _anchor, QRectF(box), DvTokens::rMd, state.focused);
  });
  _anchorLine = new QHBoxLayout(_anchor);
  auto* line = _anchorLine;
  if (assigneeFilter()) line->addWidget(_anchorIcons.emplace_back(new Icon("user")));
  _summary = new DvLabel(_allLabel, DvTextRole::small, DvColorRole::text);
  _summary->setObjectName(QStringLiteral("calendar-filter-summary-") + _label);
  _summary->setMaxLines(1);
  _summary->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(_summary, 1);
  line->addWidget(_anchorIcons.emplace_back(new Icon("chevron-down")));
  outer->addWidget(_anchor);
  applyScale();
}

void MultiFilter::applyScale() {
  const double scale = DvEnvironment::of(this).scale();
  const auto px = [this](double logical) { return DvTokens::ipx(this, logical); };
  _anchor->setMinimumHeight(px(DvTokens::hMd(this)));
  _anchorLine->setContentsMargins(px(10), 0, px(8), 0);
  _anchorLine->setSpacing(px(6));
  for (QWidget* icon : _anchorIcons) static_cast<Icon*>(icon)->setScale(scale);
}

void MultiFilter::setOptions(Options options, QSet<QString> selected) {
  _source = std::move(options);
  _selected = std::move(selected);
  _options.clear();
  if ((!_selected.isEmpty() || _menu) && _source) _options = _source();
  _summary->setText(summary());
  _anchor->setSemanticLabel(_label + QStringLiteral(": ") + summary());
  _fillMenu();
}

QString MultiFilter::summary() const { return filterSummary(_options, _selected, _allLabel); }

QWidget* MultiFilter::menu() const { return _menu ? _menu->card() : nullptr; }

void MultiFilter::pressAnchor() {
  if (_menu) {
    _menu->dismiss();
    return;
  }
  _query.clear();
  QWidget* window = this->window();
  // Decided on the window's logical width; the menu is sized in the widget's pixels.
  const int windowWidth = DvEnvironment::of(this).logicalWidth();
  DvRouteOptions options;
  options.placement = DvRoutePlacement::anchored;
  options.dimmed = false;
  QRect anchor(_anchor->mapTo(window, QPoint(0, 0)), _anchor->size());
  if (windowWidth < kNarrowWindow) anchor.translate(-DvTokens::ipx(this, kNarrowShift), 0);
  options.anchor = anchor;
  const int contentWidth = DvTokens::ipx(this, std::clamp(windowWidth - 32, 0, kMenuMaxWidth));
  DvRoute* route = DvRoute::push(
      this,
      [this, contentWidth](DvRoute*) -> QWidget* {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("calendar-filter-menu-") + _label);
        card->setFixedWidth(contentWidth);
        auto* stack = new QVBoxLayout(card);
        const int pad = DvTokens::ipx(this, 8);
        stack->setContentsMargins(pad, pad, pad, pad);
        stack->setSpacing(DvTokens::ipx(this, 6));
        _search = new DvTextField(card);
        _search->setObjectName(QStringLiteral("calendar-filter-search-") + _label);
        _search->setHint(_searchHint);
        _search->setPrefixIcon(QStringLiteral("search"));
        _search->setAutofocus(true);
        _search->setOnChanged([this](const QString& text) {
          _query = text;
          _fillMenu();
        });
        stack->addWidget(_search);
        if (assigneeFilter()) {
          auto* all = new DvButton(
              QStringLiteral("Todos los responsables"), [this] { _onChanged({}); }, DvButtonVariant::ghost,
              DvButtonSize::sm);
          all->setObjectName(QStringLiteral("calendar-filter-all-") + _label);
          stack->addWidget(all, 0, Qt::AlignLeft);
        }
        // On the menu's own surface, with the kit's bar only when the list needs one.
        auto* scroll = dvPageScrollArea(card, QStringLiteral("calendar-filter-list-") + _label);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _list = scroll;
        stack->addWidget(scroll);
        return new DvSurface(card, 0);
      },
      options);
  _menu = route;
  if (_source) _options = _source();
  _fillMenu();
}

void MultiFilter::_fillMenu() {
  auto* scroll = qobject_cast<QScrollArea*>(_list.data());
  if (!_menu || !scroll) return;
  auto* body = new QWidget;
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // Rows and icons at the window's scale, as their labels are.
  const double scale = DvEnvironment::of(this).scale();
  int height = 0;
  for (const FilterOption& option : _options) {
    if (!optionVisible(option, assigneeFilter(), _query)) continue;
    QWidget* leading = nullptr;
    if (assigneeFilter()) {
      if (option.id == QLatin1String(kUnassigned))
        leading = new Icon("user-x", {}, scale);
      else if (option.id == QLatin1String(kOtherAssignees))
        leading = new Icon("users", {}, scale);
      else
        leading = new Initials(option.label, scale);
    }
    const bool selected = _selected.contains(option.id);
    QWidget* check = selected ? new Icon("check", DravelPalette::of(this).accent, scale) : nullptr;
    const QString id = option.id;
    auto* rowWidget = new FilterRow(leading, option.label, option.subtitle, check, selected, scale,
                                    [this, id] { _toggle(id); });
    rowWidget->setObjectName(QStringLiteral("calendar-filter-option-") + option.id);
    stack->addWidget(rowWidget);
    height += rowWidget->minimumHeight();
  }
  if (height == 0) {
    auto* none = new DvLabel(QStringLiteral("Sin resultados"), DvTextRole::small, DvColorRole::textMuted);
    none->setObjectName(QStringLiteral("calendar-filter-none-") + _label);
    const int pad = static_cast<int>(std::lround(10 * scale));
    none->setContentsMargins(pad, pad, pad, pad);
    stack->addWidget(none);
    height = static_cast<int>(std::lround(kRowHeight * scale));
  }
  stack->addStretch(1);
  scroll->setWidget(body);
  // setWidget turns the fill on: the menu's surface shows through.
  body->setAutoFillBackground(false);
  scroll->setFixedHeight(std::min(height, static_cast<int>(std::lround(kListMaxHeight * scale))));
}

void MultiFilter::_toggle(const QString& id) {
  QSet<QString> next = _selected;
  if (next.contains(id))
    next.remove(id);
  else
    next.insert(id);
  _onChanged(std::move(next));
}

CalendarToolbar::CalendarToolbar(CalendarScreen& screen, QWidget* parent) : QWidget(parent), _screen(screen) {
  setObjectName(QStringLiteral("calendar-toolbar"));
  _flow = new DvFlowLayout(this, kGap);
  auto* flow = _flow;
  _search = new DvTextField(this);
  _search->setObjectName(QStringLiteral("calendar-search"));
  _search->setHint(QStringLiteral("Buscar tareas..."));
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setOnChanged([this](const QString& text) { _screen.setSearch(text); });
  flow->addWidget(_search);
  _groups = new MultiFilter(
      QStringLiteral("GRUPO"), QStringLiteral("Todos los grupos"), QStringLiteral("Buscar grupo..."),
      [this](QSet<QString> ids) { _screen.setGroupFilter(std::move(ids)); }, this);
  flow->addWidget(_groups);
  _assignees = new MultiFilter(
      QStringLiteral("RESPONSABLE"), QStringLiteral("Todos los responsables"),
      QStringLiteral("Nombre o correo…"),
      [this](QSet<QString> ids) { _screen.setAssigneeFilter(std::move(ids)); }, this);
  flow->addWidget(_assignees);
  auto* chips = new QWidget(this);
  auto* chipLine = new QHBoxLayout(chips);
  chipLine->setContentsMargins(0, 0, 0, 0);
  _chipLine = chipLine;
  for (const auto& [key, text] :
       {std::pair{"all", "Todos"}, std::pair{"pending", "Pendiente"}, std::pair{"in_progress", "En curso"},
        std::pair{"completed", "Completada"}, std::pair{"overdue", "Vencida"}}) {
    const QString state = QString::fromLatin1(key);
    auto* chip = new DvChip(QString::fromUtf8(text), [this, state] { _screen.setStatusFilter(state); });
    chip->setObjectName(QStringLiteral("calendar-status-") + state);
    chip->setInvertedWhenSelected(true);
    if (state != QLatin1String("all")) {
      auto* dot = new StateDot(state);
      _dots.push_back(dot);
      chip->setLeading(dot);
    }
    _chips.push_back(chip);
    chipLine->addWidget(chip);
  }
  flow->addWidget(chips);
  auto* clear = new DvButton(
      QStringLiteral("Limpiar"), [this] { _screen.clearFilters(); }, DvButtonVariant::ghost,
      DvButtonSize::sm);
  clear->setObjectName(QStringLiteral("calendar-clear"));
  clear->setIcon("x");
  flow->addWidget(clear);
  // Sizes in the window's logical pixels, again whenever the toolbar lands
  // in a window or the scale or density changes.
  dvFollowEnvironment(this, [this] { applyScale(); });
  sync();
}

void CalendarToolbar::applyScale() {
  const double scale = DvEnvironment::of(this).scale();
  _flow->setGap(DvTokens::ipx(this, kGap));
  _chipLine->setSpacing(DvTokens::ipx(this, kChipGap));
  const int chipHeight = DvTokens::ipx(this, DvTokens::hMd(this));
  for (DvChip* chip : _chips) chip->setMinimumHeight(chipHeight);
  for (QWidget* dot : _dots) static_cast<StateDot*>(dot)->setScale(scale);
  _groups->applyScale();
  _assignees->applyScale();
  applyWidths(width());
}

void CalendarToolbar::applyWidths(int width) {
  _search->setFixedWidth(std::min(width, DvTokens::ipx(this, kSearchWidth)));
  _groups->setFixedWidth(std::min(width, DvTokens::ipx(this, kFilterWidth)));
  _assignees->setFixedWidth(std::min(width, DvTokens::ipx(this, kFilterWidth)));
}

void CalendarToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidths(event->size().width());
}

void CalendarToolbar::sync() {
  const DravelController& controller = _screen.controller();
  const calendar::CalendarFilters& filters = _screen.filters();
  _groups->setOptions(
      [&controller] { return groupFilterOptions(controller.calendarItems, controller.groups); },
      filters.groupFilter);
  _assignees->setOptions([&controller] { return assigneeFilterOptions(controller.calendarItems); },
                         filters.assigneeFilter);
  for (DvChip* chip : _chips)
    chip->setSelected(chip->objectName() == QStringLiteral("calendar-status-") + filters.statusFilter);
  if (_search->text() != filters.search && !_search->hasFocus()) _search->setText(filters.search);
}

}  // namespace dravel::calendar
