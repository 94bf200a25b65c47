#include "app/data/queue/task_merge.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json j(const char* text) { return Json::parse(text); }

std::string rebasedText(const char* base, const char* patch, const char* remote, const char* taskId = "t1") {
  const RebasedTaskPatch rebased = rebaseTaskPatch(j(base), j(patch), j(remote), QString::fromLatin1(taskId));
  return json::compact(rebased.base) + " " + json::compact(rebased.patch);
}

TEST(NormalizeField, CanonicalForms) {
  struct Case {
    const char* key;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"content", "null", R"("")"},
      {"content", R"({"b":null,"a":1.0})", R"({"b":null,"a":1.0})"},
      {"dueDate", R"("")", "null"},
      {"description", R"("")", "null"},
      {"blockingReason", R"("")", "null"},
      {"title", R"("")", R"("")"},
      {"title", "5.0", "5"},
      {"title", "-0.0", "0"},
      {"title", "5.5", "5.5"},
      {"dueDate", R"("2024-05-01")", R"("2024-05-01")"},
      {"dueDate", R"("2024-05-01T00:00:00.000Z")", R"("2024-05-01")"},
      {"dueDate", R"("2024-05-01T23:30:00-02:00")", R"("2024-05-02")"},
      {"dueDate", R"("pronto")", R"("pronto")"},
      {"tagIds", R"(["b","a","c"])", R"(["a","b","c"])"},
      {"assigneeUserIds", R"(["u2","u10","u1"])", R"(["u1","u10","u2"])"},
      {"watchers", R"(["b","a"])", R"(["b","a"])"},
      {"subtasks", R"([{"title":"x","order":2.0,"updatedAt":"z","id":"s1","description":""}])",
       R"([{"description":null,"id":"s1","order":2,"title":"x"}])"},
      {"meta", R"({"b":{"y":1,"x":null},"_id":"q","__v":3,"a":true,"completion":5})",
       R"({"a":true,"b":{"y":1}})"},
      {"flag", "true", "true"},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(json::compact(normalizeField(j(t.value), t.key)), t.expected) << t.key << " " << t.value;
  }
}

TEST(NormalizeField, ALocalDueDateTimeTakesItsUtcDate) {
  test::ScopedTimeZone zone("Asia/Tokyo");
  EXPECT_EQ(json::compact(normalizeField(j(R"("2024-05-01T05:00:00")"), "dueDate")), R"("2024-04-30")");
}

TEST(FieldEquals, EqualityRules) {
  struct Case {
    const char* key;
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"title", R"("Hola")", R"("Hola")", true},
      {"title", R"("Hola")", R"("hola")", false},
      {"dueDate", R"("2024-05-01")", R"("2024-05-01T00:00:00.000Z")", true},
      {"dueDate", R"("2024-05-01")", R"("2024-05-01T23:30:00-02:00")", false},
      {"dueDate", R"("")", "null", true},
      {"description", R"("")", "null", true},
      {"content", "null", R"("")", true},
      {"content", R"("")", R"(" ")", false},
      {"tagIds", R"(["b","a"])", R"(["a","b"])", true},
      {"labels", R"(["b","a"])", R"(["a","b"])", false},
      {"timerElapsed", "5.0", "5", true},
      {"timerElapsed", "5.1", "5", false},
      {"recurrence", R"({"unit":"day","interval":1,"x":null,"updatedAt":"1"})",
       R"({"interval":1,"unit":"day"})", true},
      {"recurrence", R"({"interval":1})", R"({"interval":2})", false},
      {"isBlocked", "false", "null", false},
      {"title", R"("5")", "5", false},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(fieldEquals(t.key, j(t.a), j(t.b)), t.equal) << t.key << " " << t.a << " " << t.b;
  }
}

