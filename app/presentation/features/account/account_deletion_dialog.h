// Deleting the account from the client: the dialog that shows what the
// server would delete, asks for its confirmation phrase (and the password
// when the server wants it) and deletes through the controller.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "app/data/account_deletion_summary.h"

namespace dravel {

class DravelController;
class DvButton;
class DvLabel;
class DvSpinner;
class DvTextField;
class PasswordReveal;

// The address administrators are told to write to (a setting of the build).
[[nodiscard]] QString accountSupportEmail();
// "N X" for exactly one, "N Y" otherwise (zero included).
[[nodiscard]] QString accountDeletionPlural(std::int64_t count, const QString& one, const QString& many);
// The phrase the user must type: the server's, or "ELIMINAR" when it sent none.
[[nodiscard]] QString accountDeletionPhrase(const AccountDeletionSummary& summary);
// Whether `typed`, trimmed and upper-cased, is the phrase (compared upper-cased too).
[[nodiscard]] bool accountDeletionPhraseMatches(const QString& typed, const QString& phrase);

class AccountDeletionDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;
  static constexpr auto kTitle = "Eliminar cuenta";

  explicit AccountDeletionDialog(DravelController& controller, QWidget* parent = nullptr);

  // The dialog's actions, in order: the first one, "Reintentar" and the delete button.
  [[nodiscard]] std::vector<QWidget*> actions() const;
  // Called with the result: true once the account is deleted.
  void setOnClose(std::function<void(bool)> onClose) { _onClose = std::move(onClose); }
  [[nodiscard]] bool ready() const;
  [[nodiscard]] bool deleting() const { return _deleting; }
  [[nodiscard]] bool loading() const { return _loading; }

 private:
  void _load();
  void _submit();
  void _render();
  void _close(bool deleted);
  [[nodiscard]] bool _deletable() const;

  DravelController& _controller;
  std::function<void(bool)> _onClose;
  std::optional<AccountDeletionSummary> _summary;
  std::optional<QString> _loadError;
  std::optional<QString> _submitError;
  bool _loading = true;
  bool _deleting = false;

  DvSpinner* _spinner;
  DvLabel* _loadErrorText;
  DvLabel* _adminText;
  QWidget* _form;
  DvLabel* _paragraph;
  QWidget* _sharedGroups;
  DvLabel* _sharedGroupsText;
  QWidget* _sharedWithMe;
  DvLabel* _sharedWithMeText;
  QWidget* _paidPlan;
  DvTextField* _password;
  PasswordReveal* _reveal;
  DvTextField* _confirmation;
  DvLabel* _submitErrorText;
  DvButton* _first;
  DvButton* _retry;
  DvButton* _delete;
};

// Shows the dialog, which a tap beside it never closes; once the account is
// deleted, every route above the window's content goes too.
QCoro::Task<> showAccountDeletionDialog(QWidget* context, DravelController& controller);

}  // namespace dravel
