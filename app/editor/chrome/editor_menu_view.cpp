#include "app/editor/chrome/editor_menu_view.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_chrome_layout.h"
#include "app/editor/chrome/editor_glyphs.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

constexpr double kRadius = 8;
constexpr double kInnerRadius = 6;
constexpr int kPadding = 4;
constexpr int kRowHeight = static_cast<int>(kEditorMenuRowHeight);
constexpr int kTabBarHeight = static_cast<int>(kEditorMenuTabsHeight);
constexpr double kRowPaddingX = 8;
constexpr double kGlyphSize = 16;
constexpr double kStatusGlyphSize = 13;
constexpr double kTabGlyphSize = 13;
constexpr double kTabLabelSize = 11.5;
constexpr double kGap = 8;
constexpr double kMetaGap = 4;
constexpr int kEmptyPadding = 12;
constexpr double kEnterScale = 0.96;
constexpr QRgb kShadowColor = 0x24000000;
constexpr int kShadowBlur = 16;
constexpr int kShadowOffsetY = 4;

const QString kRowPrefix = QStringLiteral("editor-menu-row-");
const QString kTabPrefix = QStringLiteral("editor-menu-tab-");
const QString kNoResults = QStringLiteral("Sin resultados");

// The menu's box: surface, a 1-unit border, the empty text when no rows.
class MenuBox final : public QWidget {
 public:
  explicit MenuBox(QWidget* parent) : QWidget(parent) {}
  QString emptyText;
  int emptyTop = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (emptyText.isEmpty()) return;
    const DvTextStyle style = DvText::small(palette.textFaint);
    p.setFont(style.fontFor(this));
    p.setPen(style.color);
    const QRect area = QRect(0, emptyTop, width(), height() - emptyTop)
                           .adjusted(kEmptyPadding, kEmptyPadding, -kEmptyPadding, -kEmptyPadding);
    p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(emptyText, Qt::ElideRight, area.width()));
  }
};

