// The share dialog of a group and of a document against the local workspace
// server's share and contact routes, with the real controller.
#include <gtest/gtest.h>

#include "app/presentation/features/share/group_share_dialog.h"
#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

class ShareDialogTest : public SettingsFixture {
 public:
  // The shown one: rows made again linger until their deletion.
  template <typename T = QWidget>
  T* live(const QString& name) const {
    for (T* widget : window->findChildren<T*>(name))
      if (widget->isVisibleTo(window.get())) return widget;
    return nullptr;
  }
  template <typename T = QWidget>
  T* need(const QString& name) const {
    T* found = live<T>(name);
    if (!found) ADD_FAILURE() << "nothing shown named " << name.toStdString();
    return found;
  }
  [[nodiscard]] QString text(const QString& name) const {
    auto* label = need<DvLabel>(name);
    return label ? label->text() : QString();
  }
  void click(const QString& name) { SettingsFixture::click(need(name)); }

 protected:
  // An access of the signed-in user's group 0 (or of a document).
  void seedShare(const char* id, const char* email, const char* status, const char* role,
                 const char* type = "group", std::optional<QString> resource = std::nullopt) {
    Json row = Json::object();
    row["id"] = id;
    row["ownerUserId"] = userId.toStdString();
    row["granteeEmail"] = email;
    row["resourceType"] = type;
    row["resourceId"] = resource.value_or(groupId(0)).toStdString();
    row["status"] = status;
    row["role"] = role;
    row["viewOwnTasksOnly"] = false;
    row["editOwnTasksOnly"] = false;
    server.collection(QStringLiteral("shares"))[id] = row;
  }
  void reloadShares() {
    await(controller->loadShares());
    layOut();
  }
  GroupShareDialog* openGroup() {
    startCaught(showGroupShareDialog(window.get(), *controller, QStringLiteral("group"), groupId(0),
                                     QStringLiteral("Proyecto 1")),
                "share dialog in a test");
    return shown();
  }
  GroupShareDialog* openDocument(const QString& title) {
    TaskDocument document;
    document.id = QStringLiteral("doc-1");
    document.title = title;
    startCaught(showDocumentShareDialog(window.get(), *controller, document), "share dialog in a test");
    return shown();
  }
  GroupShareDialog* shown() {
    GroupShareDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = window->findChild<GroupShareDialog*>()) != nullptr; }));
    layOut();
    return dialog;
  }
  void typeEmail(const QString& email) {
    auto* field = need<ContactAutocompleteField>(QStringLiteral("share-email"));
    QTest::keyClicks(field->textField()->editor(), email);
    layOut();
  }
  // Picks a value from a select's list as the user does.
  void choose(const QString& select, const QString& value) {
    need<DvSelect>(select)->open();
    layOut();
    DvOverlayStack::of(window.get())->top()->close(std::any(value));
    layOut();
  }
  [[nodiscard]] bool submitEnabled() const {
    return need<DvButton>(QStringLiteral("share-submit"))->interactive();
  }
  [[nodiscard]] std::vector<Json> bodiesOf(const char* method, const QString& path) const {
    std::vector<Json> out;
    for (const auto& request : server.requestsTo(method, path)) out.push_back(request.json().value_or(Json()));
    return out;
  }
  [[nodiscard]] bool shownKey(const QString& name) const {
    for (QWidget* widget : window->findChildren<QWidget*>(name))
      if (widget->isVisibleTo(window.get())) return true;
    return false;
  }
};

TEST_F(ShareDialogTest, TheAddressIsTrimmedAndChecked) {
  struct Case {
    const char* typed;
    bool sent;
  };
  for (const Case& c : {Case{"  ana.ruiz@ejemplo.com  ", true}, Case{"x@b.c", false}, Case{"x@b", false}}) {
    SCOPED_TRACE(c.typed);
    server.clearRequests();
    openGroup();
    EXPECT_FALSE(submitEnabled()) << "nothing typed";
    typeEmail(QString::fromUtf8(c.typed));
    ASSERT_TRUE(submitEnabled());
    click(QStringLiteral("share-submit"));
    if (c.sent) {
      ASSERT_TRUE(waitUntil([&] { return !bodiesOf("POST", QStringLiteral("/api/shares")).empty(); }));
      const Json body = bodiesOf("POST", QStringLiteral("/api/shares")).front();
      EXPECT_EQ(body["granteeEmail"], "ana.ruiz@ejemplo.com");
      // A group sends both restrictions, also when off.
      EXPECT_EQ(body["viewOwnTasksOnly"], false);
      EXPECT_EQ(body["editOwnTasksOnly"], false);
      ASSERT_TRUE(waitUntil([&] { return shownKey(QStringLiteral("share-notice")); }));
      EXPECT_EQ(text(QStringLiteral("share-notice")),
                QStringLiteral("Invitación enviada. La persona debe aceptarla en Notificaciones."));
      EXPECT_TRUE(need<ContactAutocompleteField>(QStringLiteral("share-email"))->query().isEmpty());
    } else {
      EXPECT_EQ(text(QStringLiteral("share-error")), QStringLiteral("Escribe un correo válido."));
      EXPECT_TRUE(bodiesOf("POST", QStringLiteral("/api/shares")).empty());
    }
    closeAll();
  }
  openGroup();
  typeEmail(QStringLiteral("   "));
  EXPECT_FALSE(submitEnabled()) << "blanks only";
}

