#include "app/data/store/encrypted_workspace_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "app/data/aes_gcm.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/platform/memory_secret_store.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/data/store/store_test_content.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kOrigin = QStringLiteral("https://api.example.com");

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The scope digest computed here on its own, from the origin text as the
// store must form it.
// A record file sealing `plaintext` as it stands, as the store writes one.
QByteArray sealText(const std::string& plaintext, const QByteArray& key, const QString& aad) {
  const auto sealed = aes_gcm::encrypt(key, QByteArray::fromStdString(plaintext), aad.toUtf8());
  Json file = Json::object();
  file["version"] = 1;
  file["nonce"] = sealed.nonce.toBase64().toStdString();
  file["mac"] = sealed.tag.toBase64().toStdString();
  file["ciphertext"] = sealed.ciphertext.toBase64().toStdString();
  return QByteArray::fromStdString(file.dump());
}

QString digestOf(const QString& originText, const QString& userId) {
  return QString::fromLatin1(
      QCryptographicHash::hash((originText + QChar(u'\0') + userId).toUtf8(), QCryptographicHash::Sha256)
          .toHex());
}

Json sampleMap() {
  return Json::parse(
      R"({"ops":[{"id":"a1","delta":7,"ratio":7.0,"note":"ñandú · \u00e9"}],"empty":{},"none":null})");
}

// A store in a fresh folder on the real secure store. Every scope a test
// makes has its own user id, so parallel test processes never share keys;
// TearDown purges them so the keyring keeps no entries of the tests.
class EncryptedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_temp.isValid()); }
  void TearDown() override {
    for (const auto& scope : _scopes) {
      try {
        test::await(store.purge(scope));
      } catch (...) {
      }
    }
  }

  WorkspaceScope newScope(const QString& origin = kOrigin) {
    return remember(
        WorkspaceScope{QUrl(origin), QStringLiteral("user-") + QUuid::createUuid().toString(QUuid::Id128)});
  }
  WorkspaceScope remember(WorkspaceScope scope) {
    _scopes.push_back(scope);
    return scope;
  }
  QString digest(const WorkspaceScope& scope, const QString& originText = kOrigin) const {
    return digestOf(originText, scope.userId);
  }
  QString fileOf(const WorkspaceScope& scope, const QString& record) const {
    return QDir(folder).filePath(digest(scope) + QLatin1Char('-') + record + QStringLiteral(".json"));
  }
  QString keyEntry(const WorkspaceScope& scope) const {
    return QStringLiteral("dravel-workspace-") + digest(scope);
  }
  std::optional<QString> storedKey(const WorkspaceScope& scope) {
    return test::await(secrets->read(keyEntry(scope)));
  }
  QStringList filesInFolder() const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  QStringList tempFiles() const {
    return filesInFolder().filter(QRegularExpression(QStringLiteral("\\.tmp$")));
  }

  QTemporaryDir _temp;
  const QString folder = _temp.filePath(QStringLiteral("nested/dravel"));
  std::shared_ptr<SecureSecretStore> secrets = std::make_shared<PlatformSecureSecretStore>();
  EncryptedWorkspaceStore store{folder, secrets};

 private:
  std::vector<WorkspaceScope> _scopes;
};

template <typename Error>
QString messageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Error& error) {
    return error.message();
  }
  return QStringLiteral("<no error>");
}

TEST_F(EncryptedStoreTest, RoundTripsRecordsInTheDocumentedFileFormat) {
  const auto scope = newScope();
  EXPECT_EQ(test::await(store.read(scope, QStringLiteral("journal"))), std::nullopt);
  EXPECT_EQ(storedKey(scope), std::nullopt) << "a read creates no key";
  EXPECT_FALSE(QFileInfo::exists(folder)) << "a read creates no folder";

  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), test::generatedSnapshot(1, 50)));
  EXPECT_EQ(test::await(store.read(scope, QStringLiteral("journal")))->dump(), sampleMap().dump());
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("snapshot"))), test::generatedSnapshot(1, 50));
  EXPECT_EQ(filesInFolder(),
            QStringList({digest(scope) + "-journal.json", digest(scope) + "-snapshot.json"}));

  // The key: 44 base64 characters of 32 bytes, made once and reused.
  const auto key = storedKey(scope);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 44);
  const QByteArray keyBytes = QByteArray::fromBase64(key->toLatin1());
  EXPECT_EQ(keyBytes.size(), 32);

  // The file: version, nonce, mac, ciphertext in this order; the content is
  // the compact JSON text, bound to "<digest>:<record>".
  const QByteArray first = readBytes(fileOf(scope, QStringLiteral("journal")));
  const Json file = Json::parse(first.toStdString());
  std::vector<std::string> keys;
  for (const auto& [name, value] : file.items()) keys.push_back(name);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "nonce", "mac", "ciphertext"}));
  EXPECT_EQ(file["version"].dump(), "1");
  const auto b64 = [&](const char* k) { return QByteArray::fromBase64(QByteArray::fromStdString(file[k])); };
  EXPECT_EQ(QByteArray::fromStdString(file["nonce"]), b64("nonce").toBase64());
  EXPECT_EQ(b64("nonce").size(), 12);
  EXPECT_EQ(b64("mac").size(), 16);
  const QByteArray plain = aes_gcm::decrypt(keyBytes, b64("nonce"), b64("ciphertext"), b64("mac"),
                                            (digest(scope) + QStringLiteral(":journal")).toUtf8());
  EXPECT_EQ(plain.toStdString(), sampleMap().dump());

  // Overwriting reuses the key and seals under a fresh nonce.
  auto changed = sampleMap();
  changed["ops"].push_back(Json::object({{"id", "a2"}}));
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), changed));
  EXPECT_EQ(storedKey(scope), key);
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), changed);
  const Json second = Json::parse(readBytes(fileOf(scope, QStringLiteral("journal"))).toStdString());
  EXPECT_NE(second["nonce"], file["nonce"]);
  EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(EncryptedStoreTest, ARecordGivenAsTextIsSealedAsItIs) {
  const auto scope = newScope();
  const std::string text = sampleMap().dump();
  test::await(store.writeAtomicText(scope, QStringLiteral("journal"), text));
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), sampleMap());

  const auto key = storedKey(scope);
  ASSERT_TRUE(key);
  const Json file = Json::parse(readBytes(fileOf(scope, QStringLiteral("journal"))).toStdString());
  const auto b64 = [&](const char* k) { return QByteArray::fromBase64(QByteArray::fromStdString(file[k])); };
  EXPECT_EQ(aes_gcm::decrypt(QByteArray::fromBase64(key->toLatin1()), b64("nonce"), b64("ciphertext"),
                             b64("mac"), (digest(scope) + QStringLiteral(":journal")).toUtf8())
                .toStdString(),
            text);
  EXPECT_TRUE(tempFiles().isEmpty());
  EXPECT_EQ(messageOf<StoreArgumentError>(
                [&] { test::await(store.writeAtomicText(scope, QStringLiteral("Journal"), text)); }),
            kInvalidStoreScopeMessage);
}