void paintElided(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment align) {
  p.setFont(font);
  p.setPen(color);
  p.drawText(rect, align | Qt::TextSingleLine,
             QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace

// ---- tab ----

EditorMenuTabButton::EditorMenuTabButton(EditorMenuTab tab, bool active, Action onTap, QWidget* parent)
    : DvPressable(parent), _tab(std::move(tab)), _active(active) {
  setTakesFocus(false);
  setOnTap(std::move(onTap));
  setSemanticLabel(_tab.label);
  setObjectName(kTabPrefix + _tab.value);
  dvFollowEnvironment(this);
}

void EditorMenuTabButton::setTab(const EditorMenuTab& tab, bool active) {
  _tab = tab;
  _active = active;
  setSemanticLabel(tab.label);
  setObjectName(kTabPrefix + tab.value);
  update();
}

void EditorMenuTabButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  if (_active) {
    p.setPen(Qt::NoPen);
    p.setBrush(palette.surfaceHover);
    p.drawRoundedRect(QRectF(rect()), kInnerRadius, kInnerRadius);
  }
  const QFont font = DvText::make(palette.text, 500, kTabLabelSize).fontFor(this);
  const QFontMetricsF metrics(font);
  const bool glyph = !_tab.icon.isEmpty();
  const double glyphRoom = glyph ? kTabGlyphSize + kMetaGap : 0;
  const double available = std::max(0.0, width() - 2 * kMetaGap - glyphRoom);
  const QString label = metrics.elidedText(_tab.label, Qt::ElideRight, available);
  const double contentWidth = glyphRoom + metrics.horizontalAdvance(label);
  double x = (width() - contentWidth) / 2;
  if (glyph) {
    dvPaintIcon(p, QRectF(x, 0, kTabGlyphSize, height()), DvIconRef(editorMenuGlyph(_tab.icon)),
                kTabGlyphSize, _active ? palette.text : palette.textFaint);
    x += glyphRoom;
  }
  paintElided(p, QRectF(x, 0, width() - x, height()), label, font, _active ? palette.text : palette.textMuted,
              Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- row ----

EditorMenuRow::EditorMenuRow(EditorMenuItem item, bool selected, Action onTap, QWidget* parent)
    : DvPressable(parent), _item(std::move(item)), _selected(selected) {
  setTakesFocus(false);
  setOnTap(std::move(onTap));
  setSemanticLabel(_item.title);
  setObjectName(kRowPrefix + _item.key);
  setFixedHeight(kRowHeight);
  dvFollowEnvironment(this);
}

void EditorMenuRow::setItem(const EditorMenuItem& item, bool selected) {
  if (item == _item && selected == _selected) return;
  _item = item;
  _selected = selected;
  setSemanticLabel(item.title);
  setObjectName(kRowPrefix + item.key);
  update();
}

void EditorMenuRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  if (_selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(palette.surfaceHover);
    p.drawRoundedRect(QRectF(rect()), kInnerRadius, kInnerRadius);
  }
  double x = kRowPaddingX;
  double right = width() - kRowPaddingX;
  dvPaintIcon(p, QRectF(x, 0, kGlyphSize, height()), DvIconRef(editorMenuGlyph(_item.icon)), kGlyphSize,
              editorMenuGlyphColor(_item.icon, palette));
  x += kGlyphSize + kGap;
  // Trailing parts first: the title takes what is left.
  if (!_item.meta.isEmpty()) {
    const DvTextStyle style = DvText::caption(palette.textFaint);
    const QFont font = style.fontFor(this);
    const double w = std::min(QFontMetricsF(font).horizontalAdvance(_item.meta), (right - x) / 2);
    paintElided(p, QRectF(right - w, 0, w, height()), _item.meta, font, style.color,
                Qt::AlignRight | Qt::AlignVCenter);
    right -= w + (_item.statusIcon.isEmpty() ? kGap : kMetaGap);
  }
  if (!_item.statusIcon.isEmpty()) {
    dvPaintIcon(p, QRectF(right - kStatusGlyphSize, 0, kStatusGlyphSize, height()),
                DvIconRef(editorMenuGlyph(_item.statusIcon)), kStatusGlyphSize,
                editorMenuGlyphColor(_item.statusIcon, palette));
    right -= kStatusGlyphSize + kGap;
  }
  const DvTextStyle title = DvText::body(palette.text);
  paintElided(p, QRectF(x, 0, std::max(0.0, right - x), height()), _item.title, title.fontFor(this),
              title.color, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- view ----

EditorMenuView::EditorMenuView(EditorChromeController* controller, EditorMenuData menu, QWidget* parent)
    : QWidget(parent), _controller(controller), _menu(std::move(menu)), _enter(0) {
  setObjectName(QStringLiteral("editor-native-menu"));
  setFocusPolicy(Qt::NoFocus);
  _box = new MenuBox(this);
  _tabBar = new QWidget(_box);
  _rowsHost = new QWidget;
  _rowsHost->setAutoFillBackground(false);
  _list = new QScrollArea(_box);
  _list->setObjectName(QStringLiteral("editor-menu-list"));
  _list->setFrameShape(QFrame::NoFrame);
  _list->setFocusPolicy(Qt::NoFocus);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->viewport()->setAutoFillBackground(false);
  _list->setWidget(_rowsHost);
  // setWidget turns the content's fill on: the box paints the surface itself.
  _rowsHost->setAutoFillBackground(false);
  _list->setWidgetResizable(false);
  dvFollowEnvironment(this);
  rebuild(nullptr);

  connect(&_enter, &DvAnimation::valueChanged, this, [this] {
    if (!_enter.running() && _enter.value() >= 1) {
      _box->setGraphicsEffect(nullptr);
      _shot = QPixmap();
    }
    update();
  });
  const int duration = DvMotion::d(this, kEnterMs);
  if (duration > 0) {
    auto* hide = new QGraphicsOpacityEffect(_box);
    hide->setOpacity(0);
    _box->setGraphicsEffect(hide);
    _enter.animateTo(1, duration, QEasingCurve::OutCubic);
  } else {
    _enter.setValue(1);
  }
}

QMargins EditorMenuView::shadowMargins() {
  return {kShadowBlur, kShadowBlur, kShadowBlur, kShadowBlur + kShadowOffsetY};
}

void EditorMenuView::setBoxGeometry(const QRect& box) {
  setGeometry(box.marginsAdded(shadowMargins()));
  if (!_enter.running() || _capturing) return;
  // The box's picture scales in while the box itself stays hidden; taking it
  // lays out the parent, which places this view again.
  _capturing = true;
  layoutBox();
  _box->setGraphicsEffect(nullptr);
  _shot = _box->grab();
  auto* hide = new QGraphicsOpacityEffect(_box);
  hide->setOpacity(0);
  _box->setGraphicsEffect(hide);
  _capturing = false;
}

QString EditorMenuView::emptyText() const { return _menu.emptyText.isEmpty() ? kNoResults : _menu.emptyText; }

void EditorMenuView::setMenu(const EditorMenuData& menu) {
  if (menu == _menu) return;
  const EditorMenuData previous = std::exchange(_menu, menu);
  rebuild(&previous);
}

void EditorMenuView::rebuild(const EditorMenuData* previous) {
  // Tabs: one button per tab, reused in place.
  while (_tabs.size() > _menu.tabs.size()) {
    delete _tabs.back();
    _tabs.pop_back();
  }
  for (std::size_t i = 0; i < _menu.tabs.size(); ++i) {
    const EditorMenuTab& tab = _menu.tabs[i];
    const bool active = tab.value == _menu.activeTab;
    if (i < _tabs.size()) {
      _tabs[i]->setTab(tab, active);
      continue;
    }
    auto* button = new EditorMenuTabButton(tab, active, {}, _tabBar);
    button->setOnTap([this, button] {
      const QString value = button->objectName().mid(kTabPrefix.size());
      if (_controller) _controller->filter(value);
    });
    button->show();
    _tabs.push_back(button);
  }
  _tabBar->setVisible(!_menu.tabs.empty());

  while (_rows.size() > _menu.items.size()) {
    delete _rows.back();
    _rows.pop_back();
  }
  for (std::size_t i = 0; i < _menu.items.size(); ++i) {
    const bool selected = static_cast<std::int64_t>(i) == _menu.selected;
    if (i < _rows.size()) {
      _rows[i]->setItem(_menu.items[i], selected);
      continue;
    }
    const auto index = static_cast<std::int64_t>(i);
    auto* row = new EditorMenuRow(
        _menu.items[i], selected,
        [this, index] {
          if (_controller) _controller->pick(index);
        },
        _rowsHost);
    row->show();
    _rows.push_back(row);
  }
  _list->setVisible(!_menu.items.empty());
  static_cast<MenuBox*>(_box)->emptyText = _menu.items.empty() ? emptyText() : QString();
  layoutBox();
  _box->update();
  if (!previous || previous->selected != _menu.selected) {
    // After the next frame, once the rows are laid out.
    QMetaObject::invokeMethod(
        this, [this] { scrollToSelected(); }, Qt::QueuedConnection);
  }
}

void EditorMenuView::layoutBox() {
  _box->setGeometry(rect().marginsRemoved(shadowMargins()));
  const int w = _box->width();
  int top = 1;
  if (!_menu.tabs.empty()) {
    _tabBar->setGeometry(1 + kPadding, 1 + kPadding, std::max(0, w - 2 - 2 * kPadding),
                         kTabBarHeight - kPadding);
    const int n = static_cast<int>(_tabs.size());
    const int tabWidth = n > 0 ? _tabBar->width() / n : 0;
    for (int i = 0; i < n; ++i) {
      const int x = i * tabWidth;
      _tabs[static_cast<std::size_t>(i)]->setGeometry(x, 0, i == n - 1 ? _tabBar->width() - x : tabWidth,
                                                      _tabBar->height());
    }
    top += kTabBarHeight;
  }
  static_cast<MenuBox*>(_box)->emptyTop = top;
  _list->setGeometry(1, top, std::max(0, w - 2), std::max(0, _box->height() - top - 1));
  const int rowsWidth = _list->viewport()->width();
  _rowsHost->resize(rowsWidth, static_cast<int>(_rows.size()) * kRowHeight + 2 * kPadding);
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    _rows[i]->setGeometry(kPadding, kPadding + static_cast<int>(i) * kRowHeight,
                          std::max(0, rowsWidth - 2 * kPadding), kRowHeight);
  }
}

void EditorMenuView::scrollToSelected() {
  if (_menu.selected < 0 || _menu.selected >= static_cast<std::int64_t>(_rows.size())) return;
  QScrollBar* bar = _list->verticalScrollBar();
  // The row's place in the list, the list's top padding included.
  const int target = kPadding + static_cast<int>(_menu.selected) * kRowHeight;
  const int viewport = _list->viewport()->height();
  if (target < bar->value()) {
    bar->setValue(target);
  } else if (target + kRowHeight > bar->value() + viewport) {
    bar->setValue(target + kRowHeight - viewport);
  }
}

void EditorMenuView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutBox();
}

void EditorMenuView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = _box->geometry();
  const double t = std::clamp(_enter.value(), 0.0, 1.0);
  if (t < 1) {
    const double s = kEnterScale + (1 - kEnterScale) * t;
    p.translate(box.topLeft());
    p.scale(s, s);
    p.translate(-box.topLeft());
    p.setOpacity(t);
  }
  // The shadow: rings of falling alpha around the box, a little lower.
  const QColor shadow = QColor::fromRgba(kShadowColor);
  const QRectF shadowBox = box.translated(0, kShadowOffsetY);
  p.setPen(Qt::NoPen);
  constexpr int kSteps = 8;
  for (int i = kSteps; i >= 1; --i) {
    const double spread = kShadowBlur * i / double(kSteps);
    QColor c = shadow;
    c.setAlphaF(shadow.alphaF() * (1.0 - double(i) / (kSteps + 1)) / 3.0);
    p.setBrush(c);
    p.drawRoundedRect(shadowBox.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                      kRadius + spread / 2, kRadius + spread / 2);
  }
  if (t < 1 && !_shot.isNull()) p.drawPixmap(box.topLeft(), _shot);
}

}  // namespace dravel
