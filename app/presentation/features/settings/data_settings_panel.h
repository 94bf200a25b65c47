// The Datos section: the account's theme and shared preferences as a small
// JSON text, copied to the clipboard or imported from pasted text.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

namespace dravel {

class DravelController;
class DvButton;

class DataSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kImportWidth = 480;
  static inline const QString kImportFailed =
      QStringLiteral("No se pudo importar. Pega un archivo de configuración de Dravel válido.");

  explicit DataSettingsPanel(DravelController& controller, QWidget* parent = nullptr);

  // {"version": 1, "theme", "config"}, indented by two spaces.
  [[nodiscard]] static QString exportJson(const DravelController& controller);
  // None on success, else the text to show.
  static QCoro::Task<std::optional<QString>> importJson(DravelController& controller, QString text);

 private:
  QCoro::Task<> _export();
  QCoro::Task<> _import();

  DravelController& _controller;
};

}  // namespace dravel