TEST_F(EncryptedStoreTest, DigestUsesTheOriginWithoutPathOrDefaultPort) {
  struct Case {
    const char* origin;
    const char* originText;
  };
  const Case cases[] = {
      {"https://api.example.com", "https://api.example.com"},
      {"https://API.Example.com:443/api/v1/", "https://api.example.com"},
      {"https://api.example.com:8443", "https://api.example.com:8443"},
      {"http://127.0.0.1:80", "http://127.0.0.1"},
      {"http://127.0.0.1:5173/x?y=1", "http://127.0.0.1:5173"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    const auto scope = newScope(QString::fromLatin1(c.origin));
    test::await(store.writeAtomic(scope, QStringLiteral("preferences"), sampleMap()));
    const QString d = digest(scope, QString::fromLatin1(c.originText));
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(d + "-preferences.json")).isFile())
        << filesInFolder().join(' ').toStdString();
    EXPECT_TRUE(test::await(secrets->read(QStringLiteral("dravel-workspace-") + d)));
    EXPECT_FALSE(filesInFolder().join(' ').contains(scope.userId)) << "the plain user id names no file";
  }
}

TEST_F(EncryptedStoreTest, SameUserOnTwoOriginsHasTwoScopes) {
  const auto a = newScope(QStringLiteral("https://one.example.com"));
  const auto b = remember(WorkspaceScope{QUrl(QStringLiteral("https://two.example.com")), a.userId});
  test::await(store.writeAtomic(a, QStringLiteral("journal"), Json::object({{"who", "a"}})));
  test::await(store.writeAtomic(b, QStringLiteral("journal"), Json::object({{"who", "b"}})));
  EXPECT_EQ(filesInFolder().size(), 2);
  EXPECT_NE(digest(a, "https://one.example.com"), digest(b, "https://two.example.com"));
  EXPECT_NE(test::await(secrets->read("dravel-workspace-" + digest(a, "https://one.example.com"))),
            test::await(secrets->read("dravel-workspace-" + digest(b, "https://two.example.com"))));
  EXPECT_EQ((*test::await(store.read(a, QStringLiteral("journal"))))["who"], "a");
  EXPECT_EQ((*test::await(store.read(b, QStringLiteral("journal"))))["who"], "b");
}

TEST_F(EncryptedStoreTest, RecordNamesAndScopesAreValidatedBeforeAnythingIsTouched) {
  const auto scope = newScope();
  const QString refused[] = {"Snapshot", "1abc", "a b",       QString(33, QLatin1Char('a')),
                             "",         "-a",   "_a",        "a.b",
                             "ñ",        "a/b",  "snapshot\n"};
  for (const auto& name : refused) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(
        messageOf<StoreArgumentError>([&] { test::await(store.writeAtomic(scope, name, sampleMap())); }),
        kInvalidStoreScopeMessage);
    EXPECT_EQ(messageOf<StoreArgumentError>([&] { test::await(store.read(scope, name)); }),
              kInvalidStoreScopeMessage);
  }
  const WorkspaceScope badScopes[] = {
      {QUrl(kOrigin), QString()},
      {QUrl(QStringLiteral("file:///home/user")), QStringLiteral("u")},
      {QUrl(), QStringLiteral("u")},
      {QUrl(QStringLiteral("api.example.com")), QStringLiteral("u")},
  };
  for (const auto& bad : badScopes) {
    SCOPED_TRACE(bad.origin.toString().toStdString());
    EXPECT_EQ(messageOf<StoreArgumentError>(
                  [&] { test::await(store.writeAtomic(bad, QStringLiteral("journal"), sampleMap())); }),
              kInvalidStoreScopeMessage);
    EXPECT_EQ(messageOf<StoreArgumentError>([&] { test::await(store.read(bad, QStringLiteral("journal"))); }),
              kInvalidStoreScopeMessage);
    EXPECT_EQ(messageOf<StoreArgumentError>([&] { test::await(store.purge(bad)); }),
              kInvalidStoreScopeMessage);
  }
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_EQ(storedKey(scope), std::nullopt);

  for (const QString& name :
       {QStringLiteral("a"), QString(32, QLatin1Char('z')), QStringLiteral("group-doc-tags"),
        QStringLiteral("shared-timer-local"), QStringLiteral("a_1-b")}) {
    SCOPED_TRACE(name.toStdString());
    test::await(store.writeAtomic(scope, name, sampleMap()));
    EXPECT_EQ(*test::await(store.read(scope, name)), sampleMap());
  }
}