TEST_F(ShareDialogTest, ADocumentSendsNoRestrictionsAndAnEmptyTitleReadsSinTitulo) {
  openDocument(QString());
  EXPECT_EQ(window->findChild<DvSwitch*>(QStringLiteral("share-view-own")), nullptr);
  bool untitled = false;
  for (auto* label : window->findChildren<DvLabel*>())
    untitled = untitled || label->text() == QStringLiteral("La persona verá: Sin título");
  EXPECT_TRUE(untitled);
  typeEmail(QStringLiteral("beto@example.com"));
  QTest::keyClick(need<ContactAutocompleteField>(QStringLiteral("share-email"))->textField()->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !bodiesOf("POST", QStringLiteral("/api/shares")).empty(); }));
  const Json body = bodiesOf("POST", QStringLiteral("/api/shares")).front();
  EXPECT_FALSE(body.contains("viewOwnTasksOnly"));
  EXPECT_FALSE(body.contains("editOwnTasksOnly"));
  EXPECT_EQ(body["resourceType"], "document");
}

TEST_F(ShareDialogTest, TheRoleAndTheEditRestrictionGoTogether) {
  GroupShareDialog* dialog = openGroup();
  click(QStringLiteral("share-edit-own"));
  EXPECT_TRUE(dialog->formEditOwn());
  EXPECT_EQ(dialog->formRole(), QStringLiteral("editor")) << "turning it on with Ver selects Editar";
  choose(QStringLiteral("share-role"), QStringLiteral("commenter"));
  EXPECT_EQ(dialog->formRole(), QStringLiteral("commenter"));
  EXPECT_FALSE(dialog->formEditOwn()) << "a read-only role turns it off";
  EXPECT_FALSE(need<DvSwitch>(QStringLiteral("share-edit-own"))->value());
  click(QStringLiteral("share-view-own"));
  EXPECT_TRUE(dialog->formViewOwn());
  EXPECT_EQ(dialog->formRole(), QStringLiteral("commenter")) << "the view switch changes only itself";
}

TEST_F(ShareDialogTest, RowsListTheAccessesAndSendWhatChanged) {
  seedShare("s-viewer", "vera@example.com", "active", "viewer");
  seedShare("s-editor", "edu@example.com", "pending", "editor");
  seedShare("s-declined", "dani@example.com", "declined", "commenter");
  seedShare("s-revoked", "rita@example.com", "revoked", "viewer");
  reloadShares();
  GroupShareDialog* dialog = openGroup();
  ASSERT_EQ(dialog->shares().size(), 3u) << "revoked accesses are not listed";
  EXPECT_EQ(text(QStringLiteral("share-state-s-declined")), QStringLiteral("Rechazado"));
  EXPECT_EQ(text(QStringLiteral("share-state-s-editor")), QStringLiteral("Pendiente de aceptación"));
  EXPECT_EQ(text(QStringLiteral("share-state-s-viewer")), QStringLiteral("Activo"));

  // Edit-own on a viewer sends the role "editor" with the flag.
  click(QStringLiteral("share-edit-own-s-viewer"));
  ASSERT_TRUE(waitUntil([&] { return !bodiesOf("PUT", QStringLiteral("/api/shares/s-viewer")).empty(); }));
  Json body = bodiesOf("PUT", QStringLiteral("/api/shares/s-viewer")).back();
  EXPECT_EQ(body["role"], "editor");
  EXPECT_EQ(body["editOwnTasksOnly"], true);
  ASSERT_TRUE(waitUntil([&] {
    layOut();
    auto* select = live<DvSelect>(QStringLiteral("share-role-s-editor"));
    return select && select->takesChoices();
  }));

  // "Ver" in a group row sends editOwnTasksOnly false with the role.
  choose(QStringLiteral("share-role-s-editor"), QStringLiteral("viewer"));
  ASSERT_TRUE(waitUntil([&] { return !bodiesOf("PUT", QStringLiteral("/api/shares/s-editor")).empty(); }));
  body = bodiesOf("PUT", QStringLiteral("/api/shares/s-editor")).back();
  EXPECT_EQ(body["role"], "viewer");
  EXPECT_EQ(body["editOwnTasksOnly"], false);
}

