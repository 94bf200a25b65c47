#include "app/presentation/legal_notice.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_link.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

const char* const kCopiedLink = "No pudimos abrir el navegador. Copiamos el enlace: ";

QString siteUrl(const char* path) { return QString::fromUtf8(kLegalSiteOrigin) + QString::fromUtf8(path); }

QString link(const QString& href, const QString& text, const QColor& color, bool underline) {
  return QStringLiteral("<a href=\"%1\" style=\"color:%2; font-weight:600; text-decoration:%3\">%4</a>")
      .arg(href, color.name(), underline ? QStringLiteral("underline") : QStringLiteral("none"),
           text.toHtmlEscaped());
}

}  // namespace

QCoro::Task<> openLegalLink(QWidget* context, QString url) {
  const QString copied = QString::fromUtf8(kCopiedLink) + url;
  co_await dvOpenOrCopyLink(context, std::move(url), copied);
}

LegalNotice::LegalNotice(QWidget* parent) : QWidget(parent), _label(new QLabel(this)) {
  setObjectName(QStringLiteral("legal-notice"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_label);
  _label->setTextFormat(Qt::RichText);  // our own sentence; no text from users
  _label->setWordWrap(true);
  _label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  _label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  _label->setContextMenuPolicy(Qt::NoContextMenu);
  connect(_label, &QLabel::linkActivated, this,
          [this](const QString& href) { startCaught(openLegalLink(this, href), "legal link"); });
  connect(_label, &QLabel::linkHovered, this, [this](const QString& href) {
    _hovered = href;
    render();
  });
  dvFollowEnvironment(this, [this] { render(); });
  render();
}

void LegalNotice::render() {
  const DravelPalette& palette = DravelPalette::of(this);
  const DvTextStyle style = DvText::small(palette.textFaint);
  _label->setFont(style.fontFor(this));
  const QString terms = siteUrl(kTermsPath);
  const QString privacy = siteUrl(kPrivacyPath);
  _label->setText(
      QStringLiteral("<span style=\"color:%1\">Al continuar aceptas las %2 y la %3.</span>")
          .arg(palette.textFaint.name(),
               link(terms, QStringLiteral("Condiciones del servicio"), palette.accent, _hovered == terms),
               link(privacy, QStringLiteral("Política de privacidad"), palette.accent, _hovered == privacy)));
  updateGeometry();
}

QSize LegalNotice::sizeHint() const { return _label->sizeHint(); }

int LegalNotice::heightForWidth(int width) const { return _label->heightForWidth(width); }

LegalLinks::LegalLinks(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("legal-links"));
  auto* flow = new DvFlowLayout(this, DvTokens::ipx(this, 8));
  flow->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* key;
    const char* icon;
    QString label;
    const char* path;
  } links[] = {{"legal-privacy", "shield", QStringLiteral("Política de privacidad"), kPrivacyPath},
               {"legal-terms", "file-text", QStringLiteral("Condiciones del servicio"), kTermsPath}};
  for (const auto& entry : links) {
    const QString url = siteUrl(entry.path);
    auto* button = new DvButton(
        entry.label, [this, url] { startCaught(openLegalLink(this, url), "legal link"); },
        DvButtonVariant::ghost, DvButtonSize::sm);
    button->setObjectName(QString::fromLatin1(entry.key));
    button->setIcon(QString::fromLatin1(entry.icon));
    flow->addWidget(button);
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  dvFollowEnvironment(this, [this, flow] { flow->setGap(DvTokens::ipx(this, 8)); });
}

int LegalLinks::heightForWidth(int width) const { return layout()->heightForWidth(width); }

}  // namespace dravel
