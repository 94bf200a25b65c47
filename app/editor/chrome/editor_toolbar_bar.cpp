#include "app/editor/chrome/editor_toolbar_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_chrome_layout.h"
#include "app/editor/chrome/editor_glyphs.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"

namespace dravel {

namespace {

constexpr double kBoxWidth = 34;
constexpr double kBoxHeight = 32;
constexpr double kBoxRadius = 8;
constexpr double kGlyphSize = 17;
constexpr double kDisabledOpacity = 0.35;
constexpr QRgb kActiveGlyphLight = 0xFFFAFAF7;
constexpr int kRowPadding = 4;
constexpr int kSeparatorHeight = 16;
constexpr int kSeparatorMargin = 4;
constexpr int kDividerHeight = 20;

const QString kToolPrefix = QStringLiteral("editor-tool-");
const QString kHeadingLabel = QStringLiteral("Título");
const QString kDismissLabel = QStringLiteral("Ocultar teclado");

// A thin vertical line between tool groups.
class ToolbarRule final : public QWidget {
 public:
  ToolbarRule(int lineHeight, int margin, QWidget* parent) : QWidget(parent), _lineHeight(lineHeight) {
    setFixedWidth(1 + 2 * margin);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    dvFollowEnvironment(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The border at 55 % over the surface, as the separators and the divider want it.
    const int top = (height() - _lineHeight) / 2;
    p.fillRect(QRect(width() / 2, top, 1, _lineHeight), DravelPalette::of(this).rowLine());
  }

 private:
  int _lineHeight;
};

}  // namespace

// ---- tool button ----

EditorToolButton::EditorToolButton(char32_t glyph, const QString& label, Action onTap, QWidget* parent)
    : DvPressable(parent), _glyph(glyph) {
  setTakesFocus(false);
  setOnTap(std::move(onTap));
  setSemanticLabel(label);
  setFixedSize(kWidth, kHeight);
  dvFollowEnvironment(this);
}

void EditorToolButton::setGlyph(char32_t glyph) {
  if (glyph == _glyph) return;
  _glyph = glyph;
  update();
}

void EditorToolButton::setLabel(const QString& label) { setSemanticLabel(label); }

void EditorToolButton::setActive(bool active) {
  if (active == _active) return;
  _active = active;
  update();
}

void EditorToolButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const DvPressState s = state();
  if (!isEnabled()) p.setOpacity(kDisabledOpacity);
  const QRectF box((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
  QColor fill = Qt::transparent;
  QColor glyph = palette.textMuted;
  if (_active) {
    fill = palette.text;
    glyph = palette.isDark ? palette.bg : QColor::fromRgba(kActiveGlyphLight);
  } else if (s.pressed) {
    fill = palette.surfaceHover;
  }
  if (fill.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, kBoxRadius, kBoxRadius);
  }
  dvPaintIcon(p, box, DvIconRef(_glyph), kGlyphSize, glyph);
}

// ---- toolbar ----

const std::vector<EditorToolbarBar::Tool>& EditorToolbarBar::tools() {
  static const std::vector<Tool> list{
      {"slash", "Insertar bloque"},
      {"mention", "Mencionar"},
      {"heading", "Título"},
      {"bold", "Negrita"},
      {"italic", "Cursiva"},
      {"ul", "Lista"},
      {"task", "Checklist"},
      {"quote", "Cita"},
      {"code", "Código"},
      {"table", "Tabla"},
      {"outdent", "Quitar sangría"},
      {"indent", "Sangría"},
      {"undo", "Deshacer"},
      {"redo", "Rehacer"},
  };
  return list;
}

bool EditorToolbarBar::separatorAfter(const QString& name) {
  return name == QLatin1String("mention") || name == QLatin1String("italic") ||
         name == QLatin1String("table") || name == QLatin1String("indent");
}

EditorToolbarBar::EditorToolbarBar(EditorChromeController* controller, std::function<void()> onDismiss,
                                   double bottomPadding, QWidget* parent)
    : QWidget(parent), _controller(controller), _bottomPadding(bottomPadding) {
  setFocusPolicy(Qt::NoFocus);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, static_cast<int>(std::round(bottomPadding)));
  outer->setSpacing(0);

  auto* row = new QWidget;
  row->setAutoFillBackground(false);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(kRowPadding, 0, kRowPadding, 0);
  rowLayout->setSpacing(0);
  for (const Tool& t : tools()) {
    const QString name = QString::fromLatin1(t.name);
    auto* button = new EditorToolButton(editorToolGlyph(name), QString::fromUtf8(t.label), [this, name] {
      if (_controller) _controller->send(name);
    });
    button->setObjectName(kToolPrefix + name);
    rowLayout->addWidget(button);
    _tools.push_back(button);
    if (separatorAfter(name)) rowLayout->addWidget(new ToolbarRule(kSeparatorHeight, kSeparatorMargin, row));
  }
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("editor-toolbar-scroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidget(row);
  // setWidget turns the content's fill on: the bar paints the surface itself.
  row->setAutoFillBackground(false);
  _scroll->setWidgetResizable(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setFixedHeight(EditorToolButton::kHeight);
  row->adjustSize();
  outer->addWidget(_scroll, 1, Qt::AlignTop);
  outer->addWidget(new ToolbarRule(kDividerHeight, 0, this), 0, Qt::AlignTop);

  _dismiss = new EditorToolButton(editorDismissGlyph(), kDismissLabel, std::move(onDismiss), this);
  _dismiss->setObjectName(kToolPrefix + QStringLiteral("dismiss"));
  outer->addWidget(_dismiss, 0, Qt::AlignTop);

  dvFollowEnvironment(this);
  if (controller) connect(controller, &EditorChromeController::changed, this, [this] { sync(); });
  sync();
}

EditorToolButton* EditorToolbarBar::tool(const QString& name) const {
  for (EditorToolButton* button : _tools) {
    if (button->objectName() == kToolPrefix + name) return button;
  }
  return nullptr;
}

void EditorToolbarBar::setBottomPadding(double padding) {
  if (padding == _bottomPadding) return;
  _bottomPadding = padding;
  layout()->setContentsMargins(0, 0, 0, static_cast<int>(std::round(padding)));
  updateGeometry();
}

QSize EditorToolbarBar::sizeHint() const {
  return {QWidget::sizeHint().width(), static_cast<int>(std::round(kEditorToolbarHeight + _bottomPadding))};
}

void EditorToolbarBar::sync() {
  const bool ready = _controller && _controller->ready();
  const int level = _controller ? _controller->heading() : 0;
  const auto& list = tools();
  for (std::size_t i = 0; i < list.size(); ++i) {
    EditorToolButton* button = _tools[i];
    const QString name = QString::fromLatin1(list[i].name);
    button->setEnabled(ready && !_controller->disabled().contains(name));
    bool active = _controller && _controller->active().contains(name);
    if (name == QLatin1String("heading")) {
      active = active || level > 0;
      button->setLabel(level > 0 ? kHeadingLabel + QStringLiteral(" %1").arg(level) : kHeadingLabel);
      button->setGlyph(editorToolGlyph(name, level));
    }
    button->setActive(active);
  }
  _dismiss->setEnabled(_controller && _controller->focused());
}

void EditorToolbarBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const DravelPalette& palette = DravelPalette::of(this);
  p.fillRect(rect(), palette.surface);
  p.fillRect(QRect(0, 0, width(), 1), palette.rowLine());
}

}  // namespace dravel
