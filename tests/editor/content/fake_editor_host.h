// A stand-in for the live editor host that reports ready, dirty and changes
// on cue, and hands its pending edit over when the session flushes it.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/editor/content/editor_host_slot.h"

namespace dravel::test {

class FakeEditorHost final : public QWidget {
 public:
  explicit FakeEditorHost(DravelEditorHostConfig config, QWidget* parent)
      : QWidget(parent), config(std::move(config)) {
    setObjectName(QStringLiteral("fake-editor-host"));
    setMinimumHeight(120);
  }

  void ready() { config.onReady(true, {}); }
  // A compatible change handed over at once.
  void change(const QString& html) { config.onChange(html); }
  void incompatible(const QString& html) { config.onIncompatibleChange(html); }
  // An edit the page holds without handing it over yet.
  void type(const QString& html) {
    pending = html;
    config.markHostDirty(true);
  }
  void handOver() {
    if (!pending) return;
    const QString html = *std::exchange(pending, std::nullopt);
    config.onChange(html);
    config.markHostDirty(false);
  }
  // As the real host: once gone, a dirty page's "no longer dirty" follows.
  void dispose() {
    disposed = true;
    if (config.attachHostFlush) config.attachHostFlush(nullptr);
    if (pending) QTimer::singleShot(0, [dirty = config.markHostDirty] { dirty(false); });
  }

  DravelEditorHostConfig config;
  std::optional<QString> pending;
  int configurations = 0;
  bool disposed = false;
  // While false the page ignores the session's flush.
  bool flushes = true;
};

inline QCoro::Task<> flushFake(QPointer<FakeEditorHost> host) {
  if (host && host->flushes) host->handOver();
  co_return;
}

struct FakeEditorHosts {
  [[nodiscard]] EditorHostFactory factory() {
    return [this](DravelEditorHostConfig config, QWidget* parent) {
      auto* host = new FakeEditorHost(std::move(config), parent);
      QPointer<FakeEditorHost> held(host);
      made.push_back(held);
      host->config.attachHostFlush([held]() { return flushFake(held); });
      EditorHostHandle handle;
      handle.widget = host;
      handle.configure = [held](DravelEditorHostConfig next) {
        if (!held) return;
        held->config = std::move(next);
        ++held->configurations;
      };
      handle.dispose = [held] {
        if (held) held->dispose();
      };
      return handle;
    };
  }
  [[nodiscard]] FakeEditorHost* last() const { return made.empty() ? nullptr : made.back().data(); }

  std::vector<QPointer<FakeEditorHost>> made;
};

}  // namespace dravel::test