TEST_F(EncryptedStoreTest, ChangedBytesFailAuthenticationAndLeaveTheFileAsItWas) {
  const auto scope = newScope();
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  const QString path = fileOf(scope, QStringLiteral("journal"));
  const QByteArray original = readBytes(path);
  for (const char* field : {"ciphertext", "mac", "nonce"}) {
    for (const int at : {0, 5}) {
      SCOPED_TRACE(std::string(field) + " byte " + std::to_string(at));
      Json file = Json::parse(original.toStdString());
      QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(file[field]));
      bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
      file[field] = bytes.toBase64().toStdString();
      const QByteArray tampered = QByteArray::fromStdString(file.dump());
      writeBytes(path, tampered);
      EXPECT_THROW(test::await(store.read(scope, QStringLiteral("journal"))), aes_gcm::AuthenticationError);
      EXPECT_EQ(readBytes(path), tampered) << "a failed read changes nothing";
    }
  }
  writeBytes(path, original);
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), sampleMap());
}

TEST_F(EncryptedStoreTest, AFileMovedToAnotherRecordOrScopeDoesNotDecrypt) {
  const auto scope = newScope();
  const auto other = remember(WorkspaceScope{QUrl(kOrigin), scope.userId + QStringLiteral("-other")});
  test::await(store.writeAtomic(scope, QStringLiteral("preferences"), Json::object({{"zoom", 1.25}})));
  test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), test::generatedSnapshot(1, 3)));
  test::await(store.writeAtomic(other, QStringLiteral("preferences"), Json::object({{"zoom", 2}})));

  ASSERT_TRUE(QFile::remove(fileOf(scope, QStringLiteral("snapshot"))));
  ASSERT_TRUE(
      QFile::copy(fileOf(scope, QStringLiteral("preferences")), fileOf(scope, QStringLiteral("snapshot"))));
  EXPECT_THROW(test::await(store.read(scope, QStringLiteral("snapshot"))), aes_gcm::AuthenticationError);

  ASSERT_TRUE(QFile::remove(fileOf(other, QStringLiteral("preferences"))));
  ASSERT_TRUE(QFile::copy(fileOf(scope, QStringLiteral("preferences")),
                          fileOf(other, QStringLiteral("preferences"))));
  EXPECT_THROW(test::await(store.read(other, QStringLiteral("preferences"))), aes_gcm::AuthenticationError);
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("preferences"))), Json::object({{"zoom", 1.25}}));
}

// The store reads its own layout without a JSON parser; any other layout of
// the same fields (another key order, spaces, escaped slashes) is JSON all
// the same and opens alike.
TEST_F(EncryptedStoreTest, ARecordFileInAnyJsonLayoutOpens) {
  const auto scope = newScope();
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  const QString path = fileOf(scope, QStringLiteral("journal"));
  const Json file = Json::parse(readBytes(path).toStdString());
  const auto field = [&](const char* key) { return QString::fromStdString(file[key].get<std::string>()); };
  const QString escaped = field("ciphertext").replace(QLatin1Char('/'), QStringLiteral("\\/"));
  const QByteArray relaid =
      QStringLiteral("{ \"ciphertext\" : \"%1\",\n \"mac\":\"%2\", \"nonce\":\"%3\", \"version\": 1 }\n")
          .arg(escaped, field("mac"), field("nonce"))
          .toUtf8();
  writeBytes(path, relaid);
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), sampleMap());
}

// Ciphertexts of every length modulo three: base64 ends with two, one or
// no padding characters.
TEST_F(EncryptedStoreTest, RecordsOfEveryLengthReadBack) {
  const auto scope = newScope();
  for (const char* text : {R"({"a":1})", R"({"ab":1})", R"({"abc":1})", R"({})"}) {
    const Json map = Json::parse(text);
    test::await(store.writeAtomic(scope, QStringLiteral("preferences"), map));
    EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("preferences"))), map) << text;
  }
}

