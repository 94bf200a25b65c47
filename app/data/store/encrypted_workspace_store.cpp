#include "app/data/store/encrypted_workspace_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUrl>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/data/aes_gcm.h"
#include "app/data/background_work.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/models/base/sha256.h"
#include "app/models/json/json_rows.h"
#include "app/models/json/simd_json.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dravel {

namespace {

constexpr int kRecordFileVersion = 1;
constexpr qsizetype kMaxRecordNameLength = 32;
constexpr int kTempSuffixBytes = 12;
constexpr auto kRecordFileExtension = ".json";
constexpr auto kTempFileExtension = ".tmp";

[[noreturn]] void failArgument() { throw StoreArgumentError(QString::fromUtf8(kInvalidStoreScopeMessage)); }

// ^[a-z][a-z0-9_-]{0,31}$
bool isRecordName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxRecordNameLength) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool lower = c >= u'a' && c <= u'z';
    if (i == 0 ? !lower : !(lower || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-')) return false;
  }
  return true;
}

std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

std::runtime_error fileError(const QString& what, const QString& path, const QString& reason) {
  return std::runtime_error(
      (what + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason)
          .toStdString());
}

void syncToDisk(QFile& file) {
#ifdef _WIN32
  const bool ok = _commit(file.handle()) == 0;
#else
  const bool ok = ::fsync(file.handle()) == 0;
#endif
  if (!ok)
    throw fileError(QStringLiteral("Cannot flush"), file.fileName(), QString::fromLocal8Bit(strerror(errno)));
}

// Writes, flushes to disk and closes; the caller deletes the file on failure.
void writeDurably(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    throw fileError(QStringLiteral("Cannot open"), path, file.errorString());
  }
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    throw fileError(QStringLiteral("Cannot write"), path, file.errorString());
  }
  syncToDisk(file);
  file.close();
}

// Replaces `to` if it exists; QFile::rename refuses an existing target.
void replaceFile(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(fsPath(from), fsPath(to), error);
  if (error) throw fileError(QStringLiteral("Cannot rename"), from, QString::fromStdString(error.message()));
}

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint32_t kInvalidBase64 = 0xff000000u;

// Per position in a group of four, each character's six bits already in
// their place among the group's 24; a character outside the alphabet sets
// the top byte, which no valid group reaches.
const std::array<std::array<std::uint32_t, 256>, 4>& base64Tables() {
  static const auto kTables = [] {
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (auto& table : tables) table.fill(kInvalidBase64);
    for (std::uint32_t i = 0; i < kBase64Alphabet.size(); ++i) {
      const auto c = static_cast<unsigned char>(kBase64Alphabet[i]);
      tables[0][c] = i << 18;
      tables[1][c] = i << 12;
      tables[2][c] = i << 6;
      tables[3][c] = i;
    }
    return tables;
  }();
  return kTables;
}

// `groups` whole groups of four characters into three bytes each; the
// union of their bits, whose top byte is set when a character was not of
// the alphabet.
std::uint32_t decodeBase64Groups(const unsigned char* source, unsigned char* target, std::size_t groups) {
  const auto& tables = base64Tables();
  std::uint32_t seen = 0;
  for (std::size_t g = 0; g < groups; ++g, source += 4, target += 3) {
    const std::uint32_t bits =
        tables[0][source[0]] | tables[1][source[1]] | tables[2][source[2]] | tables[3][source[3]];
    seen |= bits;
    target[0] = static_cast<unsigned char>(bits >> 16);
    target[1] = static_cast<unsigned char>(bits >> 8);
    target[2] = static_cast<unsigned char>(bits);
  }
  return seen;
}

// A long text is decoded in parts on several threads: each part writes
// fresh memory, and touching it for the first time is most of the cost.
constexpr std::size_t kBase64GroupsPerPart = 256 * 1024;

