#include "app/presentation/ui_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr std::array kTextSteps{0.85, 0.9, 1.0, 1.1, 1.2, 1.3};
constexpr int kInterfaceSteps = 16;  // 0.5, 0.6, ... 2.0
constexpr double kInterfaceStep = 0.1;
// Factors are kept to hundredths, so closer than this is the same factor.
constexpr double kSameFactor = 1e-9;

bool same(double a, double b) { return std::abs(a - b) < kSameFactor; }

}  // namespace

double normalizedInterfaceFactor(double factor) {
  return std::round(std::clamp(factor, UiScale::kMinInterface, UiScale::kMaxInterface) * 100.0) / 100.0;
}

double snappedTextFactor(double factor) {
  double best = kTextSteps.front();
  for (double step : kTextSteps) {
    // Strictly nearer only: on a tie the smaller step, met first, stays.
    if (std::abs(factor - step) < std::abs(factor - best) - kSameFactor) best = step;
  }
  return best;
}

UiScale::UiScale(StorageFolderProvider folder, QObject* parent)
    : QObject(parent),
      _file(
          std::make_unique<DevicePreferenceFile>(QString::fromLatin1(kUiScaleFileName), std::move(folder))) {}

UiScale& UiScale::instance() {
  static UiScale scale;
  return scale;
}

QCoro::Task<> UiScale::load() {
  return _file->loadOnce([this](std::optional<Json> content) {
    if (!content || !content->is_object()) return;
    const Json* interface = json::find(*content, "interface");
    const Json* text = json::find(*content, "text");
    const auto finite = [](const Json* value) {
      return value && value->is_number() && std::isfinite(value->get<double>());
    };
    const double nextInterface =
        finite(interface) ? normalizedInterfaceFactor(interface->get<double>()) : _interface;
    const double nextText = finite(text) ? snappedTextFactor(text->get<double>()) : _text;
    if (same(nextInterface, _interface) && same(nextText, _text)) return;
    _interface = nextInterface;
    _text = nextText;
    emit changed();
  });
}

std::vector<double> UiScale::interfaceChoices() const {
  std::vector<double> choices;
  bool current = false;
  for (int i = 0; i < kInterfaceSteps; ++i) {
    const double step = std::round((kMinInterface + i * kInterfaceStep) * 10.0) / 10.0;
    current = current || same(step, _interface);
    choices.push_back(step);
  }
  if (!current) {
    choices.push_back(_interface);
    std::sort(choices.begin(), choices.end());
  }
  return choices;
}

QString UiScale::label(double factor) {
  return QString::number(std::lround(factor * 100.0)) + QStringLiteral(" %");
}

void UiScale::setInterface(double factor) {
  if (!std::isfinite(factor)) return;
  set(normalizedInterfaceFactor(factor), _text);
}

void UiScale::setText(double factor) {
  if (!std::isfinite(factor)) return;
  set(_interface, snappedTextFactor(factor));
}

void UiScale::set(double interface, double text) {
  if (same(interface, _interface) && same(text, _text)) return;
  _interface = interface;
  _text = text;
  emit changed();
  // Before the file was read nothing is written; DevicePreferenceFile skips it.
  _file->write(Json{{"interface", _interface}, {"text", _text}});
}

void UiScale::follow(DvEnvironment& env) {
  const auto apply = [this, &env] {
    env.setScale(_interface);
    env.setTextScale(_text);
  };
  apply();
  connect(this, &UiScale::changed, &env, apply);
}

}  // namespace dravel
