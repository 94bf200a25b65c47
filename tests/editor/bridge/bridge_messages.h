// Messages of the editor page as the bridge's tests send them.
#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

#include "app/models/json/json.h"

namespace dravel::test {

inline constexpr auto kSession = "0123456789abcdef0123456789abcdef0123456789abcdef";
inline constexpr std::int64_t kRevision = 7;
inline constexpr auto kResourceId = "task-42";
inline constexpr std::int64_t kEpoch = 3;
inline constexpr int kPort = 41234;

inline QUrl serverOrigin() { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(kPort)); }
inline QString pageUrl() { return serverOrigin().toString() + QStringLiteral("/index.html"); }

// A well-formed message of `type` with `sequence`, the fields of `extra` added.
inline Json pageMessage(const char* type, std::int64_t sequence, const Json& extra = Json::object()) {
  Json message{{"version", 1},    {"session", kSession}, {"revision", kRevision}, {"resourceId", kResourceId},
               {"epoch", kEpoch}, {"type", type},        {"sequence", sequence}};
  for (const auto& [key, value] : extra.items()) message[key] = value;
  return message;
}

// An open slash menu the bridge accepts.
inline Json openMenuFields() {
  return Json{
      {"open", true},
      {"kind", "slash"},
      {"selected", 1},
      {"items",
       {{{"key", "heading-1"},
         {"icon", "heading-1"},
         {"title", "Título 1"},
         {"detail", "Grande"},
         {"meta", "#"},
         {"statusIcon", "check"}},
        {{"key", "task-list"}, {"icon", "list-checks"}, {"title", "Lista"}, {"detail", ""}, {"meta", ""}},
        {{"key", "quote"},
         {"icon", "quote"},
         {"title", "Cita"},
         {"detail", "Bloque"},
         {"meta", ">"},
         {"statusIcon", nullptr}}}},
      {"tabs",
       {{{"value", "all"}, {"label", "Todo"}, {"icon", "layers"}},
        {{"value", "tasks"}, {"label", "Tareas"}},
        {{"value", "docs"}, {"label", "Documentos"}, {"icon", nullptr}}}},
      {"caret", {{"left", 12.5}, {"top", 30}, {"bottom", 48}, {"right", 99}}},
      {"viewport", {{"width", 800}, {"height", 600.5}}},
      {"empty", "Sin resultados"},
      {"activeTab", "all"}};
}

}  // namespace dravel::test
