// Sharing a group or a document: invite a person by e-mail with a role
// (for a group, optionally restricted to the person's own tasks) and change
// or revoke the accesses the resource already has. Every change goes through
// the controller's share operations; the list follows its owned shares.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/share.h"
#include "app/models/records/task_document.h"

class QVBoxLayout;

namespace dravel {

class ContactAutocompleteField;
class ContactTextController;
class DravelController;
class DvBoundedScroll;
class DvButton;
class DvLabel;
class DvSelect;
class DvSwitch;
class SyncScheduler;

class GroupShareDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kSideBySide = 420;

  GroupShareDialog(DravelController& controller, QString resourceType, QString resourceId, QString title,
                   QWidget* parent = nullptr);
  // A document's dialog: "Sin título" for an empty title.
  [[nodiscard]] static GroupShareDialog* document(DravelController& controller, const TaskDocument& document);

  [[nodiscard]] QString dialogTitle() const;
  [[nodiscard]] bool isGroup() const { return _resourceType == QLatin1String("group"); }
  // The accesses of this resource that are not revoked, in the controller's order.
  [[nodiscard]] std::vector<ShareInvitation> shares() const;
  [[nodiscard]] const QString& formRole() const { return _role; }
  [[nodiscard]] bool formViewOwn() const { return _viewOwn; }
  [[nodiscard]] bool formEditOwn() const { return _editOwn; }
  void submit();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _setRole(const QString& role);
  void _setEditOwn(bool on);
  void _update(const ShareInvitation& share, const QString& failure, std::optional<QString> role,
               std::optional<bool> view, std::optional<bool> edit);
  void _revoke(const ShareInvitation& share);
  void _render();
  void _renderForm();
  void _renderRows();
  void _placeInviteRow();
  QWidget* _row(const ShareInvitation& share, bool first);
  QWidget* _scope(const QString& title, const QString& caption, bool value, bool enabled,
                  std::function<void(bool)> onChanged, const QString& key);

  DravelController& _controller;
  QString _resourceType;
  QString _resourceId;
  QString _title;
  QString _role = QStringLiteral("viewer");
  bool _viewOwn = false;
  bool _editOwn = false;
  bool _submitting = false;
  std::optional<QString> _updating;
  QSet<QString> _revoking;
  std::optional<QString> _error;
  std::optional<QString> _notice;

  ContactTextController* _email;
  ContactAutocompleteField* _emailField;
  DvSelect* _roleSelect;
  DvLabel* _description;
  QWidget* _inviteRow;
  QWidget* _scopes = nullptr;
  DvSwitch* _viewSwitch = nullptr;
  DvSwitch* _editSwitch = nullptr;
  DvLabel* _errorLabel;
  DvLabel* _noticeLabel;
  DvButton* _submit;
  QVBoxLayout* _rows;
  SyncScheduler* _scheduler;
  DvBoundedScroll* _scroll;
  bool _sideBySide = true;
};

// Shows the dialog of a group's or a document's accesses.
QCoro::Task<> showGroupShareDialog(QWidget* context, DravelController& controller, QString resourceType,
                                   QString resourceId, QString title);
QCoro::Task<> showDocumentShareDialog(QWidget* context, DravelController& controller, TaskDocument document);

}  // namespace dravel