// The bytes of `text`, base64 in the form the store writes (padded, no line
// breaks), into `out`, which has room for them: their count, or none for
// any other text.
std::optional<qsizetype> decodeCanonicalBase64Into(std::string_view text, char* out) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::size_t groups = text.size() / 4;
  if (groups == 0) return 0;
  auto* target = reinterpret_cast<unsigned char*>(out);
  const auto* source = reinterpret_cast<const unsigned char*>(text.data());
  // Every group but the last has four characters of the alphabet.
  const std::size_t whole = groups - 1;
  const std::size_t parts = detail::partsFor(whole, kBase64GroupsPerPart);
  const std::size_t each = (whole + parts - 1) / parts;
  std::vector<std::uint32_t> seenInPart(parts, 0);
  detail::runParts(parts, [&](std::size_t part) {
    const std::size_t from = std::min(whole, part * each);
    const std::size_t to = std::min(whole, from + each);
    seenInPart[part] = decodeBase64Groups(source + from * 4, target + from * 3, to - from);
  });
  std::uint32_t seen = 0;
  for (const std::uint32_t bits : seenInPart) seen |= bits;
  source += whole * 4;
  target += whole * 3;
  const auto& tables = base64Tables();
  const std::uint32_t c = padding == 2 ? 0 : tables[2][source[2]];
  const std::uint32_t d = padding >= 1 ? 0 : tables[3][source[3]];
  const std::uint32_t bits = tables[0][source[0]] | tables[1][source[1]] | c | d;
  seen |= bits;
  if ((seen & kInvalidBase64) != 0) return std::nullopt;
  *target++ = static_cast<unsigned char>(bits >> 16);
  if (padding < 2) *target++ = static_cast<unsigned char>(bits >> 8);
  if (padding < 1) *target = static_cast<unsigned char>(bits);
  return static_cast<qsizetype>(groups * 3 - padding);
}

// Base64 as the store writes it, decoded in one pass, with room for `spare`
// bytes past its end; none for any other text. Qt's decoder reads a byte at
// a time through a state machine, a tenth of a second for a large snapshot.
std::optional<QByteArray> decodeCanonicalBase64(std::string_view text, qsizetype spare = 0) {
  if (text.size() % 4 != 0) return std::nullopt;
  QByteArray out;
  out.reserve(static_cast<qsizetype>(text.size() / 4 * 3) + spare);
  out.resize(static_cast<qsizetype>(text.size() / 4 * 3));
  const auto size = decodeCanonicalBase64Into(text, out.data());
  if (!size) return std::nullopt;
  out.truncate(*size);
  return out;
}

// The length of the padded base64 text of `bytes` bytes.
constexpr qsizetype base64Length(qsizetype bytes) { return (bytes + 2) / 3 * 4; }

// Writes the padded base64 text of `size` bytes at `out`; answers its end.
// Two characters per 12 bits from one table: Qt's encoder, a character at a
// time, took longer than the encryption of a large record.
char* encodeBase64(const char* bytes, qsizetype size, char* out) {
  static const auto kPairs = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kBase64Alphabet[i >> 6], kBase64Alphabet[i & 63]};
    return pairs;
  }();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  qsizetype i = 0;
  for (; i + 3 <= size; i += 3, out += 4) {
    const std::uint32_t bits = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(out, kPairs[bits >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[bits & 0xfff].data(), 2);
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const std::uint32_t bits = (std::uint32_t{in[i]} << 16) | (two ? std::uint32_t{in[i + 1]} << 8 : 0u);
    out[0] = kBase64Alphabet[bits >> 18];
    out[1] = kBase64Alphabet[(bits >> 12) & 63];
    out[2] = two ? kBase64Alphabet[(bits >> 6) & 63] : '=';
    out[3] = '=';
    out += 4;
  }
  return out;
}

// Base64 of a byte stream that arrives in pieces of any size: whole groups
// are written as they come, the one or two bytes left over wait for the next.
class Base64Writer {
 public:
  explicit Base64Writer(char* out) : _out(out) {}
  void add(const char* bytes, qsizetype size) {
    while (_carried > 0 && _carried < 3 && size > 0) {
      _carry[_carried++] = *bytes++;
      --size;
    }
    if (_carried == 3) {
      _out = encodeBase64(_carry.data(), 3, _out);
      _carried = 0;
    }
    const qsizetype whole = size / 3 * 3;
    _out = encodeBase64(bytes, whole, _out);
    for (qsizetype i = whole; i < size; ++i) _carry[_carried++] = bytes[i];
  }
  // Writes what is left with its padding; answers the text's end.
  char* finish() {
    _out = encodeBase64(_carry.data(), _carried, _out);
    _carried = 0;
    return _out;
  }

