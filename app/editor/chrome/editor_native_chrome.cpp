#include "app/editor/chrome/editor_native_chrome.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <cmath>

#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_menu_view.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/editor/chrome/editor_toolbar_bar.h"
#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

std::optional<double>& remembered() {
  static std::optional<double> height;
  return height;
}

int rounded(double v) { return static_cast<int>(std::round(v)); }

// The layer over the page while it is covered: the surface behind the cover.
class CoverLayer final : public QWidget {
 public:
  CoverLayer(QWidget* cover, QWidget* parent) : QWidget(parent), _cover(cover) {
    setObjectName(QStringLiteral("editor-cover"));
    if (cover) cover->setParent(this);
    dvFollowEnvironment(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DravelPalette::of(this).surface); }
  void resizeEvent(QResizeEvent*) override {
    if (_cover) _cover->setGeometry(rect());
  }

 private:
  QPointer<QWidget> _cover;
};

}  // namespace

EditorNativeChrome::EditorNativeChrome(EditorChromeController* controller, QWidget* webView,
                                       bool followsKeyboard, QWidget* cover, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _webView(webView),
      _followsKeyboard(followsKeyboard),
      _coverOpacity(0),
      _surface(1) {
  setObjectName(QStringLiteral("editor-native-chrome"));
  if (webView) webView->setParent(this);
  if (cover) {
    _coverLayer = new CoverLayer(cover, this);
    auto* effect = new QGraphicsOpacityEffect(_coverLayer);
    effect->setOpacity(0);
    _coverLayer->setGraphicsEffect(effect);
    _coverLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&_coverOpacity, &DvAnimation::valueChanged, this,
            [this, effect](double v) { effect->setOpacity(v); });
  }
  _surfaceFrom = _surfaceTo = DravelPalette::of(this).surface;
  connect(&_surface, &DvAnimation::valueChanged, this, [this] { update(); });
  dvFollowEnvironment(this, [this] {
    const QColor now = DravelPalette::of(this).surface;
    if (now == _surfaceTo) return;
    _surfaceFrom = dvMix(_surfaceFrom, _surfaceTo, _surface.value());
    _surfaceTo = now;
    _surface.setValue(0);
    _surface.animateTo(1, DvMotion::d(this, kSurfaceMs));
  });
  if (controller) connect(controller, &EditorChromeController::changed, this, [this] { sync(); });
  if (followsKeyboard) {
    connect(&EditorPlatformSource::instance(), &EditorPlatformSource::metricsChanged, this,
            [this] { onMetrics(); });
  }
  sync();
}

EditorNativeChrome::~EditorNativeChrome() = default;

std::optional<double> EditorNativeChrome::rememberedKeyboardHeight() { return remembered(); }
void EditorNativeChrome::forgetKeyboardHeight() { remembered().reset(); }

EditorChromeMetrics EditorNativeChrome::metrics() const {
  const EditorPlatform& platform = editorPlatform();
  return editorChromeMetrics(_followsKeyboard, !_controller || _controller->editable(), platform.bottomInset,
                             platform.bottomPadding, _appliedKeyboard);
}

void EditorNativeChrome::setCoverVisible(bool visible) {
  if (visible == _coverVisible) return;
  _coverVisible = visible;
  if (!_coverLayer) return;
  // Hidden, the layer lets every touch through to the page.
  _coverLayer->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
  _coverOpacity.animateTo(visible ? 1 : 0, DvMotion::d(this, kCoverMs), QEasingCurve::InOutCubic);
}

void EditorNativeChrome::sync() {
  const bool editable = !_controller || _controller->editable();
  if (editable && !_toolbar) {
    _toolbar = new EditorToolbarBar(
        _controller, [this] { dismissKeyboard(); }, metrics().safeBottom, this);
    _toolbar->setObjectName(QStringLiteral("editor-native-toolbar"));
    _toolbar->show();
  } else if (!editable && _toolbar) {
    delete std::exchange(_toolbar, nullptr);
  }
  const auto& menu = _controller ? _controller->menu() : std::optional<EditorMenuData>();
  if (menu && !_menu) {
    _menu = new EditorMenuView(_controller, *menu, this);
    _menu->show();
  } else if (menu) {
    _menu->setMenu(*menu);
  } else if (_menu) {
    delete std::exchange(_menu, nullptr);
  }
  relayout();
}

void EditorNativeChrome::relayout() {
  const EditorChromeMetrics m = metrics();
  const int w = width();
  const int h = height();
  if (_webView) _webView->setGeometry(0, 0, w, std::max(0, h - rounded(m.contentBottom)));
  if (_coverLayer) {
    _coverLayer->setGeometry(rect());
    _coverLayer->raise();
  }
  if (_toolbar) {
    _toolbar->setBottomPadding(m.safeBottom);
    const int barHeight = rounded(m.toolbarHeight + m.safeBottom);
    _toolbar->setGeometry(0, h - rounded(m.inset) - barHeight, w, barHeight);
    _toolbar->raise();
  }
  if (_menu) {
    _menu->setBoxGeometry(editorMenuGeometry(QSizeF(size()), m, _menu->menu()).toAlignedRect());
    _menu->raise();
  }
}

void EditorNativeChrome::onMetrics() {
  const double inset = editorPlatform().bottomInset;
  if (inset == _lastInset) return;
  const bool opening = _lastInset == 0 && inset > 0;
  _lastInset = inset;
  if (opening && remembered() && *remembered() > 0) {
    // The page makes room before the keyboard has finished moving.
    _appliedKeyboard = *remembered();
  }
  relayout();
  QPointer<EditorNativeChrome> self(this);
  _keyboardTimer = DvMotion::clock().callAfter(kKeyboardSettleMs, [self, inset] {
    if (!self) return;
    self->_appliedKeyboard = inset;
    if (inset > 0) remembered() = inset;
    self->relayout();
  });
}

void EditorNativeChrome::dismissKeyboard() {
  if (_controller) _controller->send(QStringLiteral("dismiss"));
  if (QInputMethod* input = QGuiApplication::inputMethod()) input->hide();
}

void EditorNativeChrome::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void EditorNativeChrome::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), dvMix(_surfaceFrom, _surfaceTo, _surface.value()));
}

}  // namespace dravel
