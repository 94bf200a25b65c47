// Mentions of tasks, documents, groups and sprints: the chip node and the
// rows of the "@" menu, read from the catalogue the host sends.
import Mention from "@tiptap/extension-mention";
import { mergeAttributes } from "@tiptap/core";

export const MENTION_TYPES = ["task", "document", "group", "sprint"];
const STATUS_CLASSES = { pending: "pending", in_progress: "in-progress", completed: "completed" };
export const MENTION_TABS = [
  { value: "all", label: "Todo", icon: "all" },
  { value: "task-item", label: "Tareas", icon: "task-item" },
  { value: "document", label: "Documentos", icon: "document" },
  { value: "group", label: "Grupos", icon: "group" },
];
const TAB_TYPES = { "task-item": ["task"], document: ["document"], group: ["group", "sprint"] };
const MAX_ROWS = 50;

function text(value) {
  return typeof value === "string" ? value : "";
}

function cut(value, limit) {
  return value.length > limit ? value.slice(0, limit) : value;
}

// Folded for matching: lower case, no accents.
export function fold(value) {
  return value.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
}

// Every entry the catalogue offers, workflow tasks and the latest edited
// first; trashed tasks and archived groups are left out.
export function mentionEntries(projection) {
  const p = projection && typeof projection === "object" ? projection : {};
  const list = (key) => (Array.isArray(p[key]) ? p[key].filter((row) => row && typeof row === "object") : []);
  const workflow = new Set(list("workflowItems").filter((w) => w.type === "task").map((w) => w.itemId));
  for (const id of Array.isArray(p.workflowTaskIds) ? p.workflowTaskIds : []) workflow.add(id);
  const groups = new Map(list("taskGroups").map((g) => [g.id, g]));
  const entries = [];
  const push = (type, row, title, extra) => {
    const id = text(row.id);
    if (!id || id.length > 128) return;
    entries.push({
      type,
      id,
      title: text(title) || "Sin título",
      editedAt: Number.isFinite(row.editedAt) ? row.editedAt : 0,
      workflow: type === "task" && workflow.has(id),
      status: "",
      groupId: "",
      ...extra,
    });
  };
  for (const task of list("tasks")) {
    if (task.status === "trash") continue;
    const status = text(task.status);
    const group = groups.get(task.groupId);
    push("task", task, task.title, {
      status,
      groupId: text(task.groupId),
      meta: group ? text(group.title) : "",
    });
  }
  for (const doc of list("documents")) push("document", doc, doc.title, { meta: "Documento" });
  for (const group of list("taskGroups")) {
    if (group.archived === true) continue;
    push("group", group, group.title, { meta: "Grupo" });
  }
  for (const sprint of list("sprints")) {
    const group = groups.get(sprint.groupId);
    if (group && group.archived === true) continue;
    push("sprint", sprint, sprint.name, { groupId: text(sprint.groupId), meta: "Sprint" });
  }
  return entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => b.entry.workflow - a.entry.workflow || b.entry.editedAt - a.entry.editedAt || a.index - b.index)
    .map(({ entry }) => entry);
}

const TYPE_ICONS = { task: "task-item", document: "document", group: "group", sprint: "group" };
const TYPE_DETAILS = { task: "Tarea", document: "Documento", group: "Grupo", sprint: "Sprint" };

export function statusIcon(status) {
  if (status === "completed") return "status-completed";
  if (status === "in_progress") return "status-in_progress";
  return "";
}

// The rows of the "@" menu for `query` under the tab `tab`.
export function mentionRows(entries, query, tab) {
  const types = TAB_TYPES[tab];
  const wanted = fold(query.trim());
  const rows = [];
  for (const entry of entries) {
    if (types && !types.includes(entry.type)) continue;
    if (wanted && !fold(entry.title).includes(wanted)) continue;
    rows.push({
      key: cut(`${entry.type}:${entry.id}`, 140),
      icon: TYPE_ICONS[entry.type],
      title: cut(entry.title, 200),
      detail: TYPE_DETAILS[entry.type],
      meta: cut(entry.meta || "", 60),
      statusIcon: entry.type === "task" ? statusIcon(entry.status) : "",
      entry,
    });
    if (rows.length === MAX_ROWS) break;
  }
  return rows;
}