// The file is sized up front and the ciphertext's base64 written in pieces as
// it comes out of the cipher: around the pieces' edges and for every length
// modulo three it must be exactly the layout written with Qt's encoder.
TEST(RecordSealing, TheFileIsTheCanonicalLayoutForEveryLength) {
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  const QString aad = QStringLiteral("digest:journal");
  constexpr std::size_t kPiece = 48 * 1024;
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, kPiece - 1,
                                   kPiece, kPiece + 1, kPiece + 2, 3 * kPiece + 5}) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    const QByteArray file = sealRecordText(text, key, aad);
    const Json parsed = Json::parse(file.toStdString());
    const auto field = [&](const char* name) {
      return QByteArray::fromBase64(QByteArray::fromStdString(parsed[name].get<std::string>()));
    };
    const QByteArray expected = "{\"version\":1,\"nonce\":\"" + field("nonce").toBase64() + "\",\"mac\":\"" +
                                field("mac").toBase64() + "\",\"ciphertext\":\"" +
                                field("ciphertext").toBase64() + "\"}";
    EXPECT_EQ(file, expected) << length;
    EXPECT_EQ(aes_gcm::decrypt(key, field("nonce"), field("ciphertext"), field("mac"), aad.toUtf8()).toStdString(),
              text)
        << length;
  }
}

// Pieces of any size, smaller or larger than the text, come out in order and
// make up the ciphertext its nonce and tag decrypt.
TEST(RecordSealing, EncryptingInPiecesHandsOverTheWholeCiphertext) {
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  const QByteArray plain = aes_gcm::randomBytes(1000);
  for (const qsizetype piece : {qsizetype{1}, qsizetype{7}, qsizetype{999}, qsizetype{1000}, qsizetype{4096}}) {
    QByteArray ciphertext;
    qsizetype largest = 0;
    const auto sealed = aes_gcm::encryptInPieces(key, plain, "aad", piece, [&](const char* bytes, qsizetype size) {
      ciphertext.append(bytes, size);
      largest = std::max(largest, size);
    });
    EXPECT_LE(largest, piece);
    EXPECT_EQ(aes_gcm::decrypt(key, sealed.nonce, ciphertext, sealed.tag, "aad"), plain) << piece;
  }
  EXPECT_THROW((void)aes_gcm::encryptInPieces(key, plain, "aad", 0, [](const char*, qsizetype) {}),
               std::invalid_argument);
}

TEST_F(EncryptedStoreTest, MalformedRecordFilesFailWithTheirOwnErrors) {
  const auto scope = newScope();
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  const QString path = fileOf(scope, QStringLiteral("journal"));
  const Json good = Json::parse(readBytes(path).toStdString());
  const auto with = [&](const char* key, Json value) {
    Json file = good;
    file[key] = std::move(value);
    return QByteArray::fromStdString(file.dump());
  };
  Json withoutVersion = good;
  withoutVersion.erase("version");

  for (const QByteArray& text : {with("version", 2), with("version", "1"), with("version", nullptr),
                                 QByteArray::fromStdString(withoutVersion.dump())}) {
    SCOPED_TRACE(text.left(40).toStdString());
    writeBytes(path, text);
    EXPECT_EQ(messageOf<StoreFormatError>([&] { test::await(store.read(scope, QStringLiteral("journal"))); }),
              kStoreVersionUnknownMessage);
  }
  for (const QByteArray& text :
       {QByteArray("not json"), QByteArray("[1]"), QByteArray(""), with("nonce", 12), with("mac", nullptr),
        with("ciphertext", "***"), QByteArray::fromStdString(test::deeplyNestedJson())}) {
    SCOPED_TRACE(text.left(40).toStdString());
    writeBytes(path, text);
    EXPECT_THROW(test::await(store.read(scope, QStringLiteral("journal"))), FormatError);
  }

  // Sealed correctly under the scope's key, but the content is no object.
  const QByteArray key = QByteArray::fromBase64(storedKey(scope)->toLatin1());
  writeBytes(path, sealSnapshot(Json::array({1, 2}), key, digest(scope) + QStringLiteral(":journal")));
  EXPECT_THROW(test::await(store.read(scope, QStringLiteral("journal"))), FormatError);
  // Sealed correctly, but nested too deep to handle safely.
  writeBytes(path, sealText(test::deeplyNestedJson(), key, digest(scope) + QStringLiteral(":journal")));
  EXPECT_THROW(test::await(store.read(scope, QStringLiteral("journal"))), FormatError);
  writeBytes(path, sealSnapshot(sampleMap(), key, digest(scope) + QStringLiteral(":journal")));
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), sampleMap());
}

// The record file of `plaintext` sealed as the store seals, for content the
// JSON writer would never produce.
QByteArray sealedText(const QByteArray& plaintext, const QByteArray& key, const QString& aad) {
  const auto sealed = aes_gcm::encrypt(key, plaintext, aad.toUtf8());
  return "{\"version\":1,\"nonce\":\"" + sealed.nonce.toBase64() + "\",\"mac\":\"" + sealed.tag.toBase64() +
         "\",\"ciphertext\":\"" + sealed.ciphertext.toBase64() + "\"}";
}

// What a read of the snapshot gave: the workspace as the codec writes it, or
// the error with its text.
std::string outcomeOf(const std::function<std::optional<Workspace>()>& read) {
  try {
    const auto workspace = read();
    return workspace ? json::compact(encodeWorkspace(*workspace)) : "none";
  } catch (const StoreError& e) {
    return "StoreError: " + e.message().toStdString();
  } catch (const FormatError& e) {
    return std::string("FormatError: ") + e.what();
  }
}

