// What the benchmarks share: a store scope and a way to finish a task, the bare
// AES-256-GCM plus durable file write they compare against, a reporter for their
// timings and one shape for the ratio lines they print.
#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/workspace.h"

namespace dravel::bench {

// One account on one server, for benchmarks that write through a store.
[[nodiscard]] const WorkspaceScope& sampleScope();

// The server row of sample task `n` of the scope's user: three subtasks, an
// assignee, a tag, one of 50 groups and 200 sprints.
[[nodiscard]] Json sampleTaskRow(int n);

// Runs the event loop until `task` has finished.
void runToCompletion(QCoro::Task<> task);

// The baseline of a store write: each iteration encrypts `plaintext` under one
// key and writes nonce, ciphertext and tag to a file, synced to disk.
void bareEncryptAndWrite(benchmark::State& state, const QByteArray& plaintext, const QByteArray& aad);
// One such step into the file at `path`; false when the file cannot be written.
[[nodiscard]] bool encryptAndWriteOnce(const QString& path, const QByteArray& key, const QByteArray& plaintext,
                                       const QByteArray& aad);

// Workspaces made by a timed step are freed once the clock has stopped: the
// step ends when its workspace is there.
void timeWorkspaces(benchmark::State& state, const std::function<std::optional<Workspace>()>& make);

// A bare baseline and a measured step timed in turn, so that a slow or fast
// spell of the machine (its speed drifts by half within a run) falls on both
// alike. `bare` answers false and `measured` none to stop the run.
struct Turns {
  double bareMs = 0;
  double measuredMs = 0;
  // How many turns the totals above add up.
  std::int64_t count = 0;
};
[[nodiscard]] Turns timeInTurn(benchmark::State& state, const std::function<bool()>& bare,
                               const std::function<std::optional<Workspace>()>& measured);

// The middle value of `values` (the upper of the two middle ones for an even
// count); 0 for none.
[[nodiscard]] double median(std::vector<double> values);

// A bare baseline and a measured step timed in pairs, one right after the
// other, `rounds` times after `warmups` untimed pairs, so that both see the
// same warm state and the same spells of the machine; which of the two runs
// first alternates every other pair. Each step gets the round's number (the
// warm-up pairs count from -warmups), and `prepare`, when given, runs untimed
// before each pair (to hand a step a fresh copy of its input, say), `after`
// untimed after each step (to close what the step opened). Medians over the
// rounds, in microseconds.
struct PairMedians {
  double bareUs = 0;
  double measuredUs = 0;
};
[[nodiscard]] PairMedians timeInPairs(int rounds, const std::function<void(int)>& bare,
                                      const std::function<void(int)>& measured, int warmups = 5,
                                      const std::function<void(int)>& prepare = {},
                                      const std::function<void(int)>& after = {});

// The console table, keeping each finished run's mean real time per
// iteration (in the run's unit) for the ratio printed after it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // No colour codes: the ratio lines are read by scripts as well as by people.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // None for a run that failed or did not run.
  [[nodiscard]] std::optional<double> timeOf(const std::string& name) const;

 private:
  std::map<std::string, double> _times;
};

// Prints, on a line of its own and flushed,
//   <measured label> <measured> <unit> / <baseline label> <baseline> <unit> = N (target <= T)
// with N = measured / baseline: the one shape of every ratio line, read by
// scripts as well as by people. Answers N.
double printRatio(std::string_view measuredLabel, double measured, std::string_view baselineLabel,
                  double baseline, std::string_view unit, double target);

}  // namespace dravel::bench