 private:
  char* _out;
  std::array<char, 3> _carry{};
  qsizetype _carried = 0;
};

// Plaintext taken by the cipher at a time: small enough that each piece is
// still in the cache when it is encoded, a multiple of three so that whole
// base64 groups come out of each.
constexpr qsizetype kSealPieceBytes = 48 * 1024;

// The three base64 texts of a record file laid out exactly as
// sealRecordText writes it, found without parsing the file (which is as long
// as the record); none for any other layout, which the JSON parser reads.
struct SealedTexts {
  std::string_view nonce;
  std::string_view mac;
  std::string_view ciphertext;
};

std::optional<SealedTexts> writtenLayout(std::string_view file) {
  const std::string head = "{\"version\":" + std::to_string(kRecordFileVersion) + ",\"nonce\":\"";
  // The text of a field up to its closing quote, and what must follow it.
  const auto field = [&file](std::size_t from, std::string_view next) -> std::optional<std::string_view> {
    const std::size_t end = file.find('"', from);
    if (end == std::string_view::npos || file.substr(end, next.size()) != next) return std::nullopt;
    return file.substr(from, end - from);
  };
  if (!file.starts_with(head)) return std::nullopt;
  constexpr std::string_view kAfterNonce = "\",\"mac\":\"";
  constexpr std::string_view kAfterMac = "\",\"ciphertext\":\"";
  constexpr std::string_view kEnd = "\"}";
  const auto nonce = field(head.size(), kAfterNonce);
  if (!nonce) return std::nullopt;
  const std::size_t macAt = head.size() + nonce->size() + kAfterNonce.size();
  const auto mac = field(macAt, kAfterMac);
  if (!mac) return std::nullopt;
  const std::size_t ciphertextAt = macAt + mac->size() + kAfterMac.size();
  const auto ciphertext = field(ciphertextAt, kEnd);
  if (!ciphertext || ciphertextAt + ciphertext->size() + kEnd.size() != file.size()) return std::nullopt;
  return SealedTexts{*nonce, *mac, *ciphertext};
}

template <json::JsonValue V>
QByteArray decodeBase64Field(const V& file, const char* key) {
  const auto value = file.find(key);
  if (!value || !value->isString())
    throw FormatError(std::string("record file field ") + key + " is not a string");
  const std::string_view text = value->string();
  if (auto decoded = decodeCanonicalBase64(text)) return std::move(*decoded);
  // Any other form is Qt's to accept or refuse.
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw FormatError(std::string("record file field ") + key + " is not base64");
  return *decoded;
}

// The parser's message quotes what it last read, which can be megabytes of
// base64; the start is enough to tell what went wrong.
constexpr std::size_t kMaxParseMessage = 300;

Json parseJson(const QByteArray& text, const char* what) {
  try {
    return parseJsonBounded(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  } catch (const Json::exception& error) {
    throw FormatError((std::string(what) + ": " + error.what()).substr(0, kMaxParseMessage));
  }
}

// Reads `text` with the fast parser, or with the library's when the fast one
// cannot (the library then gives the error texts); `read` takes the document
// either way.
template <typename Read>
auto readDocument(const QByteArray& text, const char* what, Read read) {
  json::SimdDocument document;
  // Read in place when the bytes past the text are there to be read.
  const bool padded = text.capacity() - text.size() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
  switch (document.parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), padded)) {
    case json::SimdDocument::Outcome::parsed:
      return read(document.root());
    case json::SimdDocument::Outcome::tooDeep:
      // The library's bounded parse refuses it too, with the text read() gives.
      parseJson(text, what);
      break;
    case json::SimdDocument::Outcome::unread: {
      const Json tree = parseJson(text, what);
      if (!json::deeperThanAllowed(tree)) return read(json::JsonRef(tree));
      break;
    }
  }
  throw FormatError(std::string(what) + ": nested too deeply");
}

}  // namespace