// The workspace read straight from the snapshot's text is the one decoded
// from the record's tree, for text only the library's parser reads too, and
// a snapshot that does not read fails with the same error and text.
TEST_F(EncryptedStoreTest, TheWorkspaceReadsAsTheDecodedSnapshot) {
  const auto scope = newScope();
  EXPECT_EQ(test::await(store.readWorkspace(scope)), std::nullopt);

  std::vector<TaskItem> tasks;
  for (int i = 0; i < 20; ++i) {
    tasks.push_back(TaskItem::fromJson(Json::parse(
        R"({"id":"t)" + std::to_string(i) +
        R"(","userId":"u","title":"Tarea \u00e9","timerElapsed":7.0,"tagIds":["a","b"],"subtasks":[{"id":"s","order":7}],)"
        R"("lifecycleCapabilities":{"canDelete":true,"n":-0.0}})")));
  }
  Workspace workspace = Workspace::fromTasks(tasks);
  workspace.settingsConfig = Json::parse(R"({"z":1,"a":[1.0,"x"]})");
  test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), encodeWorkspace(workspace)));
  EXPECT_EQ(test::await(store.readWorkspace(scope)), workspace);

  const std::string good = json::compact(encodeWorkspace(workspace));
  const std::string head = good.substr(0, good.size() - 1);
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  const QByteArray key = QByteArray::fromBase64(storedKey(scope)->toLatin1());
  const QString aad = digest(scope) + QStringLiteral(":snapshot");
  const std::vector<std::string> texts = {
      good,
      // Beyond 64 bits and after a byte order mark: only the library's parser reads them.
      head + R"(,"settingsConfig":{"big":18446744073709551616,"neg":-9223372036854775809}})",
      "\xEF\xBB\xBF" + good,
      // The root, the config and its lists: 256 levels in all.
      head + R"(,"settingsConfig":{"deep":)" + nested(254) + "}}",
      head + ",\"tagsError\":\"\xff\"}",
      "{",
      "[1]",
      head + R"(,"version":2})",
      head + R"(,"tasks":[{"id":7}]})",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    writeBytes(fileOf(scope, QStringLiteral("snapshot")),
               sealedText(QByteArray::fromStdString(text), key, aad));
    const std::string direct = outcomeOf([&] { return test::await(store.readWorkspace(scope)); });
    const std::string decoded = outcomeOf([&]() -> std::optional<Workspace> {
      return decodeWorkspace(*test::await(store.read(scope, QStringLiteral("snapshot"))));
    });
    EXPECT_EQ(direct, decoded);
  }

  // Base64 in another form than the store writes (no padding) still reads.
  writeBytes(fileOf(scope, QStringLiteral("snapshot")),
             sealedText(QByteArray::fromStdString(good), key, aad));
  QByteArray unpadded = readBytes(fileOf(scope, QStringLiteral("snapshot")));
  unpadded.replace("=", "");
  writeBytes(fileOf(scope, QStringLiteral("snapshot")), unpadded);
  EXPECT_EQ(test::await(store.readWorkspace(scope)), workspace);

  // Deeper than 256 levels is malformed, also where only the library's parser reads the text.
  for (const std::string& text :
       {head + R"(,"settingsConfig":{"deep":)" + nested(255) + "}}",
        head + R"(,"settingsConfig":{"big":18446744073709551616,"deep":)" + nested(300) + "}}"}) {
    writeBytes(fileOf(scope, QStringLiteral("snapshot")),
               sealedText(QByteArray::fromStdString(text), key, aad));
    const std::string direct = outcomeOf([&] { return test::await(store.readWorkspace(scope)); });
    EXPECT_THAT(direct, ::testing::StartsWith("FormatError: record content: "));
    EXPECT_THAT(direct, ::testing::HasSubstr("nesting too deep"));
    EXPECT_EQ(direct, outcomeOf([&]() -> std::optional<Workspace> {
                return decodeWorkspace(*test::await(store.read(scope, QStringLiteral("snapshot"))));
              }));
  }
}

