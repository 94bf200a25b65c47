#include "app/ui/foundation/dv_environment.h"

#include <QEvent>
#include <QHash>
#include <QWidget>
#include <cmath>

#include "app/ui/foundation/dv_style.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr const char* kEnvironmentName = "dravel-environment";

#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
constexpr bool kDesktopPlatform = false;
#else
constexpr bool kDesktopPlatform = true;
#endif

// The environments by their window. Controls look theirs up on every
// measure, so walking the parents must not scan each parent's children.
QHash<const QWidget*, DvEnvironment*>& environments() {
  static QHash<const QWidget*, DvEnvironment*> byWindow;
  return byWindow;
}

DvEnvironment* directEnvironment(const QWidget* w) { return environments().value(w, nullptr); }

// Reconnects its widget to the environment of whatever window it lands in.
// Not the widget's child (a widget's children are walked on each render):
// it goes with the widget.
class EnvironmentFollower final : public QObject {
 public:
  EnvironmentFollower(QWidget* widget, std::function<void()> onChange, bool onWidth)
      : _widget(widget), _onChange(std::move(onChange)), _onWidth(onWidth) {
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, [this] { delete this; });
    relink();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
      relink();
    }
    return false;
  }

 private:
  void relink() {
    DvEnvironment* env = &DvEnvironment::of(_widget);
    if (env == _env) return;
    if (_connection) disconnect(_connection);
    _env = env;
    if (_onWidth) {
      _connection = connect(env, &DvEnvironment::widthChanged, this, [this] { _onChange(); });
      _onChange();
      return;
    }
    _connection = connect(env, &DvEnvironment::changed, this, [this] { refresh(); });
    refresh();
  }

  void refresh() {
    if (_onChange) _onChange();
    _widget->updateGeometry();
    _widget->update();
  }

  QWidget* _widget;
  std::function<void()> _onChange;
  bool _onWidth;
  QPointer<DvEnvironment> _env;
  QMetaObject::Connection _connection;
};

}  // namespace

DvEnvironment::DvEnvironment(QWidget* window) : QObject(window), _window(window) {
  setObjectName(QString::fromLatin1(kEnvironmentName));
  _palette = DravelPalette::named(QStringLiteral("dark"));
  _desktop = kDesktopPlatform;
  if (window) {
    environments().insert(window, this);
    // Gone with its window, before the window's memory is.
    connect(this, &QObject::destroyed, [window] { environments().remove(window); });
    window->installEventFilter(this);
    _lastWidth = logicalWidth();
    _lastCompact = DvTokens::compact(*this);
  }
}

DvEnvironment& DvEnvironment::attach(QWidget* window) {
  Q_ASSERT(window);
  if (auto* env = directEnvironment(window)) return *env;
  // The first window of the kit gives the application the kit's style, so
  // the toolkit's own scroll bars draw from the palette too.
  dvInstallStyle();
  return *new DvEnvironment(window);
}

DvEnvironment& DvEnvironment::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* env = directEnvironment(w)) return *env;
  }
  return fallback();
}

DvEnvironment& DvEnvironment::fallback() {
  static DvEnvironment* env = new DvEnvironment(nullptr);
  return *env;
}

void DvEnvironment::setTheme(const QString& theme) { setPalette(DravelPalette::named(theme)); }

void DvEnvironment::setPalette(const DravelPalette& palette) {
  if (palette == _palette) return;
  _palette = palette;
  emit changed();
}

void DvEnvironment::setScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0 || scale == _scale) return;
  _scale = scale;
  afterMetricsChange();
  emit changed();
}

void DvEnvironment::setTextScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0 || scale == _textScale) return;
  _textScale = scale;
  emit changed();
}

void DvEnvironment::setReducedMotion(bool reduced) {
  if (reduced == _reducedMotion) return;
  _reducedMotion = reduced;
  emit changed();
}

void DvEnvironment::setDesktop(bool desktop) {
  if (desktop == _desktop) return;
  _desktop = desktop;
  afterMetricsChange();
  emit changed();
}

int DvEnvironment::windowWidth() const { return _window ? _window->width() : 0; }

int DvEnvironment::logicalWidth() const {
  return static_cast<int>(std::floor(windowWidth() / _scale + 1e-9));
}

void DvEnvironment::afterMetricsChange() {
  _lastCompact = DvTokens::compact(*this);
  const int width = logicalWidth();
  if (width != _lastWidth) {
    _lastWidth = width;
    emit widthChanged(width);
  }
}

bool DvEnvironment::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Resize) {
    const bool compact = DvTokens::compact(*this);
    const int width = logicalWidth();
    if (width != _lastWidth) {
      _lastWidth = width;
      emit widthChanged(width);
    }
    if (compact != _lastCompact) {
      _lastCompact = compact;
      emit changed();
    }
  }
  return false;
}

void dvFollowEnvironment(QWidget* widget, std::function<void()> onChange) {
  new EnvironmentFollower(widget, std::move(onChange), false);
}

void dvFollowWidth(QWidget* widget, std::function<void()> onWidthChange) {
  new EnvironmentFollower(widget, std::move(onWidthChange), true);
}

}  // namespace dravel