TEST(SubtasksEquivalent, ReferenceAgainstCandidate) {
  struct Case {
    const char* reference;
    const char* candidate;
    bool equivalent;
  };
  const Case cases[] = {
      {"null", "[]", true},
      {"[]", "null", false},
      {"null", "null", true},
      {"[]", R"("x")", false},
      {R"("x")", "[]", false},
      {R"([{"id":"a","title":"A"}])",
       R"([{"id":"a","title":"A","parentTaskId":"zz","updatedAt":"q","x":null}])", true},
      {R"([{"id":"a","title":"A","status":"done"}])", R"([{"id":"a","title":"A"}])", true},
      {R"([{"id":"a","title":"A"}])", R"([{"id":"a","title":"A","status":"done"}])", false},
      {R"([{"id":"a"},{"id":"b"}])", R"([{"id":"b"},{"id":"a"}])", true},
      {R"([{"id":"a"},{"id":"b"}])", R"([{"id":"a"}])", false},
      {R"([{"id":"a"}])", R"([{"id":"a"},{"title":"no id"}])", false},
      {R"([{"id":"a"}])", R"([{"id":"b"}])", false},
      {R"([{"id":"a","order":1}])", R"([{"id":"a","order":1.0}])", true},
      {R"([{"id":"a","title":"old"},{"id":"a","title":"new"}])", R"([{"id":"a","title":"new"}])", true},
      {R"([{"id":"a"},{"id":"b"}])", R"([{"id":"a"},{"id":"a"}])", false},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(subtasksEquivalent(j(t.reference), j(t.candidate)), t.equivalent)
        << t.reference << " ~ " << t.candidate;
  }
  EXPECT_TRUE(taskFieldConfirmed("subtasks", j("null"), j("[]")));
  EXPECT_TRUE(taskFieldConfirmed("tagIds", j(R"(["a","b"])"), j(R"(["b","a"])")));
}

TEST(MergeSubtasks, RemoteAndLocalEditsOfOneSubtaskCombine) {
  const Json merged =
      mergeSubtasks(j(R"([{"id":"a","title":"A","status":"pending","order":0}])"),
                    j(R"([{"id":"a","title":"A","status":"completed","order":0}])"),
                    j(R"([{"id":"a","title":"A2","status":"pending","order":0,"extra":1}])"), "t1");
  EXPECT_EQ(json::compact(merged),
            R"([{"id":"a","title":"A2","status":"completed","order":0,"parentTaskId":"t1"}])");
}

TEST(MergeSubtasks, ALocalClearRemovesTheKey) {
  const Json merged = mergeSubtasks(
      j(R"([{"id":"a","urgency":"high","dueDate":"2024-01-01"}])"), j(R"([{"id":"a","urgency":null}])"),
      j(R"([{"id":"a","urgency":"high","dueDate":"2024-02-02","parentTaskId":"p"}])"), "t1");
  EXPECT_EQ(json::compact(merged), R"([{"id":"a","parentTaskId":"p","order":0}])");
}

TEST(MergeSubtasks, ADeletionOnEitherSideWins) {
  const char* base = R"([{"id":"a","order":0},{"id":"b","order":1}])";
  const Json localDeleted =
      mergeSubtasks(j(base), j(R"([{"id":"a","order":0}])"),
                    j(R"([{"id":"a","order":0},{"id":"b","title":"edited","order":1}])"), "t1");
  EXPECT_EQ(json::compact(localDeleted), R"([{"id":"a","order":0,"parentTaskId":"t1"}])");
  const Json remoteDeleted =
      mergeSubtasks(j(base), j(R"([{"id":"a","order":0},{"id":"b","title":"mine","order":1}])"),
                    j(R"([{"id":"a","order":0}])"), "t1");
  EXPECT_EQ(json::compact(remoteDeleted), R"([{"id":"a","order":0,"parentTaskId":"t1"}])");
}

TEST(MergeSubtasks, ALocalAdditionFollowsItsLocalPredecessorAndTheServersAdditions) {
  const Json merged =
      mergeSubtasks(j(R"([{"id":"a","order":0},{"id":"b","order":1}])"),
                    j(R"([{"id":"a","order":0},{"id":"n","title":"new","order":1},
                                          {"id":"b","order":2}])"),
                    j(R"([{"id":"a","order":0},{"id":"x","order":1},{"id":"b","order":2}])"), "t1");
  EXPECT_EQ(
      json::compact(merged),
      R"([{"id":"a","order":0,"parentTaskId":"t1"},{"id":"x","order":1,"parentTaskId":"t1"},)"
      R"({"id":"n","title":"new","order":2,"parentTaskId":"t1"},{"id":"b","order":3,"parentTaskId":"t1"}])");
}

TEST(MergeSubtasks, ALocalReorderWinsAndRenumbers) {
  const Json merged =
      mergeSubtasks(j(R"([{"id":"a","order":0},{"id":"b","order":1},{"id":"c","order":2}])"),
                    j(R"([{"id":"c","order":0},{"id":"a","order":1},{"id":"b","order":2}])"),
                    j(R"([{"id":"a","order":0},{"id":"b","order":1},{"id":"c","order":2},{"id":"y","order":3},
            {"id":"old","status":"trash","order":9}])"),
                    "t1");
  EXPECT_EQ(json::compact(merged),
            R"([{"id":"c","order":0,"parentTaskId":"t1"},{"id":"y","order":1,"parentTaskId":"t1"},)"
            R"({"id":"old","status":"trash","order":9,"parentTaskId":"t1"},)"
            R"({"id":"a","order":2,"parentTaskId":"t1"},{"id":"b","order":3,"parentTaskId":"t1"}])");
}