QByteArray sealSnapshot(const Json& map, const QByteArray& key, const QString& aad) {
  std::string plaintext;
  try {
    plaintext = map.dump();
  } catch (const Json::exception& error) {
    throw FormatError(std::string("record content: ") + error.what());
  }
  return sealRecordText(plaintext, key, aad);
}

QByteArray sealRecordText(const std::string& plaintext, const QByteArray& key, const QString& aad) {
  // Joined by hand rather than through a JSON writer: base64 needs no
  // escaping, so the bytes are the same. The file is sized up front and the
  // ciphertext is encoded straight into it as it comes out of the cipher, so
  // a large record is neither copied nor held twice.
  const QByteArray head = "{\"version\":" + QByteArray::number(kRecordFileVersion) + ",\"nonce\":\"";
  constexpr std::string_view kAfterNonce = "\",\"mac\":\"";
  constexpr std::string_view kAfterMac = "\",\"ciphertext\":\"";
  constexpr std::string_view kEnd = "\"}";
  const auto size = static_cast<qsizetype>(plaintext.size());
  const qsizetype ciphertextAt = head.size() + base64Length(aes_gcm::kNonceBytes) +
                                 static_cast<qsizetype>(kAfterNonce.size()) +
                                 base64Length(aes_gcm::kTagBytes) + static_cast<qsizetype>(kAfterMac.size());
  QByteArray file(ciphertextAt + base64Length(size) + static_cast<qsizetype>(kEnd.size()), Qt::Uninitialized);
  Base64Writer ciphertext(file.data() + ciphertextAt);
  const auto sealed = aes_gcm::encryptInPieces(
      key, QByteArray::fromRawData(plaintext.data(), size), aad.toUtf8(), kSealPieceBytes,
      [&ciphertext](const char* bytes, qsizetype count) { ciphertext.add(bytes, count); });
  char* end = ciphertext.finish();
  std::memcpy(end, kEnd.data(), kEnd.size());
  char* at = file.data();
  const auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
  at = encodeBase64(sealed.nonce.constData(), sealed.nonce.size(), at);
  put(kAfterNonce);
  at = encodeBase64(sealed.tag.constData(), sealed.tag.size(), at);
  put(kAfterMac);
  return file;
}

EncryptedWorkspaceStore::EncryptedWorkspaceStore(QString directory,
                                                 std::shared_ptr<SecureSecretStore> secretStore)
    : _directory(std::move(directory)), _secretStore(std::move(secretStore)) {}

QCoro::Task<std::optional<Json>> EncryptedWorkspaceStore::read(WorkspaceScope scope, QString record) {
  return _serial(
      [this, scope = std::move(scope), record = std::move(record)] { return _read(scope, record); });
}

QCoro::Task<std::optional<Workspace>> EncryptedWorkspaceStore::readWorkspace(WorkspaceScope scope) {
  return _serial([this, scope = std::move(scope)] { return _readWorkspace(scope); });
}

QCoro::Task<> EncryptedWorkspaceStore::writeAtomic(WorkspaceScope scope, QString record, Json map) {
  return _serial(
      [this, scope = std::move(scope), record = std::move(record), map = std::move(map)]() mutable {
        return _write(std::move(scope), std::move(record), std::move(map));
      });
}

QCoro::Task<> EncryptedWorkspaceStore::writeAtomicText(WorkspaceScope scope, QString record,
                                                       std::string text) {
  return _serial(
      [this, scope = std::move(scope), record = std::move(record), text = std::move(text)]() mutable {
        return _writeText(std::move(scope), std::move(record), std::move(text));
      });
}

QCoro::Task<> EncryptedWorkspaceStore::purge(WorkspaceScope scope) {
  return _serial([this, scope = std::move(scope)] { return _purge(scope); });
}

EncryptedWorkspaceStore::Location EncryptedWorkspaceStore::_location(const WorkspaceScope& scope,
                                                                     const QString& record) const {
  if (!isRecordName(record) || scope.userId.isEmpty() || scope.origin.host().isEmpty()) failArgument();
  Location location;
  location.digest = _digest(originText(scope.origin) + QChar(u'\0') + scope.userId);
  location.file =
      QDir(_directory)
          .filePath(location.digest + QLatin1Char('-') + record + QLatin1String(kRecordFileExtension));
  return location;
}