// The attributes a new chip carries for `entry`.
export function mentionAttributes(entry) {
  return {
    id: entry.id,
    label: entry.title,
    mentionType: entry.type,
    status: STATUS_CLASSES[entry.status] ? entry.status : null,
    groupId: entry.groupId || null,
  };
}

function chipAttributes(attrs) {
  const classes = ["mention-chip"];
  if (STATUS_CLASSES[attrs.status]) classes.push(`mention-status-${STATUS_CLASSES[attrs.status]}`);
  const out = {
    class: classes.join(" "),
    "data-type": "mention",
    "data-id": attrs.id,
    "data-mention-id": attrs.id,
    "data-label": attrs.label || "",
  };
  if (attrs.mentionType) out["data-mention-type"] = attrs.mentionType;
  if (attrs.status) out["data-mention-status"] = attrs.status;
  if (attrs.groupId) out["data-mention-group"] = attrs.groupId;
  out["data-mention-suggestion-char"] = "@";
  out.role = "button";
  out.tabindex = "0";
  out["aria-label"] = attrs.label || "";
  return out;
}

// The chip node. `current(attrs)` gives the title and status the catalogue
// holds now, shown without touching the document; `open(attrs)` follows a
// chip; `suggestion` is the "@" menu.
export function mentionNode({ current, open, suggestion }) {
  const views = new Set();
  const node = Mention.extend({
    addAttributes() {
      const attr = (name, html) => ({
        default: null,
        parseHTML: (element) => element.getAttribute(html) || null,
        renderHTML: () => ({}),
      });
      return {
        id: {
          default: null,
          parseHTML: (element) => element.getAttribute("data-id") || element.getAttribute("data-mention-id"),
          renderHTML: () => ({}),
        },
        label: {
          default: null,
          parseHTML: (element) => element.getAttribute("data-label") || "",
          renderHTML: () => ({}),
        },
        mentionType: attr("mentionType", "data-mention-type"),
        status: attr("status", "data-mention-status"),
        groupId: attr("groupId", "data-mention-group"),
      };
    },
    parseHTML() {
      return [{ tag: 'span[data-type="mention"]' }, { tag: "span.mention-chip" }];
    },
    renderHTML({ node: chip }) {
      return ["span", mergeAttributes(chipAttributes(chip.attrs)), `@${chip.attrs.label || ""}`];
    },
    renderText({ node: chip }) {
      return `@${chip.attrs.label || ""}`;
    },
    addNodeView() {
      return ({ node: chip }) => {
        const dom = document.createElement("span");
        let attrs = chip.attrs;
        const view = {
          refresh() {
            const now = current(attrs);
            const shown = { ...attrs, label: now.title || attrs.label, status: now.status ?? attrs.status };
            const rendered = chipAttributes(shown);
            for (const [name, value] of Object.entries(rendered)) dom.setAttribute(name, value);
            if (!shown.status) dom.removeAttribute("data-mention-status");
            dom.classList.toggle("mention-missing", now.missing === true);
            dom.textContent = `@${shown.label || ""}`;
          },
        };
        dom.addEventListener("mousedown", (event) => {
          if (event.button === 0) event.preventDefault();
        });
        dom.addEventListener("click", (event) => {
          event.preventDefault();
          open(attrs);
        });
        dom.addEventListener("keydown", (event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            open(attrs);
          }
        });
        views.add(view);
        view.refresh();
        return {
          dom,
          update: (updated) => {
            if (updated.type.name !== "mention") return false;
            attrs = updated.attrs;
            view.refresh();
            return true;
          },
          destroy: () => views.delete(view),
          ignoreMutation: () => true,
          stopEvent: (event) => event.type === "click" || (event.type === "keydown" && event.key === "Enter"),
        };
      };
    },
  }).configure({ suggestion, deleteTriggerWithBackspace: true });
  return { node, refreshAll: () => views.forEach((view) => view.refresh()) };
}