// A large snapshot's base64 is decoded and its long lists read in parts on
// several threads: the workspace and every error are those of a read in
// order, wherever in the text the fault lies.
TEST_F(EncryptedStoreTest, ALargeSnapshotReadsInPartsAsInOrder) {
  const auto scope = newScope();
  constexpr int kTasks = 9000;
  std::vector<TaskItem> tasks;
  tasks.reserve(kTasks);
  const std::string title(180, 'x');
  for (int i = 0; i < kTasks; ++i) {
    tasks.push_back(TaskItem::fromJson(Json::parse(R"({"id":"t)" + std::to_string(i) +
                                                   R"(","userId":"u","title":")" + title + R"("})")));
  }
  const Workspace workspace = Workspace::fromTasks(tasks);
  test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), encodeWorkspace(workspace)));
  EXPECT_EQ(test::await(store.readWorkspace(scope)), workspace);

  const QByteArray key = QByteArray::fromBase64(storedKey(scope)->toLatin1());
  const QString aad = digest(scope) + QStringLiteral(":snapshot");
  const std::string good = json::compact(encodeWorkspace(workspace));
  // `text` with row `at` of the tasks replaced by `row`.
  const auto withRow = [](std::string text, int at, const std::string& row) {
    const std::size_t begin = text.find(R"({"id":"t)" + std::to_string(at) + R"(",)");
    // Up to the next row: a row holds objects of its own.
    return text.replace(begin, text.find(R"(},{"id":"t)", begin) + 1 - begin, row);
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> texts = {
      {"a bad row in the last part", withRow(good, 8900, R"({"id":7})")},
      {"two bad rows, the first counts",
       withRow(withRow(good, 8900, R"({"id":"t8900","subtasks":5})"), 10, R"({"id":7})")},
      {"a row that is not an object in a later part", withRow(good, 6000, "17")},
      {"a bad row after a row that is not an object", withRow(withRow(good, 8000, R"({"id":7})"), 5000, "17")},
  };
  for (const Case& c : texts) {
    SCOPED_TRACE(c.what);
    writeBytes(fileOf(scope, QStringLiteral("snapshot")),
               sealedText(QByteArray::fromStdString(c.text), key, aad));
    const std::string direct = outcomeOf([&] { return test::await(store.readWorkspace(scope)); });
    const std::string decoded = outcomeOf([&]() -> std::optional<Workspace> {
      return decodeWorkspace(*test::await(store.read(scope, QStringLiteral("snapshot"))));
    });
    EXPECT_THAT(direct, ::testing::StartsWith("FormatError"));
    EXPECT_EQ(direct, decoded);
  }

  // A character outside the alphabet early or late in the ciphertext's
  // base64, and a changed byte the tag catches, wherever they lie.
  writeBytes(fileOf(scope, QStringLiteral("snapshot")), sealedText(QByteArray::fromStdString(good), key, aad));
  const QByteArray sealed = readBytes(fileOf(scope, QStringLiteral("snapshot")));
  const qsizetype ciphertextAt = sealed.indexOf("\"ciphertext\":\"") + 14;
  ASSERT_GT(sealed.size() - ciphertextAt, 3 * 1024 * 1024) << "long enough to be decoded in parts";
  for (const double where : {0.01, 0.5, 0.99}) {
    SCOPED_TRACE(where);
    const qsizetype at = ciphertextAt + static_cast<qsizetype>(where * static_cast<double>(sealed.size() - ciphertextAt - 4));
    QByteArray outside = sealed;
    outside[at] = '*';
    writeBytes(fileOf(scope, QStringLiteral("snapshot")), outside);
    EXPECT_EQ(outcomeOf([&] { return test::await(store.readWorkspace(scope)); }),
              "FormatError: record file field ciphertext is not base64");
    QByteArray changed = sealed;
    changed[at] = sealed[at] == 'A' ? 'B' : 'A';
    writeBytes(fileOf(scope, QStringLiteral("snapshot")), changed);
    EXPECT_THROW(test::await(store.readWorkspace(scope)), aes_gcm::AuthenticationError);
  }
  writeBytes(fileOf(scope, QStringLiteral("snapshot")), sealed);
  EXPECT_EQ(test::await(store.readWorkspace(scope)), workspace);
}

TEST_F(EncryptedStoreTest, AKeyThatIsNot32BytesIsRefused) {
  const auto scope = newScope();
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  for (const QString& value :
       {QString::fromLatin1(QByteArray(16, 'k').toBase64()),
        QString::fromLatin1(QByteArray(33, 'k').toBase64()), QStringLiteral("no es base64!"), QString()}) {
    SCOPED_TRACE(value.toStdString());
    test::await(secrets->write(keyEntry(scope), value));
    EXPECT_EQ(messageOf<StoreStateError>([&] { test::await(store.read(scope, QStringLiteral("journal"))); }),
              kStoreKeyInvalidMessage);
    EXPECT_EQ(messageOf<StoreStateError>(
                  [&] { test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), sampleMap())); }),
              kStoreKeyInvalidMessage);
    EXPECT_EQ(storedKey(scope), value);
  }
  EXPECT_FALSE(QFileInfo::exists(fileOf(scope, QStringLiteral("snapshot"))));
}

TEST_F(EncryptedStoreTest, ALostKeyRefusesReadsAndWritesAndIsNotReplaced) {
  const auto scope = newScope();
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  const QByteArray journal = readBytes(fileOf(scope, QStringLiteral("journal")));
  test::await(secrets->remove(keyEntry(scope)));

  EXPECT_EQ(messageOf<StoreStateError>(
                [&] { test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), sampleMap())); }),
            kStoreKeyMissingMessage);
  EXPECT_EQ(messageOf<StoreStateError>([&] { test::await(store.read(scope, QStringLiteral("journal"))); }),
            kStoreKeyMissingMessage);
  EXPECT_EQ(storedKey(scope), std::nullopt);
  EXPECT_EQ(readBytes(fileOf(scope, QStringLiteral("journal"))), journal);
  EXPECT_EQ(filesInFolder(), QStringList{digest(scope) + "-journal.json"});
  // A record that was never written still reads as none.
  EXPECT_EQ(test::await(store.read(scope, QStringLiteral("snapshot"))), std::nullopt);
}