TEST_F(ShareDialogTest, ADocumentRowSendsTheRoleAlone) {
  seedShare("s-doc", "vera@example.com", "active", "viewer", "document", QStringLiteral("doc-1"));
  reloadShares();
  openDocument(QStringLiteral("Acta"));
  choose(QStringLiteral("share-role-s-doc"), QStringLiteral("editor"));
  ASSERT_TRUE(waitUntil([&] { return !bodiesOf("PUT", QStringLiteral("/api/shares/s-doc")).empty(); }));
  const Json body = bodiesOf("PUT", QStringLiteral("/api/shares/s-doc")).back();
  EXPECT_EQ(body["role"], "editor");
  EXPECT_FALSE(body.contains("editOwnTasksOnly"));
  EXPECT_FALSE(body.contains("viewOwnTasksOnly"));
}

TEST_F(ShareDialogTest, AnInviteToAnActiveCollaboratorSaysThePermissionsWereUpdated) {
  seedShare("s-active", "vera@example.com", "active", "viewer");
  reloadShares();
  openGroup();
  typeEmail(QStringLiteral("Vera@Example.com"));
  click(QStringLiteral("share-submit"));
  ASSERT_TRUE(waitUntil([&] { return shownKey(QStringLiteral("share-notice")); }));
  EXPECT_EQ(text(QStringLiteral("share-notice")), QStringLiteral("Permisos del colaborador actualizados."));
}

TEST_F(ShareDialogTest, ARefusedInviteShowsTheControllersText) {
  Fault refused;
  refused.answer = HttpAnswer::error(403, QStringLiteral("Sin permiso."));
  server.fail("POST", QStringLiteral("/api/shares"), refused);
  openGroup();
  typeEmail(QStringLiteral("beto@example.com"));
  click(QStringLiteral("share-submit"));
  ASSERT_TRUE(waitUntil([&] { return shownKey(QStringLiteral("share-error")); }));
  EXPECT_FALSE(text(QStringLiteral("share-error")).isEmpty());
  EXPECT_EQ(need<ContactAutocompleteField>(QStringLiteral("share-email"))->query(), QStringLiteral("beto@example.com"))
      << "the address stays for another try";
}

TEST_F(ShareDialogTest, ASecondRevokeWhileTheFirstRunsSendsNothingAndShowsNoError) {
  seedShare("s-viewer", "vera@example.com", "active", "viewer");
  reloadShares();
  Fault held;
  held.holdAnswer = true;
  server.fail("DELETE", QStringLiteral("/api/shares/s-viewer"), held);
  openGroup();
  click(QStringLiteral("share-revoke-s-viewer"));
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo("DELETE", QStringLiteral("/api/shares/s-viewer")).size() == 1; }));
  click(QStringLiteral("share-revoke-s-viewer"));
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] {
    layOut();
    return !shownKey(QStringLiteral("share-row-s-viewer"));
  }));
  EXPECT_EQ(server.requestsTo("DELETE", QStringLiteral("/api/shares/s-viewer")).size(), 1);
  EXPECT_FALSE(shownKey(QStringLiteral("share-error")));
}

TEST_F(ShareDialogTest, TheInviteRowStandsSideBySideFrom420) {
  GroupShareDialog dialog(*controller, QStringLiteral("group"), groupId(0), QStringLiteral("Proyecto 1"));
  dialog.show();
  for (const auto& [width, side] : {std::pair{420, true}, std::pair{419, false}}) {
    SCOPED_TRACE(width);
    dialog.resize(width, 800);
    layOut();
    auto* field = dialog.findChild<ContactAutocompleteField*>(QStringLiteral("share-email"));
    auto* role = dialog.findChild<DvSelect*>(QStringLiteral("share-role"));
    EXPECT_EQ(role->geometry().left() > field->geometry().left(), side);
    EXPECT_EQ(role->geometry().top() >= field->geometry().bottom(), !side);
  }
}

}  // namespace
}  // namespace dravel::test
