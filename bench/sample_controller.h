// A signed-in controller holding a large sample workspace, for benchmarks
// that measure what a live change costs the controller and its screens.
#pragma once

#include <QDate>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/records/workspace.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel::bench {

// `taskCount` sample tasks, each also in the calendar, and `workflowCount`
// of them in the workflow list; with `dueFrom`, the due dates spread over
// the 42 days from it.
[[nodiscard]] Workspace sampleTaskWorkspace(int taskCount, int workflowCount,
                                            std::optional<QDate> dueFrom = std::nullopt);

// "task:updated" frames for `count` tasks spread over `taskCount`, with a
// title that differs between round 0 and round 1.
[[nodiscard]] std::vector<std::string> taskUpdatedFrames(int count, int taskCount, int round);

class SampleController {
 public:
  // The controller holds `workspace` itself, as after a load.
  explicit SampleController(Workspace workspace);

  [[nodiscard]] DravelController& controller() { return _controller; }
  // Reads the frame, applies it and notifies as the live link does; false
  // when it was not applied.
  bool apply(const std::string& frame);

 private:
  DravelController _controller;
};

}  // namespace dravel::bench
