// Deterministic record contents shared by the store tests and the writer
// helper, so a record read back can be checked against what was written.
#pragma once

#include <cstdint>
#include <string>

#include "app/models/json/json.h"

namespace dravel::test {

// A snapshot-like map of `tasks` rows, all marked with `generation`.
inline Json generatedSnapshot(std::int64_t generation, int tasks) {
  Json rows = Json::array();
  for (int i = 0; i < tasks; ++i) {
    Json row = Json::object();
    row["id"] = "task-" + std::to_string(i);
    row["title"] = "Tarea número " + std::to_string(i) + " · generación " + std::to_string(generation);
    row["description"] = std::string(160, static_cast<char>('a' + (i + generation) % 26));
    row["timerElapsed"] = generation * 1000 + i;
    row["progress"] = 0.5;
    row["done"] = (i % 3) == 0;
    row["tagIds"] = Json::array({"t1", "t2", "t3"});
    rows.push_back(std::move(row));
  }
  Json map = Json::object();
  map["version"] = 1;
  map["generation"] = generation;
  map["tasks"] = std::move(rows);
  return map;
}

}  // namespace dravel::test