QString EncryptedWorkspaceStore::_digest(const QString& text) { return sha256Hex(text.toUtf8()); }

QCoro::Task<std::optional<QByteArray>> EncryptedWorkspaceStore::_key(QString digest, bool create) {
  const QString entry = QLatin1String(kKeyEntryPrefix) + digest;
  std::optional<QString> stored = co_await _secretStore->read(entry);
  if (!stored && create) {
    stored = QString::fromLatin1(aes_gcm::randomBytes(aes_gcm::kKeyBytes).toBase64());
    co_await _secretStore->write(entry, *stored);
  }
  if (!stored) co_return std::nullopt;
  const auto key =
      QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!key || key.decoded.size() != aes_gcm::kKeyBytes)
    throw StoreStateError(QString::fromUtf8(kStoreKeyInvalidMessage));
  co_return *key;
}

QCoro::Task<QByteArray> EncryptedWorkspaceStore::_sealInBackground(Json map, QByteArray key, QString aad) {
  // The map moves to the worker, so the event loop pays neither for encoding
  // nor for releasing a large snapshot; it is released by a task of its own,
  // sealed or not, as the write need not wait for its tree to be freed.
  auto sealing = inBackground([map = std::move(map), key = std::move(key), aad = std::move(aad)]() mutable {
    auto local = std::make_shared<Json>(std::move(map));
    const auto release = qScopeGuard([&local] {
      QThreadPool::globalInstance()->start([local = std::move(local)]() mutable { local.reset(); });
    });
    return sealSnapshot(*local, key, aad);
  });
  co_return co_await std::move(sealing);
}

QCoro::Task<std::optional<QByteArray>> EncryptedWorkspaceStore::_plaintext(WorkspaceScope scope,
                                                                           QString record) {
  const Location location = _location(scope, record);
  if (!QFileInfo(location.file).isFile()) co_return std::nullopt;
  const auto key = co_await _key(location.digest, false);
  if (!key) throw StoreStateError(QString::fromUtf8(kStoreKeyMissingMessage));

  QFile file(location.file);
  if (!file.open(QIODevice::ReadOnly)) {
    throw fileError(QStringLiteral("Cannot read"), location.file, file.errorString());
  }
  const QString aad = location.digest + QLatin1Char(':') + record;
  // Room past the plaintext for the fast parser to read it in place.
  constexpr qsizetype kParserPadding = simdjson::SIMDJSON_PADDING;
  // A file laid out as the store writes it is read through a mapping: its
  // base64 goes straight into the buffer it is then decrypted in, and no
  // copy of the file is made.
  if (uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
    const std::string_view view(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(file.size()));
    std::optional<QByteArray> plaintext;
    if (const auto layout = writtenLayout(view)) {
      auto ciphertext = decodeCanonicalBase64(layout->ciphertext, kParserPadding);
      const auto nonce = decodeCanonicalBase64(layout->nonce);
      const auto mac = decodeCanonicalBase64(layout->mac);
      if (ciphertext && nonce && mac) {
        aes_gcm::decryptInPlace(*key, *nonce, *ciphertext, *mac, aad.toUtf8());
        plaintext = std::move(ciphertext);
      }
    }
    file.unmap(mapped);
    if (plaintext) co_return plaintext;
  }
  const QByteArray text = file.readAll();
  file.close();
  std::optional<QByteArray> plaintext = readDocument(text, "record file", [&](const auto& sealed) {
    if (!sealed.isObject()) throw FormatError("record file is not a JSON object");
    const auto version = sealed.find("version");
    if (!version || !version->isNumber() || version->number() != kRecordFileVersion) {
      throw StoreFormatError(QString::fromUtf8(kStoreVersionUnknownMessage));
    }
    const QByteArray ciphertext = decodeBase64Field(sealed, "ciphertext");
    const QByteArray nonce = decodeBase64Field(sealed, "nonce");
    const QByteArray mac = decodeBase64Field(sealed, "mac");
    return aes_gcm::decrypt(*key, nonce, ciphertext, mac, aad.toUtf8(), kParserPadding);
  });
  co_return plaintext;
}

