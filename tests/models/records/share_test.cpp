#include "app/models/records/share.h"

#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json shareRow(const char* extra = "") {
  std::string text = R"({"id":"sh1","ownerId":"u1","resourceType":"task","resourceId":"t1")";
  if (*extra != '\0') text += std::string(",") + extra;
  return Json::parse(text + "}");
}

TEST(ShareOwner, TryParseNeedsAnObjectWithAStringId) {
  for (const char* value : {R"(null)", R"("u1")", R"([])", R"({})", R"({"id":1,"name":"Ana"})",
                            R"({"id":null})", R"({"name":"Ana"})"}) {
    EXPECT_FALSE(ShareOwner::tryParse(Json::parse(value)).has_value()) << value;
  }
  const auto owner = ShareOwner::tryParse(Json::parse(R"({"id":"u1","name":"Ana","email":null,"extra":5})"));
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(*owner, (ShareOwner{"u1", "Ana", std::nullopt, std::nullopt}));
}

TEST(ShareOwner, WrongTypedFieldOfAnOwnerFails) {
  for (const char* value :
       {R"({"id":"u1","name":2})", R"({"id":"u1","email":true})", R"({"id":"u1","avatar":{}})"}) {
    EXPECT_THROW((void)ShareOwner::tryParse(Json::parse(value)), FormatError) << value;
  }
}

