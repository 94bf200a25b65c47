// Screenshots of the built page in headless Chromium behind a host that
// accepts every message: light and dark, 1280 and 600 wide, with the "@"
// menu open and read-only.
//   node screenshots.mjs OUT_DIR      (needs Debian's chromium)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || "");
if (!process.argv[2]) {
  console.error("usage: node screenshots.mjs OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const sample =
  '<h1>Plan de lanzamiento</h1><p>Revisar con <strong>el equipo</strong> el <em>informe</em> de ' +
  '<span class="mention-chip" data-type="mention" data-id="t1" data-mention-id="t1" data-label="Informe" data-mention-type="task">@Informe</span>' +
  ' y el <a href="https://example.com">borrador</a>. <span style="color: #ef4444">Urgente</span>.</p>' +
  '<ul data-type="taskList">' +
  ["pending", "in_progress", "completed", "cancelled"]
    .map((s, i) => `<li data-type="taskItem" data-state="${s}"><p>${["Preparar notas", "Escribir resumen", "Enviar invitaciones", "Reservar sala"][i]}</p></li>`)
    .join("") +
  '</ul><blockquote><p>Las fechas pueden moverse una semana.</p></blockquote><p data-indent="1">[x] Línea antigua</p>' +
  '<pre><code class="language-js">publicar({ fecha: "2027-01-15" });</code></pre>' +
  "<table><tbody><tr><th><p>Tarea</p></th><th><p>Responsable</p></th></tr><tr><td><p>Notas</p></td><td><p>Ana</p></td></tr></tbody></table>";
const projection = {
  tasks: [
    { id: "t1", title: "Informe trimestral", status: "in_progress", groupId: "g1", editedAt: 10 },
    { id: "t2", title: "Cerrar presupuesto", status: "completed", groupId: "g1", editedAt: 30 },
    { id: "t3", title: "Preparar demo", status: "pending", groupId: "g1", editedAt: 1 },
  ],
  documents: [{ id: "d1", title: "Acta de la reunión", editedAt: 20 }],
  taskGroups: [{ id: "g1", title: "Lanzamiento", archived: false, editedAt: 5 }],
  sprints: [],
  workflowItems: [{ type: "task", itemId: "t3" }],
  workflowTaskIds: ["t3"],
};
const palettes = {
  light: { bg: "#fafaf7", surface: "#f2f1ec", hover: "#e9e7e0", text: "#1f1e1b", secondary: "#5d5a53", muted: "#8c887f", border: "#dcd9d0", line: "#e6e4dc", accent: "#5b4bd6", accentSoft: "rgba(91,75,214,0.1)" },
  dark: { bg: "#161615", surface: "#1e1e1c", hover: "#2a2a27", text: "#ecebe6", secondary: "#b1aea6", muted: "#7f7c75", border: "#34332f", line: "#2a2926", accent: "#8b7cf6", accentSoft: "rgba(139,124,246,0.16)" },
};

const work = fs.mkdtempSync(path.join(os.tmpdir(), "dravel-page-shots-"));
fs.copyFileSync(path.join(here, "bundle/editor.js"), path.join(work, "editor.js"));
fs.copyFileSync(path.join(here, "bundle/editor.css"), path.join(work, "editor.css"));
const session = "a".repeat(48);
const host = `document.addEventListener("dravel:call", (e) => { const c = JSON.parse(e.detail);
  setTimeout(() => document.dispatchEvent(new CustomEvent("dravel:reply", { detail: JSON.stringify({ id: c.id, reply: { accepted: true } }) })), 0); });`;

function page(name, { theme, menu, readOnly }) {
  const html = readOnly ? sample + "<div>x</div>" : sample;
  const init = { version: 1, session, revision: 1, mode: "resource", resourceId: "t9", epoch: 1, enableWrite: true, nativeChrome: false, projection, html };
  const after = menu
    ? `const ed = document.querySelector(".ProseMirror").editor; ed.commands.focus("end"); ed.commands.insertContent(" @in");`
    : "";
  fs.writeFileSync(
    path.join(work, `${name}.html`),
    `<!doctype html><html lang="es" data-theme="dark" class="dark"><head><meta charset="utf-8"><link rel="stylesheet" href="editor.css"></head>` +
      `<body><div id="root"></div><script>${host}</script><script src="editor.js"></script><script>` +
      `dravelInitialize(${JSON.stringify(init)}); dravelSetTheme(${JSON.stringify(session)}, ${JSON.stringify(theme)});` +
      `dravelSetPalette(${JSON.stringify(session)}, ${JSON.stringify(palettes[theme.startsWith("dark") ? "dark" : "light"])}); ${after}</script></body></html>`,
  );
}

const shots = [];
for (const theme of ["light", "dark"])
  for (const width of [1280, 600]) {
    const name = `editor-${theme}-${width}`;
    page(name, { theme });
    shots.push([name, width]);
    page(`${name}-menu`, { theme, menu: true });
    shots.push([`${name}-menu`, width]);
  }
page("editor-light-1280-read-only", { theme: "light", readOnly: true });
shots.push(["editor-light-1280-read-only", 1280]);

for (const [name, width] of shots) {
  execFileSync("chromium", ["--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", `--window-size=${width},760`,
    "--virtual-time-budget=2000", `--screenshot=${path.join(out, name + ".png")}`, `file://${path.join(work, name + ".html")}`], { stdio: "ignore" });
  console.log(path.join(out, name + ".png"));
}
fs.rmSync(work, { recursive: true });