TEST_F(EncryptedStoreTest, ALeftoverTemporaryFileDoesNotKeepANewScopeFromGettingAKey) {
  const auto scope = newScope();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString leftover =
      fileOf(scope, QStringLiteral("snapshot")) + QStringLiteral(".0123456789abcdef01234567.tmp");
  writeBytes(leftover, "half a write");
  test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
  EXPECT_TRUE(storedKey(scope));
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), sampleMap());

  test::await(store.purge(scope));
  EXPECT_FALSE(QFileInfo::exists(leftover));
  EXPECT_TRUE(filesInFolder().isEmpty());
  EXPECT_EQ(storedKey(scope), std::nullopt);
}

// Makes writes of regular files beyond `bytes` fail with EFBIG for the
// lifetime of the object; unlike permissions, root cannot ignore it.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_previous);
    _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &_previous);
    std::signal(SIGXFSZ, _previousHandler);
  }

 private:
  rlimit _previous{};
  void (*_previousHandler)(int) = nullptr;
};

TEST_F(EncryptedStoreTest, AFailedWriteKeepsTheOldRecordAndLeavesNoTemporaryFile) {
  const auto scope = newScope();
  for (const char* record : {"journal", "snapshot"}) {
    SCOPED_TRACE(record);
    const QString name = QString::fromLatin1(record);
    test::await(store.writeAtomic(scope, name, test::generatedSnapshot(1, 2)));
    const QByteArray before = readBytes(fileOf(scope, name));
    {
      ScopedFileSizeLimit limit(64 * 1024);
      EXPECT_THROW(test::await(store.writeAtomic(scope, name, test::generatedSnapshot(2, 2000))),
                   std::runtime_error);
    }
    EXPECT_EQ(readBytes(fileOf(scope, name)), before);
    EXPECT_EQ(*test::await(store.read(scope, name)), test::generatedSnapshot(1, 2));
    EXPECT_EQ(tempFiles(), QStringList());
  }

  // The rename fails when a folder holds the record's place.
  const QString blocked = fileOf(scope, QStringLiteral("preferences"));
  ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
  EXPECT_THROW(test::await(store.writeAtomic(scope, QStringLiteral("preferences"), sampleMap())),
               std::runtime_error);
  EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
  EXPECT_EQ(tempFiles(), QStringList());

  // The folder cannot be created where a file stands.
  EncryptedWorkspaceStore underFile(fileOf(scope, QStringLiteral("journal")) + QStringLiteral("/sub"),
                                    secrets);
  EXPECT_THROW(test::await(underFile.writeAtomic(scope, QStringLiteral("journal"), sampleMap())),
               std::runtime_error);
  EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), test::generatedSnapshot(1, 2));
}

TEST_F(EncryptedStoreTest, PurgeRemovesOneScopeOnly) {
  const auto a = newScope(QStringLiteral("https://one.example.com"));
  const auto b = remember(WorkspaceScope{QUrl(QStringLiteral("https://two.example.com")), a.userId});
  const auto c = newScope(QStringLiteral("https://one.example.com"));
  for (const auto& scope : {a, b, c}) {
    test::await(store.writeAtomic(scope, QStringLiteral("journal"), sampleMap()));
    test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), test::generatedSnapshot(3, 4)));
  }
  const QString da = digest(a, "https://one.example.com");
  writeBytes(QDir(folder).filePath(da + "-snapshot.json.aaaaaaaaaaaaaaaaaaaaaaaa.tmp"), "stray");
  writeBytes(QDir(folder).filePath(QStringLiteral("sync_diag.log")), "not ours");
  const QStringList before = filesInFolder();

  test::await(store.purge(a));
  EXPECT_EQ(test::await(secrets->read("dravel-workspace-" + da)), std::nullopt);
  QStringList expected;
  for (const auto& name : before) {
    if (!name.startsWith(da + '-')) expected << name;
  }
  EXPECT_EQ(expected.size(), before.size() - 3);
  EXPECT_EQ(filesInFolder(), expected);
  EXPECT_EQ(test::await(store.read(a, QStringLiteral("journal"))), std::nullopt);
  for (const auto& scope : {b, c}) {
    EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("journal"))), sampleMap());
    EXPECT_EQ(*test::await(store.read(scope, QStringLiteral("snapshot"))), test::generatedSnapshot(3, 4));
  }

  // A purged scope starts over with a new key.
  test::await(store.writeAtomic(a, QStringLiteral("journal"), sampleMap()));
  EXPECT_EQ(*test::await(store.read(a, QStringLiteral("journal"))), sampleMap());
}