TEST(ShareOwner, WritesEveryKeyWithNullsForMissingValues) {
  EXPECT_EQ(json::compact(ShareOwner{"u1", std::nullopt, "a@b.co", std::nullopt}.toJson()),
            R"({"id":"u1","name":null,"email":"a@b.co","avatar":null})");
  EXPECT_EQ(json::compact(ShareOwner{"u1", "Ana", "a@b.co", "https://x/a.png"}.toJson()),
            R"({"id":"u1","name":"Ana","email":"a@b.co","avatar":"https://x/a.png"})");
}

TEST(ShareInvitation, DefaultsAndMinimalJson) {
  const ShareInvitation share = ShareInvitation::fromJson(shareRow());
  EXPECT_EQ(share.granteeEmail, "");
  EXPECT_EQ(share.status, "pending");
  EXPECT_EQ(share.role, "viewer");
  EXPECT_TRUE(share.isPending());
  EXPECT_FALSE(share.owner.has_value());
  EXPECT_FALSE(share.createTasks.has_value());
  EXPECT_FALSE(share.sprintScopeMode.has_value());
  EXPECT_TRUE(share.sprintIds.isEmpty());
  EXPECT_EQ(json::compact(share.toJson()),
            R"({"id":"sh1","ownerId":"u1","granteeEmail":"","granteeUserId":null,"resourceType":"task",)"
            R"("resourceId":"t1","resourceTitle":null,"status":"pending","role":"viewer","updatedAt":null,)"
            R"("owner":null,"viewOwnTasksOnly":false,"editOwnTasksOnly":false})");
}

TEST(ShareInvitation, FullRowRoundTripsInKeyOrder) {
  const char* text =
      R"({"id":"sh1","ownerId":"u1","granteeEmail":"b@c.de","granteeUserId":"u2","resourceType":"group",)"
      R"("resourceId":"g1","resourceTitle":"Lanzamiento","status":"active","role":"editor",)"
      R"("updatedAt":"2024-05-01T00:00:00.000Z","owner":{"id":"u1","name":"Ana","email":"a@b.co","avatar":null},)"
      R"("viewOwnTasksOnly":true,"editOwnTasksOnly":true,"createTasks":false,)"
      R"("sprintScope":{"mode":"selected","sprintIds":["s1","s2"]}})";
  const ShareInvitation share = ShareInvitation::fromJson(Json::parse(text));
  EXPECT_FALSE(share.isPending());
  EXPECT_EQ(share.createTasks, false);
  EXPECT_EQ(json::compact(share.toJson()), text);
}

TEST(ShareInvitation, PendingIsExactlyTheLowerCaseWord) {
  for (const char* status : {"PENDING", "Pending", "active", ""}) {
    Json row = shareRow();
    row["status"] = status;
    EXPECT_FALSE(ShareInvitation::fromJson(row).isPending()) << status;
  }
}

TEST(ShareInvitation, LenientFieldsNeverFail) {
  struct Case {
    const char* extra;
    std::optional<bool> createTasks;
    std::optional<QString> mode;
    QStringList sprintIds;
    bool viewOwn;
    bool hasOwner;
  };
  const Case cases[] = {
      {R"("createTasks":"true")", std::nullopt, std::nullopt, {}, false, false},
      {R"("createTasks":1,"viewOwnTasksOnly":"true")", std::nullopt, std::nullopt, {}, false, false},
      {R"("createTasks":true,"viewOwnTasksOnly":true)", true, std::nullopt, {}, true, false},
      {R"("sprintScope":{"mode":"none","sprintIds":["s1",2]})",
       std::nullopt,
       std::nullopt,
       {"s1"},
       false,
       false},
      {R"("sprintScope":{"mode":"all"})", std::nullopt, "all", {}, false, false},
      {R"("sprintScope":{"mode":"Selected","sprintIds":"s1"})", std::nullopt, std::nullopt, {}, false, false},
      {R"("sprintScope":"selected")", std::nullopt, std::nullopt, {}, false, false},
      {R"("sprintScope":{"mode":"selected","sprintIds":["b","a","b"]})",
       std::nullopt,
       "selected",
       {"b", "a", "b"},
       false,
       false},
      {R"("owner":{"name":"Ana"})", std::nullopt, std::nullopt, {}, false, false},
      {R"("owner":"u1")", std::nullopt, std::nullopt, {}, false, false},
      {R"("owner":{"id":"u1"})", std::nullopt, std::nullopt, {}, false, true},
  };
  for (const auto& c : cases) {
    const ShareInvitation share = ShareInvitation::fromJson(shareRow(c.extra));
    EXPECT_EQ(share.createTasks, c.createTasks) << c.extra;
    EXPECT_EQ(share.sprintScopeMode, c.mode) << c.extra;
    EXPECT_EQ(share.sprintIds, c.sprintIds) << c.extra;
    EXPECT_EQ(share.viewOwnTasksOnly, c.viewOwn) << c.extra;
    EXPECT_EQ(share.owner.has_value(), c.hasOwner) << c.extra;
  }
}

TEST(ShareInvitation, ConditionalKeysFollowTheirValues) {
  const std::string always =
      R"({"id":"sh1","ownerId":"u1","granteeEmail":"","granteeUserId":null,"resourceType":"task",)"
      R"("resourceId":"t1","resourceTitle":null,"status":"pending","role":"viewer","updatedAt":null,)"
      R"("owner":null,"viewOwnTasksOnly":false,"editOwnTasksOnly":false)";
  struct Case {
    const char* extra;
    const char* tail;
  };
  const Case cases[] = {
      {R"("createTasks":"true","sprintScope":{"mode":"none","sprintIds":["s1"]})", "}"},
      {R"("createTasks":true,"sprintScope":{"sprintIds":[1,"s1"],"mode":"all"})",
       R"(,"createTasks":true,"sprintScope":{"mode":"all","sprintIds":["s1"]}})"},
      {R"("sprintScope":{"mode":"selected"})", R"(,"sprintScope":{"mode":"selected","sprintIds":[]}})"},
      {R"("createTasks":false)", R"(,"createTasks":false})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::compact(ShareInvitation::fromJson(shareRow(c.extra)).toJson()), always + c.tail)
        << c.extra;
  }
}

TEST(ShareInvitation, MalformedRowsFail) {
  const char* rows[] = {
      R"({"ownerId":"u1","resourceType":"task","resourceId":"t1"})",
      R"({"id":"sh1","resourceType":"task","resourceId":"t1"})",
      R"({"id":"sh1","ownerId":"u1","resourceId":"t1"})",
      R"({"id":"sh1","ownerId":"u1","resourceType":"task"})",
      R"({"id":"sh1","ownerId":"u1","resourceType":"task","resourceId":7})",
  };
  for (const char* row : rows)
    EXPECT_THROW((void)ShareInvitation::fromJson(Json::parse(row)), FormatError) << row;
  for (const char* extra : {R"("granteeEmail":1)", R"("status":true)", R"("role":[])", R"("granteeUserId":2)",
                            R"("resourceTitle":{})", R"("updatedAt":3)", R"("owner":{"id":"u1","name":4})"}) {
    EXPECT_THROW((void)ShareInvitation::fromJson(shareRow(extra)), FormatError) << extra;
  }
}

TEST(ContactSuggestion, TrimsNameAndEmailButNotIdOrAvatar) {
  const ContactSuggestion s = ContactSuggestion::fromJson(Json::parse(
      R"({"id":"  c1 ","name":"  Ana López ","email":"  ana@example.com\t","avatarUrl":" a.png"})"));
  EXPECT_EQ(s.id, "  c1 ");
  EXPECT_EQ(s.name, "Ana López");
  EXPECT_EQ(s.email, "ana@example.com");
  EXPECT_EQ(s.avatarUrl, " a.png");
  EXPECT_EQ(s.toString(), "ContactSuggestion(ana@example.com)");
  EXPECT_EQ(json::compact(s.toJson()),
            R"({"id":"  c1 ","name":"Ana López","email":"ana@example.com","avatarUrl":" a.png"})");
}

TEST(ContactSuggestion, BlankOrNonStringIdAndAvatarGiveNoValue) {
  const ContactSuggestion s =
      ContactSuggestion::fromJson(Json::parse(R"({"id":"   ","name":null,"email":"a@b.co","avatarUrl":5})"));
  EXPECT_FALSE(s.id.has_value());
  EXPECT_FALSE(s.avatarUrl.has_value());
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(json::compact(s.toJson()), R"({"id":null,"name":"","email":"a@b.co","avatarUrl":null})");
}

TEST(ContactSuggestion, MissingOrBlankEmailFailsWithItsMessage) {
  for (const char* row : {R"({"name":"Ana"})", R"({"email":"   "})", R"({"email":null})", R"({"email":7})",
                          R"({"email":""})"}) {
    try {
      (void)ContactSuggestion::fromJson(Json::parse(row));
      ADD_FAILURE() << row;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), "Contacto sin correo") << row;
    }
  }
  EXPECT_THROW((void)ContactSuggestion::fromJson(Json::parse(R"({"name":3,"email":"a@b.co"})")), FormatError);
}

