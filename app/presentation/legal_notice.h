// The sentence with the links to the legal texts under the sign-in and
// sign-up forms, the two link buttons of the settings' profile, and the
// opener every legal link goes through.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;

namespace dravel {

// The product's web site, where the legal texts live.
inline constexpr auto kLegalSiteOrigin = "https://dravel.app";
inline constexpr auto kTermsPath = "/terms";
inline constexpr auto kPrivacyPath = "/privacy";

// Opens `url` in the browser; when that fails, copies it to the clipboard and
// says so in a toast over `context`'s window.
QCoro::Task<> openLegalLink(QWidget* context, QString url);

class LegalNotice final : public QWidget {
  Q_OBJECT

 public:
  explicit LegalNotice(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  void render();
  QLabel* _label;
  QString _hovered;
};

// "Política de privacidad" and "Condiciones del servicio" as two small ghost
// buttons, wrapping 8 logical pixels apart.
class LegalLinks final : public QWidget {
  Q_OBJECT

 public:
  explicit LegalLinks(QWidget* parent = nullptr);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
};

}  // namespace dravel
