// What the page draws when the host has no chrome: the toolbar and the
// "/" and "@" menus, in Spanish.
import { icon } from "./icons.js";

export const TOOLS = [
  { name: "slash", label: "Insertar bloque" },
  { name: "mention", label: "Mencionar" },
  { name: "heading", label: "Título" },
  { name: "bold", label: "Negrita" },
  { name: "italic", label: "Cursiva" },
  { name: "ul", label: "Lista" },
  { name: "task", label: "Checklist" },
  { name: "quote", label: "Cita" },
  { name: "code", label: "Código" },
  { name: "table", label: "Tabla" },
  { name: "outdent", label: "Quitar sangría" },
  { name: "indent", label: "Sangría" },
  { name: "undo", label: "Deshacer" },
  { name: "redo", label: "Rehacer" },
];
const SEPARATED_AFTER = new Set(["mention", "italic", "table", "indent"]);
const HEADING_ICONS = ["heading", "h1", "h2", "h3"];

export class Toolbar {
  constructor(doc, run) {
    this.doc = doc;
    this.element = doc.createElement("div");
    this.element.className = "dv-toolbar";
    this.element.setAttribute("role", "toolbar");
    this.element.setAttribute("aria-label", "Formato");
    this.buttons = new Map();
    for (const tool of TOOLS) {
      const button = doc.createElement("button");
      button.type = "button";
      button.className = "dv-tool";
      button.dataset.tool = tool.name;
      button.setAttribute("aria-label", tool.label);
      button.title = tool.label;
      button.append(icon(doc, tool.name));
      // The editor keeps the focus and the selection.
      button.addEventListener("mousedown", (event) => event.preventDefault());
      button.addEventListener("click", () => run(tool.name));
      this.element.append(button);
      this.buttons.set(tool.name, button);
      if (SEPARATED_AFTER.has(tool.name)) {
        const separator = doc.createElement("span");
        separator.className = "dv-separator";
        separator.setAttribute("aria-hidden", "true");
        this.element.append(separator);
      }
    }
    this.heading = -1;
  }

  show(state) {
    for (const [name, button] of this.buttons) {
      const active = state.active.includes(name) || (name === "heading" && state.heading > 0);
      button.classList.toggle("active", active);
      button.setAttribute("aria-pressed", active ? "true" : "false");
      button.disabled = state.disabled.includes(name);
    }
    if (this.heading !== state.heading) {
      this.heading = state.heading;
      const button = this.buttons.get("heading");
      const label = state.heading > 0 ? `Título ${state.heading}` : "Título";
      button.setAttribute("aria-label", label);
      button.title = label;
      button.replaceChildren(icon(this.doc, HEADING_ICONS[state.heading] || "heading"));
    }
  }
}

export class MenuView {
  constructor(doc, { filter, pick }) {
    this.doc = doc;
    this.filter = filter;
    this.pick = pick;
    this.element = doc.createElement("div");
    this.element.className = "dv-menu";
    this.element.hidden = true;
    this.element.addEventListener("mousedown", (event) => event.preventDefault());
  }

  show(menu) {
    const doc = this.doc;
    const box = this.element;
    if (!menu) {
      box.hidden = true;
      box.replaceChildren();
      return;
    }
    box.hidden = false;
    box.dataset.kind = menu.kind;
    const parts = [];
    if (menu.tabs.length) {
      const tabs = doc.createElement("div");
      tabs.className = "dv-menu-tabs";
      tabs.setAttribute("role", "tablist");
      for (const tab of menu.tabs) {
        const button = doc.createElement("button");
        button.type = "button";
        button.className = "dv-menu-tab";
        button.dataset.value = tab.value;
        button.setAttribute("role", "tab");
        button.setAttribute("aria-selected", tab.value === menu.activeTab ? "true" : "false");
        if (tab.icon) button.append(icon(doc, tab.icon));
        const label = doc.createElement("span");
        label.textContent = tab.label;
        button.append(label);
        button.addEventListener("click", () => this.filter(tab.value));
        tabs.append(button);
      }
      parts.push(tabs);
    }
    if (menu.rows.length) {
      const list = doc.createElement("div");
      list.className = "dv-menu-list";
      list.setAttribute("role", "listbox");
      menu.rows.forEach((row, index) => {
        const item = doc.createElement("div");
        item.className = "dv-menu-row";
        item.dataset.key = row.key;
        item.setAttribute("role", "option");
        item.setAttribute("aria-selected", index === menu.selected ? "true" : "false");
        item.append(icon(doc, row.icon));
        const title = doc.createElement("span");
        title.className = "dv-menu-title";
        title.textContent = row.title;
        item.append(title);
        if (row.statusIcon) {
          const status = icon(doc, row.statusIcon);
          status.classList.add("dv-status", row.statusIcon);
          item.append(status);
        }
        if (row.meta) {
          const meta = doc.createElement("span");
          meta.className = "dv-menu-meta";
          meta.textContent = row.meta;
          item.append(meta);
        }
        item.addEventListener("click", () => this.pick(index));
        list.append(item);
      });
      parts.push(list);
    } else {
      const empty = doc.createElement("div");
      empty.className = "dv-menu-empty";
      empty.textContent = menu.empty;
      parts.push(empty);
    }
    box.replaceChildren(...parts);
    this.place(menu.caret);
    const selected = box.querySelector('.dv-menu-row[aria-selected="true"]');
    if (selected && typeof selected.scrollIntoView === "function") selected.scrollIntoView({ block: "nearest" });
  }

  // Below the caret when it fits, else above; always inside the window.
  place(caret) {
    const box = this.element;
    const view = this.doc.defaultView;
    const width = Math.min(340, Math.max(view.innerWidth - 16, 0));
    const height = box.offsetHeight || 0;
    const below = caret.bottom + 4;
    const top = below + height <= view.innerHeight - 8 || caret.top - 4 - height < 8 ? below : caret.top - 4 - height;
    const left = Math.max(8, Math.min(caret.left, view.innerWidth - width - 8));
    box.style.width = `${width}px`;
    box.style.left = `${left}px`;
    box.style.top = `${Math.max(8, top)}px`;
  }
}