TEST(ContactSuggestion, ListSkipsBadRowsAndNonObjects) {
  const auto list = ContactSuggestion::listFromJson(Json::parse(
      R"([{"email":"ok@b.co"},{"name":"Sin correo"},3,{"name":5,"email":"x@b.co"},null,{"email":" z@b.co "}])"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].email, "ok@b.co");
  EXPECT_EQ(list[1].email, "z@b.co");
  EXPECT_TRUE(ContactSuggestion::listFromJson(Json::parse(R"({"email":"a@b.co"})")).empty());
  EXPECT_TRUE(ContactSuggestion::listFromJson(Json(nullptr)).empty());
}

TEST(ContactSuggestion, EqualityAndHashCoverAllFourFields) {
  const ContactSuggestion a{"c1", "Ana", "a@b.co", std::nullopt};
  EXPECT_EQ(a, (ContactSuggestion{"c1", "Ana", "a@b.co", std::nullopt}));
  EXPECT_EQ(qHash(a), qHash(ContactSuggestion{"c1", "Ana", "a@b.co", std::nullopt}));
  EXPECT_NE(a, (ContactSuggestion{std::nullopt, "Ana", "a@b.co", std::nullopt}));
  EXPECT_NE(a, (ContactSuggestion{"c1", "Ana", "a@b.co", ""}));
  EXPECT_NE(a, (ContactSuggestion{"c1", "Eva", "a@b.co", std::nullopt}));
  EXPECT_NE(a, (ContactSuggestion{"c1", "Ana", "e@b.co", std::nullopt}));
  QSet<ContactSuggestion> set{a, a, ContactSuggestion{"c2", "Ana", "a@b.co", std::nullopt}};
  EXPECT_EQ(set.size(), 2);
  std::unordered_set<ContactSuggestion> stdSet{a, a};
  EXPECT_EQ(stdSet.size(), 1u);
}

TEST(ContactSuggestion, Initials) {
  struct Case {
    const char* name;
    const char* email;
    const char* initials;
  };
  const Case cases[] = {
      {"ana maría lópez", "x@b.co", "AM"},
      {"", "juan.perez@b.co", "JP"},
      {"", "maria_del-mar@b.co", "MD"},
      {"", "sinarroba", "S"},
      {"", "@b.co", "?"},
      {"._-", "x@b.co", "?"},
      {"Ana", "x@b.co", "A"},
      {"  ..eva   -  ruiz ", "x@b.co", "ER"},
      {"élan vital", "x@b.co", "ÉV"},
  };
  for (const auto& c : cases) {
    const ContactSuggestion s{std::nullopt, QString::fromUtf8(c.name), QString::fromUtf8(c.email),
                              std::nullopt};
    EXPECT_EQ(s.initials(), QString::fromUtf8(c.initials)) << c.name << " " << c.email;
  }
}

TEST(ContactSuggestion, ValidEmail) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"ana@example.com", true},
      {"  ana@example.com \n", true},
      {"ana@mail.example.co.uk", true},
      {"ana maria@example.com", false},
      {"ana@exam ple.com", false},
      {"ana@example", false},
      {"ana@example.c", false},
      {"ana@b@example.com", false},
      {"@example.com", false},
      {"ana@.com", false},
      {"ana@example.com.", false},
      {"ana@example.COM", true},
      {"ana\u00a0x@example.com", false},
      {"ana@example.c\u2003m", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidContactEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

}  // namespace
}  // namespace dravel
