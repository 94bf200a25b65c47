// The device-wide interface and text scale, kept in ui_scale.json, which the
// kit's environment of the main window follows as it changes.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "app/state/prefs/device_preference_file.h"

namespace dravel {

class DvEnvironment;

inline constexpr auto kUiScaleFileName = "ui_scale.json";

class UiScale final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMinInterface = 0.5;
  static constexpr double kMaxInterface = 2.0;

  explicit UiScale(StorageFolderProvider folder = platformStorageFolder(), QObject* parent = nullptr);
  [[nodiscard]] static UiScale& instance();

  // Reads the file once; a missing or unreadable file keeps 1.0 and 1.0.
  QCoro::Task<> load();
  [[nodiscard]] double interfaceFactor() const { return _interface; }
  [[nodiscard]] double textFactor() const { return _text; }
  // The steps 0.5 to 2.0 by 0.1, and the current factor when it is none of them.
  [[nodiscard]] std::vector<double> interfaceChoices() const;
  // "125 %".
  [[nodiscard]] static QString label(double factor);
  // Clamped to 0.5..2.0 and rounded to hundredths; a value that is not a number is ignored.
  void setInterface(double factor);
  // Snapped to the nearest text step (the smaller one on a tie).
  void setText(double factor);

  // Keeps `env`'s scales on this one's factors from now on.
  void follow(DvEnvironment& env);

 signals:
  void changed();

 private:
  void set(double interface, double text);

  std::unique_ptr<DevicePreferenceFile> _file;
  double _interface = 1.0;
  double _text = 1.0;
};

// The interface factor as stored: clamped and rounded to hundredths.
[[nodiscard]] double normalizedInterfaceFactor(double factor);
// The nearest of 0.85, 0.9, 1.0, 1.1, 1.2 and 1.3; the smaller on a tie.
[[nodiscard]] double snappedTextFactor(double factor);

}  // namespace dravel