TEST_F(EncryptedStoreTest, PurgeWithoutAFolderStillDeletesTheKey) {
  const auto scope = newScope();
  test::await(secrets->write(keyEntry(scope), QString::fromLatin1(QByteArray(32, 'k').toBase64())));
  test::await(store.purge(scope));
  EXPECT_EQ(storedKey(scope), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(EncryptedStoreTest, OperationsCompleteInCallOrderAndFailuresStayWithTheirCaller) {
  const auto a = newScope();
  const auto b = newScope();
  test::await(store.writeAtomic(b, QStringLiteral("journal"), sampleMap()));

  std::vector<int> completed;
  std::vector<std::optional<Json>> reads(11);
  std::vector<bool> failed(11, false);
  std::vector<QCoro::Task<>> trackers;
  auto track = [&](int index, auto task) {
    trackers.push_back([](auto task, int index, std::vector<int>& completed,
                          std::vector<std::optional<Json>>& reads,
                          std::vector<bool>& failed) -> QCoro::Task<> {
      try {
        if constexpr (std::is_same_v<decltype(task), QCoro::Task<>>) {
          co_await std::move(task);
        } else {
          reads[index] = co_await std::move(task);
        }
      } catch (...) {
        failed[index] = true;
      }
      completed.push_back(index);
    }(std::move(task), index, completed, reads, failed));
  };
  // No call is awaited before the next one is made.
  track(0, store.writeAtomic(a, QStringLiteral("snapshot"), test::generatedSnapshot(1, 5000)));
  track(1, store.read(a, QStringLiteral("snapshot")));
  track(2, store.writeAtomic(a, QStringLiteral("Bad"), sampleMap()));
  track(3, store.writeAtomic(a, QStringLiteral("journal"), Json::object({{"n", 1}})));
  track(4, store.read(a, QStringLiteral("journal")));
  track(5, store.writeAtomic(a, QStringLiteral("snapshot"), test::generatedSnapshot(2, 1)));
  track(6, store.writeAtomic(a, QStringLiteral("journal"), Json::object({{"n", 2}})));
  track(7, store.read(a, QStringLiteral("snapshot")));
  track(8, store.purge(b));
  track(9, store.read(b, QStringLiteral("journal")));
  track(10, store.read(a, QStringLiteral("journal")));
  for (auto& tracker : trackers) test::await(std::move(tracker));

  EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(failed,
            (std::vector<bool>{false, false, true, false, false, false, false, false, false, false, false}));
  EXPECT_TRUE(reads[1] == test::generatedSnapshot(1, 5000));
  EXPECT_EQ(reads[4], Json::object({{"n", 1}}));
  EXPECT_EQ(reads[7], test::generatedSnapshot(2, 1));
  EXPECT_EQ(reads[9], std::nullopt);
  EXPECT_EQ(reads[10], Json::object({{"n", 2}}));
}

// The timer counts turns of the event loop while a write is under way. The
// secret store in memory answers at once, so a write whose sealing stayed on
// the event loop would finish without a single turn.
TEST(EncryptedStoreEventLoop, KeepsServingWhileALargeSnapshotIsSealed) {
  QTemporaryDir temp;
  EncryptedWorkspaceStore store(temp.path(), std::make_shared<MemorySecretStore>());
  const WorkspaceScope scope{QUrl(kOrigin), QStringLiteral("u1")};
  const Json big = test::generatedSnapshot(1, 40'000);

  int ticks = 0;
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();

  auto snapshot = store.writeAtomic(scope, QStringLiteral("snapshot"), big);
  test::await(std::move(snapshot));
  EXPECT_GE(ticks, 2);

  ticks = 0;
  auto journal = store.writeAtomic(scope, QStringLiteral("journal"), big);
  test::await(std::move(journal));
  EXPECT_EQ(ticks, 0) << "records other than the snapshot are sealed on the event loop";

  EXPECT_TRUE(*test::await(store.read(scope, QStringLiteral("snapshot"))) == big);
}

// A writer process killed at any point of a large snapshot write leaves the
// previous record or the new one whole, never a broken file.
TEST_F(EncryptedStoreTest, AKilledWriterLeavesTheOldOrTheNewRecordWhole) {
  constexpr int kTasks = 20'000;
  constexpr int kRuns = 30;
  const auto scope = newScope();
  test::await(store.writeAtomic(scope, QStringLiteral("snapshot"), test::generatedSnapshot(0, kTasks)));

  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 400);

  std::int64_t seen = 0;
  int newer = 0;
  int strays = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " run " + std::to_string(run));
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/store_writer_helper"),
                 {folder, kOrigin, scope.userId, QString::number(seen + 1), QString::number(kTasks)});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray output;
    const auto readUntil = [&](const QByteArray& text) {
      while (!output.contains(text)) {
        if (!writer.waitForReadyRead(30'000)) return false;
        output += writer.readAllStandardOutput();
      }
      return true;
    };
    ASSERT_TRUE(readUntil("ready")) << writer.readAllStandardError().toStdString();
    // Every third kill comes after a finished write, so some runs see a newer
    // record however slow the machine is.
    if (run % 3 == 2) ASSERT_TRUE(readUntil("wrote")) << writer.readAllStandardError().toStdString();
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30'000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();

    const auto record = test::await(store.read(scope, QStringLiteral("snapshot")));
    ASSERT_TRUE(record);
    const std::int64_t generation = (*record)["generation"].get<std::int64_t>();
    ASSERT_GE(generation, seen);
    ASSERT_TRUE(*record == test::generatedSnapshot(generation, kTasks));
    if (generation > seen) ++newer;
    seen = generation;
    strays += static_cast<int>(tempFiles().size());
  }
  RecordProperty("runs with a newer record", newer);
  RecordProperty("stray temporary files seen", strays);
  EXPECT_GT(newer, 0) << "the writer never finished a write before it was killed";

  test::await(store.purge(scope));
  EXPECT_EQ(filesInFolder(), QStringList());
  EXPECT_EQ(storedKey(scope), std::nullopt);
}

}  // namespace
}  // namespace dravel