TEST(MergeSubtasks, OrdersFollowThePositionWhereTheyAreMissing) {
  const Json merged = mergeSubtasks(j("null"), j(R"([{"id":"a"},"junk",{"id":7},{"id":"b","order":"1"}])"),
                                    j(R"("not a list")"), "t1");
  EXPECT_EQ(json::compact(merged),
            R"([{"id":"a","parentTaskId":"t1","order":0},{"id":"b","order":1,"parentTaskId":"t1"}])");
}

TEST(RebaseTaskPatch, KeysTheServerHoldsOrThePatchDoesNotChangeDropOut) {
  EXPECT_EQ(rebasedText(R"({"title":"A"})", R"({"title":"B"})", R"({"title":"B"})"), "{} {}");
  EXPECT_EQ(rebasedText(R"({"title":"A","status":"pending"})", R"({"title":"A","status":"completed"})",
                        R"({"title":"Z","status":"pending"})"),
            R"({"status":"pending"} {"status":"completed"})");
  EXPECT_EQ(rebasedText(R"({"description":"x"})", R"({"description":""})", R"({"title":"T"})"), "{} {}");
  EXPECT_EQ(rebasedText(R"({})", R"({"content":null})", R"({"content":""})"), "{} {}");
  EXPECT_EQ(rebasedText(R"({})", R"({"timerElapsed":5.0})", R"({"timerElapsed":5})"), "{} {}");
  EXPECT_EQ(rebasedText(R"({"tagIds":["a"]})", R"({"tagIds":["b","a"]})", R"({"tagIds":["a","b"]})"),
            "{} {}");
  EXPECT_EQ(rebasedText(R"({"dueDate":"2024-04-01"})", R"({"dueDate":"2024-05-01"})",
                        R"({"dueDate":"2024-05-01T23:30:00-02:00"})"),
            R"({"dueDate":"2024-05-01T23:30:00-02:00"} {"dueDate":"2024-05-01"})");
}

TEST(RebaseTaskPatch, TheNewBaseKeepsUnpatchedKeysAndTakesTheServersValues) {
  EXPECT_EQ(
      rebasedText(R"({"userId":"u1","title":"A"})", R"({"title":"B","urgency":"high"})", R"({"title":"C"})"),
      R"({"userId":"u1","title":"C","urgency":null} {"title":"B","urgency":"high"})");
  EXPECT_EQ(rebasedText("null", R"({"title":"B"})", "[]"), R"({"title":null} {"title":"B"})");
}

TEST(RebaseTaskPatch, SubtasksAreMerged) {
  const char* base = R"({"subtasks":[{"id":"a","title":"A","status":"pending","order":0}]})";
  const char* patch = R"({"subtasks":[{"id":"a","title":"A","status":"completed","order":0}]})";
  const char* remote = R"({"subtasks":[{"id":"a","title":"A2","status":"pending","order":0}]})";
  EXPECT_EQ(rebasedText(base, patch, remote),
            R"({"subtasks":[{"id":"a","title":"A2","status":"pending","order":0}]} )"
            R"({"subtasks":[{"id":"a","title":"A2","status":"completed","order":0,"parentTaskId":"t1"}]})");
  // The server already holds the merged list.
  EXPECT_EQ(
      rebasedText(base, patch, R"({"subtasks":[{"id":"a","title":"A","status":"completed","order":0}]})"),
      "{} {}");
  // Nothing on the server yet: the new base is an empty list.
  EXPECT_EQ(rebasedText("{}", R"({"subtasks":[{"id":"n","title":"N"}]})", "{}"),
            R"({"subtasks":[]} {"subtasks":[{"id":"n","title":"N","parentTaskId":"t1","order":0}]})");
}