QCoro::Task<std::optional<Json>> EncryptedWorkspaceStore::_read(WorkspaceScope scope, QString record) {
  const std::optional<QByteArray> plaintext = co_await _plaintext(std::move(scope), std::move(record));
  if (!plaintext) co_return std::nullopt;
  Json map = parseJson(*plaintext, "record content");
  if (!map.is_object()) throw FormatError("record content is not a JSON object");
  co_return map;
}

QCoro::Task<std::optional<Workspace>> EncryptedWorkspaceStore::_readWorkspace(WorkspaceScope scope) {
  const std::optional<QByteArray> plaintext =
      co_await _plaintext(std::move(scope), QString::fromLatin1(kSnapshotRecord));
  if (!plaintext) co_return std::nullopt;
  std::optional<Workspace> workspace = readDocument(*plaintext, "record content", [](const auto& map) {
    if (!map.isObject()) throw FormatError("record content is not a JSON object");
    return decodeWorkspace(map);
  });
  co_return workspace;
}

QCoro::Task<QByteArray> EncryptedWorkspaceStore::_writeKey(Location location) {
  if (!QDir().mkpath(_directory)) {
    throw fileError(QStringLiteral("Cannot create"), _directory, QStringLiteral("mkpath failed"));
  }
  auto key = co_await _key(location.digest, false);
  if (!key) {
    // A new key only for a scope without record files: files whose key is
    // gone must stay unreadable rather than be shadowed by fresh ones.
    const QString prefix = location.digest + QLatin1Char('-');
    bool hasRecordFile = false;
    const auto names = QDir(_directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
      if (name.startsWith(prefix) && name.endsWith(QLatin1String(kRecordFileExtension))) {
        hasRecordFile = true;
        break;
      }
    }
    key = co_await _key(location.digest, !hasRecordFile);
  }
  if (!key) throw StoreStateError(QString::fromUtf8(kStoreKeyMissingMessage));
  co_return *key;
}

QCoro::Task<> EncryptedWorkspaceStore::_write(WorkspaceScope scope, QString record, Json map) {
  const Location location = _location(scope, record);
  if (!map.is_object()) throw std::invalid_argument("a record's content must be a JSON object");
  const QByteArray key = co_await _writeKey(location);
  const QString aad = location.digest + QLatin1Char(':') + record;
  QByteArray text;
  if (record == QLatin1String(kSnapshotRecord)) {
    text = co_await _sealInBackground(std::move(map), key, aad);
  } else {
    text = sealSnapshot(map, key, aad);
  }
  _replaceDurably(location, text);
}

QCoro::Task<> EncryptedWorkspaceStore::_writeText(WorkspaceScope scope, QString record, std::string text) {
  const Location location = _location(scope, record);
  const QByteArray key = co_await _writeKey(location);
  _replaceDurably(location, sealRecordText(text, key, location.digest + QLatin1Char(':') + record));
}

void EncryptedWorkspaceStore::_replaceDurably(const Location& location, const QByteArray& text) {
  const QString temp = location.file + QLatin1Char('.') +
                       QString::fromLatin1(aes_gcm::randomBytes(kTempSuffixBytes).toHex()) +
                       QLatin1String(kTempFileExtension);
  try {
    writeDurably(temp, text);
    replaceFile(temp, location.file);
  } catch (...) {
    if (QFileInfo::exists(temp)) QFile::remove(temp);
    throw;
  }
}

QCoro::Task<> EncryptedWorkspaceStore::_purge(WorkspaceScope scope) {
  const Location location = _location(scope, QLatin1String(kSnapshotRecord));
  const QDir dir(_directory);
  if (dir.exists()) {
    const QString prefix = location.digest + QLatin1Char('-');
    const auto names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
      if (!name.startsWith(prefix)) continue;
      QFile file(dir.filePath(name));
      if (!file.remove())
        throw fileError(QStringLiteral("Cannot delete"), file.fileName(), file.errorString());
    }
  }
  co_await _secretStore->remove(QLatin1String(kKeyEntryPrefix) + location.digest);
}

}  // namespace dravel
