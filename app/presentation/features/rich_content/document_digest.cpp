#include "app/presentation/features/rich_content/document_digest.h"

#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/presentation/features/rich_content/safe_rich_content.h"

namespace dravel {

namespace {

struct Digest {
  QString preview;
  QStringList taskMentionIds;
};

std::atomic<std::uint64_t> parses{0};

Digest digestOf(const QString& html) {
  ++parses;
  Digest digest;
  const QByteArray utf8 = html.toUtf8();
  html::ParsedFragment parsed = html::parseFragment(std::string_view(utf8.constData(), utf8.size()));
  // The preview reads the content as parsed; the mentions come from the
  // same recogniser the reader uses.
  digest.preview = cutText(
      html::readableText(parsed.tree, html::HtmlTree::root(), {"script", "style", "iframe", "object"}),
      kDocumentPreviewLength);
  (void)cleanFragment(parsed.tree, &digest.taskMentionIds);
  return digest;
}

// One digest per distinct content. Lists hand the same shared text again and
// again, so a lookup by the text's buffer comes first and skips the hashing.
class DigestCache {
 public:
  std::shared_ptr<const Digest> get(const QString& html) {
    {
      const std::lock_guard lock(_mutex);
      if (const auto it = _byBuffer.constFind(html.constData()); it != _byBuffer.cend() &&
                                                                 it->first.constData() == html.constData() &&
                                                                 it->first.size() == html.size()) {
        return it->second;
      }
      if (const auto it = _byText.constFind(html); it != _byText.cend()) {
        remember(html, *it);
        return *it;
      }
    }
    auto digest = std::make_shared<const Digest>(digestOf(html));
    const std::lock_guard lock(_mutex);
    makeRoom(html);
    _byText.insert(html, digest);
    _bytes += html.size();
    remember(html, digest);
    return digest;
  }

 private:
  static constexpr qsizetype kMaxEntries = 8192;
  static constexpr qsizetype kMaxBytes = 32 << 20;

  // Both maps keep texts alive: past either limit they start afresh.
  void makeRoom(const QString& html) {
    if (_byText.size() + _byBuffer.size() < 2 * kMaxEntries && _bytes + html.size() <= kMaxBytes) return;
    _byText.clear();
    _byBuffer.clear();
    _bytes = 0;
  }

  void remember(const QString& html, const std::shared_ptr<const Digest>& digest) {
    if (html.isEmpty()) return;
    makeRoom(html);
    // The kept copy holds the buffer, so its address is not reused meanwhile.
    _byBuffer.insert(html.constData(), {html, digest});
    _bytes += html.size();
  }

  std::mutex _mutex;
  QHash<QString, std::shared_ptr<const Digest>> _byText;
  QHash<const QChar*, std::pair<QString, std::shared_ptr<const Digest>>> _byBuffer;
  qsizetype _bytes = 0;
};

DigestCache& cache() {
  static DigestCache instance;
  return instance;
}

}  // namespace

QString cutText(const QString& text, int length) {
  if (text.size() <= length) return text;
  qsizetype end = length;
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  QString cut = text.left(end);
  while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
  return cut;
}

std::uint64_t documentDigestParses() { return parses.load(); }

QString documentPreview(const QString& html) { return cache().get(html)->preview; }

QStringList contentTaskMentionIds(const QString& html) { return cache().get(html)->taskMentionIds; }

bool documentMissingWorkflow(const TaskDocument& document, const QSet<QString>& workflowTaskIds) {
  if (document.skipWorkflowCheck.value_or(false)) return false;
  bool any = false;
  const auto inWorkflow = [&](const QStringList& ids) {
    for (const QString& id : ids) {
      any = true;
      if (workflowTaskIds.contains(id)) return true;
    }
    return false;
  };
  if (document.linkedTaskIds && inWorkflow(*document.linkedTaskIds)) return false;
  if (inWorkflow(contentTaskMentionIds(document.content))) return false;
  return any;
}

}  // namespace dravel