// Generated values for the properties: texts, numbers written either way,
// dates in both forms, lists of ids and nested maps.
class Generator {
 public:
  explicit Generator(unsigned seed) : _random(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

  Json value(const std::string& key) {
    if (key == "tagIds" || key == "assigneeUserIds") {
      Json ids = Json::array();
      for (int i = below(4); i > 0; --i) ids.push_back("id" + std::to_string(below(5)));
      return ids;
    }
    if (key == "dueDate") {
      const std::string day = "2024-05-0" + std::to_string(1 + below(3));
      switch (below(4)) {
        case 0:
          return day;
        case 1:
          return day + "T" + (below(2) ? "23:30:00-02:00" : "00:00:00.000Z");
        case 2:
          return "";
        default:
          return nullptr;
      }
    }
    switch (below(6)) {
      case 0:
        return nullptr;
      case 1:
        return below(2) ? Json(below(3)) : Json(static_cast<double>(below(3)));
      case 2:
        return below(3) == 0 ? std::string() : "v" + std::to_string(below(3));
      case 3:
        return below(2) == 0;
      case 4:
        return Json{{"b", below(2)}, {"a", below(2) ? Json(nullptr) : Json("x")}};
      default:
        return Json::array({below(2), "w"});
    }
  }

  std::string key() {
    static const char* keys[] = {"title",      "description",     "content", "dueDate",
                                 "tagIds",     "assigneeUserIds", "urgency", "timerElapsed",
                                 "recurrence", "blockingReason"};
    return keys[below(10)];
  }

  Json map(int size) {
    Json m = Json::object();
    for (int i = 0; i < size; ++i) m[key()] = value("");
    for (auto& [k, v] : m.items()) v = value(k);
    return m;
  }

 private:
  std::mt19937 _random;
};

TEST(RebaseTaskPatchProperties, ARemoteHoldingEveryPatchedValueLeavesNothing) {
  Generator gen(1101);
  for (int i = 0; i < 400; ++i) {
    const Json base = gen.map(gen.below(5));
    const Json patch = gen.map(1 + gen.below(5));
    Json remote = gen.map(gen.below(5));
    for (const auto& [key, value] : patch.items()) remote[key] = value;
    const RebasedTaskPatch rebased = rebaseTaskPatch(base, patch, remote, "t1");
    EXPECT_TRUE(rebased.patch.empty())
        << base.dump() << " " << patch.dump() << " -> " << rebased.patch.dump();
  }
}

TEST(RebaseTaskPatchProperties, ARemoteEqualToTheBaseKeepsTheRealChanges) {
  Generator gen(2202);
  for (int i = 0; i < 400; ++i) {
    const Json base = gen.map(gen.below(6));
    const Json patch = gen.map(1 + gen.below(5));
    const RebasedTaskPatch rebased = rebaseTaskPatch(base, patch, base, "t1");
    std::vector<std::string> expected;
    for (const auto& [key, value] : patch.items()) {
      const Json before = base.contains(key) ? base.at(key) : Json();
      if (!fieldEquals(key, before, value)) expected.push_back(key);
    }
    std::vector<std::string> kept;
    for (const auto& [key, value] : rebased.patch.items()) {
      kept.push_back(key);
      EXPECT_EQ(value, patch.at(key));
    }
    EXPECT_EQ(kept, expected) << base.dump() << " " << patch.dump();
  }
}

TEST(MergeSubtasksProperties, AnUntouchedLocalListYieldsTheRemoteList) {
  Generator gen(3303);
  const char* statuses[] = {"pending", "completed", "trash"};
  auto items = [&](int count, int firstOrder) {
    Json list = Json::array();
    std::vector<int> ids(8);
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(static_cast<unsigned>(gen.below(100000))));
    int order = firstOrder;
    for (int i = 0; i < count; ++i) {
      Json item = {{"id", "s" + std::to_string(ids[static_cast<std::size_t>(i)])}};
      if (gen.below(3)) item["title"] = "T" + std::to_string(gen.below(3));
      if (gen.below(2)) item["status"] = statuses[gen.below(3)];
      if (gen.below(3) == 0) item["dueDate"] = gen.below(2) ? Json("2024-05-01") : Json(nullptr);
      if (gen.below(4) == 0) item["parentTaskId"] = "p";
      if (gen.below(4) == 0) item["updatedAt"] = "x";
      order += 1 + gen.below(3);
      item["order"] = gen.below(2) ? Json(order) : Json(static_cast<double>(order) + 0.5);
      list.push_back(item);
    }
    return list;
  };
  for (int i = 0; i < 400; ++i) {
    const Json base = items(gen.below(6), 0);
    Json remote = items(gen.below(6), gen.below(3));
    // Some of the base's subtasks survive on the server, edited or not.
    for (const Json& item : base) {
      if (gen.below(2) && remote.size() < 8) {
        bool taken = false;
        for (const Json& other : remote) taken = taken || other["id"] == item["id"];
        if (!taken) {
          Json kept = item;
          if (gen.below(2)) kept["title"] = "edited";
          kept["order"] = remote.empty() ? 0 : remote.back()["order"].get<double>() + 1;
          remote.push_back(kept);
        }
      }
    }
    const Json merged = mergeSubtasks(base, base, remote, "t1");
    EXPECT_TRUE(subtasksEquivalent(remote, merged)) << remote.dump() << "\n -> " << merged.dump();
  }
}

}  // namespace
}  // namespace dravel
