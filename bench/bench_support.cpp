#include "bench/bench_support.h"

#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "app/data/aes_gcm.h"

namespace dravel::bench {

const WorkspaceScope& sampleScope() {
  static const WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")),
                                    QStringLiteral("user-1")};
  return scope;
}

void runToCompletion(QCoro::Task<> task) {
  QEventLoop loop;
  bool done = false;
  auto runner = [&]() -> QCoro::Task<> {
    co_await std::move(task);
    done = true;
    loop.quit();
  }();
  if (!done) loop.exec();
}

void bareEncryptAndWrite(benchmark::State& state, const QByteArray& plaintext, const QByteArray& aad) {
  QTemporaryDir folder;
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  const QString path = folder.filePath(QStringLiteral("bare.bin"));
  for (auto _ : state) {
    const auto sealed = aes_gcm::encrypt(key, plaintext, aad);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
      state.SkipWithError("cannot open the file");
      break;
    }
    file.write(sealed.nonce);
    file.write(sealed.ciphertext);
    file.write(sealed.tag);
    ::fsync(file.handle());
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * plaintext.size());
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
      _times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<double> RatioReporter::timeOf(const std::string& name) const {
  const auto found = _times.find(name);
  if (found == _times.end()) return std::nullopt;
  return found->second;
}

}  // namespace dravel::bench
