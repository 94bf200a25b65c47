#include "bench/bench_support.h"

#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "app/data/aes_gcm.h"

namespace dravel::bench {

const WorkspaceScope& sampleScope() {
  static const WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")),
                                    QStringLiteral("user-1")};
  return scope;
}

Json sampleTaskRow(int n) {
  const std::string id = "task-" + std::to_string(n);
  Json row = {{"id", id},
              {"userId", sampleScope().userId.toStdString()},
              {"title", "Revisar el informe trimestral número " + std::to_string(n)},
              {"status", n % 3 == 0 ? "completed" : "in_progress"},
              {"groupId", "group-" + std::to_string(n % 50)},
              {"sprintId", "sprint-" + std::to_string(n % 200)},
              {"description", "Comprobar las cifras y enviar el resumen al equipo."},
              {"urgency", "high"},
              {"dueDate", "2024-05-01"},
              {"updatedAt", "2024-04-01T08:00:00.000Z"},
              {"assigneeUserIds", {"user-2"}},
              {"assignees", {{{"id", "user-2"}, {"name", "Luis Gil"}, {"email", "luis@example.com"}}}},
              {"tagIds", {"tag-" + std::to_string(n % 7)}}};
  Json subtasks = Json::array();
  for (int s = 0; s < 3; ++s)
    subtasks.push_back({{"id", id + "-sub-" + std::to_string(s)},
                        {"title", "Paso " + std::to_string(s)},
                        {"status", "pending"},
                        {"parentTaskId", id},
                        {"order", s}});
  row["subtasks"] = std::move(subtasks);
  return row;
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

bool encryptAndWriteOnce(const QString& path, const QByteArray& key, const QByteArray& plaintext,
                         const QByteArray& aad) {
  const auto sealed = aes_gcm::encrypt(key, plaintext, aad);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return false;
  file.write(sealed.nonce);
  file.write(sealed.ciphertext);
  file.write(sealed.tag);
  ::fsync(file.handle());
  file.close();
  return true;
}

void bareEncryptAndWrite(benchmark::State& state, const QByteArray& plaintext, const QByteArray& aad) {
  QTemporaryDir folder;
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  const QString path = folder.filePath(QStringLiteral("bare.bin"));
  for (auto _ : state) {
    if (!encryptAndWriteOnce(path, key, plaintext, aad)) {
      state.SkipWithError("cannot open the file");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * plaintext.size());
}

void timeWorkspaces(benchmark::State& state, const std::function<std::optional<Workspace>()>& make) {
  for (auto _ : state) {
    std::optional<Workspace> workspace = make();
    state.PauseTiming();
    const bool made = workspace.has_value();
    workspace.reset();
    state.ResumeTiming();
    if (!made) break;
  }
}

Turns timeInTurn(benchmark::State& state, const std::function<bool()>& bare,
                 const std::function<std::optional<Workspace>()>& measured) {
  using Clock = std::chrono::steady_clock;
  Turns turns;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!bare()) break;
    const auto between = Clock::now();
    std::optional<Workspace> workspace = measured();
    const auto end = Clock::now();
    if (!workspace) break;
    workspace.reset();
    turns.bareMs += std::chrono::duration<double, std::milli>(between - start).count();
    turns.measuredMs += std::chrono::duration<double, std::milli>(end - between).count();
    ++turns.count;
  }
  if (state.iterations() > 0) {
    const auto perTurn = [&](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["bare_ms"] = perTurn(turns.bareMs);
    state.counters["measured_ms"] = perTurn(turns.measuredMs);
  }
  return turns;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

PairMedians timeInPairs(int rounds, const std::function<void(int)>& bare,
                        const std::function<void(int)>& measured, int warmups,
                        const std::function<void(int)>& prepare, const std::function<void(int)>& after) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [&after](const std::function<void(int)>& step, int round) {
    const auto start = Clock::now();
    step(round);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (after) after(round);
    return us;
  };
  std::vector<double> bareUs;
  std::vector<double> measuredUs;
  bareUs.reserve(static_cast<std::size_t>(std::max(0, rounds)));
  measuredUs.reserve(static_cast<std::size_t>(std::max(0, rounds)));
  for (int round = -warmups; round < rounds; ++round) {
    if (prepare) prepare(round);
    double b = 0;
    double m = 0;
    // Pairs 0, 1 start with the bare step, 2, 3 with the measured one, and so
    // on, so neither always runs in the cache state the other leaves.
    if ((round + warmups) / 2 % 2 == 0) {
      b = timed(bare, round);
      m = timed(measured, round);
    } else {
      m = timed(measured, round);
      b = timed(bare, round);
    }
    if (round < 0) continue;
    bareUs.push_back(b);
    measuredUs.push_back(m);
  }
  return {median(std::move(bareUs)), median(std::move(measuredUs))};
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

namespace {

// Three significant figures or so, without an exponent, whatever the unit.
std::string figure(double value) {
  const double size = value < 0 ? -value : value;
  const char* format = size >= 100    ? "%.0f"
                       : size >= 10   ? "%.1f"
                       : size >= 1    ? "%.2f"
                       : size >= 0.01 ? "%.3f"
                                      : "%.5f";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

double printRatio(std::string_view measuredLabel, double measured, std::string_view baselineLabel,
                  double baseline, std::string_view unit, double target) {
  const double ratio = measured / baseline;
  // Small ratios (a target well under one) keep a third decimal.
  const char* ratioFormat = ratio < 0.1 && ratio > -0.1 ? "%.3f" : "%.2f";
  char ratioText[64];
  std::snprintf(ratioText, sizeof ratioText, ratioFormat, ratio);
  std::printf("%.*s %s %.*s / %.*s %s %.*s = %s (target <= %g)\n", static_cast<int>(measuredLabel.size()),
              measuredLabel.data(), figure(measured).c_str(), static_cast<int>(unit.size()), unit.data(),
              static_cast<int>(baselineLabel.size()), baselineLabel.data(), figure(baseline).c_str(),
              static_cast<int>(unit.size()), unit.data(), ratioText, target);
  std::fflush(stdout);
  return ratio;
}

}  // namespace dravel::bench
