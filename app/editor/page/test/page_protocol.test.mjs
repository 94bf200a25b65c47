import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { openPage, initObject, SESSION } from "./page_harness.mjs";

const cases = JSON.parse(fs.readFileSync(new URL("./content_gate_cases.json", import.meta.url), "utf8"));
const projection = {
  tasks: [
    { id: "t1", title: "Informe", status: "in_progress", groupId: "g1", editedAt: 10 },
    { id: "t2", title: "Cerrada", status: "completed", groupId: "g1", editedAt: 30 },
    { id: "t3", title: "Flujo", status: "pending", groupId: "g1", editedAt: 1 },
  ],
  documents: [{ id: "d1", title: "Acta", editedAt: 20 }],
  taskGroups: [{ id: "g1", title: "Equipo", archived: false, editedAt: 5 }, { id: "g2", title: "Viejo", archived: true, editedAt: 50 }],
  sprints: [],
  workflowItems: [{ type: "task", itemId: "t3" }],
  workflowTaskIds: ["t3"],
};

async function started(init = {}, options = {}) {
  const page = await openPage(options);
  assert.equal(page.window.dravelInitialize(initObject(init)), "ok");
  await page.settle(30);
  page.editor = page.window.document.querySelector(".ProseMirror").editor;
  return page;
}

test('"ready" goes first with sequence 1 and the envelope; read-only content lists its issues', async () => {
  const page = await started({ html: "<p>hola</p>" });
  assert.deepEqual(page.host.messages[0], {
    version: 1, session: SESSION, revision: 3, resourceId: "task-1", epoch: 2, type: "ready", sequence: 1, editable: true, issues: [],
  });
  page.close();
  const readOnly = await started({ html: "<div>x</div><script></script>" });
  assert.deepEqual(readOnly.host.messages[0].issues, ["wrapper:unknown", "tag:script"]);
  assert.equal(readOnly.host.messages[0].editable, false);
  assert.equal(readOnly.editor.isEditable, false);
  assert.equal(readOnly.window.document.querySelector(".dv-toolbar"), null);
  readOnly.close();
});

test("an initialisation of another version or a second one is refused", async () => {
  const page = await openPage();
  assert.equal(page.window.dravelInitialize(initObject({ version: 2 })), "unsupported-version");
  assert.equal(page.window.dravelInitialize(initObject()), "ok");
  assert.equal(page.window.dravelInitialize(initObject()), "already-initialized");
  page.close();
});

test('edits send dirty true at once, "change" after quiet, then dirty false', async () => {
  const page = await started({ html: "<p>hola</p>" });
  page.editor.commands.insertContent("a");
  page.editor.commands.insertContent("b");
  await page.settle(30);
  assert.deepEqual(page.types(), ["ready", "dirty"]);
  assert.equal(page.host.messages[1].dirty, true);
  await page.settle(450);
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  assert.equal(page.host.messages[2].html, "<p>abhola</p>");
  assert.equal(page.host.messages[3].dirty, false);
  assert.deepEqual(page.host.messages.map((m) => m.sequence), [1, 2, 3, 4]);
  page.close();
});

test("after a refusal the next message carries the same number, and nothing is resent", async () => {
  let refuseChange = true;
  const page = await started({ html: "<p>hola</p>" }, {
    accept: (m) => !(m.type === "change" && refuseChange),
  });
  page.editor.commands.insertContent("a");
  await page.settle(450);
  assert.equal(page.host.refused.length, 1);
  assert.equal(page.host.refused[0].sequence, 3);
  assert.deepEqual(page.types(), ["ready", "dirty"]);
  await page.settle(450);
  assert.equal(page.host.refused.length, 1);
  assert.equal(await page.window.dravelFlush(SESSION), false);
  assert.equal(page.host.refused.length, 2, "a flush sends a refused change once more");
  assert.equal(page.host.refused[1].html, "<p>ahola</p>");
  refuseChange = false;
  page.editor.commands.insertContent("b");
  await page.settle(450);
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  assert.equal(page.host.messages[2].sequence, 3);
  page.close();
});

test("flush sends the pending change, resolves only after its acceptance, and twice harmlessly", async () => {
  const page = await started({ html: "<p>hola</p>" });
  page.editor.commands.insertContent("a");
  const first = page.window.dravelFlush(SESSION);
  const second = page.window.dravelFlush(SESSION);
  let done = false;
  first.then(() => (done = true));
  await Promise.resolve();
  assert.equal(done, false);
  assert.equal(await first, true);
  assert.equal(await second, true);
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  assert.equal(await page.window.dravelFlush(SESSION), true);
  await page.settle(450);
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  page.close();
});

test("loading, focusing, theme, palette and projection send nothing, over every clean row", async () => {
  const rows = cases.filter((r) => r.issues.length === 0);
  const pages = await Promise.all(rows.map((row) => started({ html: row.html, projection })));
  for (const page of pages) {
    page.window.dravelFocus(SESSION);
    page.window.dravelSetTheme(SESSION, "light-warm");
    page.window.dravelSetPalette(SESSION, { bg: "#101010", accentSoft: "rgba(1,2,3,0.16)", text: "red;}" });
    page.window.dravelSetProjection(SESSION, { ...projection, tasks: [] });
  }
  await pages[0].settle(450);
  for (const [index, page] of pages.entries()) {
    assert.deepEqual(page.types(), ["ready"], rows[index].name);
    assert.equal(await page.window.dravelFlush(SESSION), true);
    const root = page.window.document.documentElement;
    assert.equal(root.getAttribute("data-theme"), "light-warm");
    assert.equal(root.classList.contains("dark"), false);
    assert.equal(root.style.getPropertyValue("--dv-bg"), "#101010");
    assert.equal(root.style.getPropertyValue("--dv-text"), "");
    page.close();
  }
});

test("calls with another session are ignored", async () => {
  const page = await started({ html: "<p>hola</p>" });
  const other = "b".repeat(48);
  page.window.dravelSetTheme(other, "light");
  assert.equal(page.window.document.documentElement.getAttribute("data-theme"), "dark");
  assert.equal(page.window.dravelCommand(other, "bold"), false);
  assert.equal(page.window.dravelMenu(other, { action: "pick", index: 0 }), false);
  assert.equal(await page.window.dravelFlush(other), false);
  page.window.dravelSetTheme(SESSION, "unknown");
  assert.equal(page.window.document.documentElement.getAttribute("data-theme"), "dark");
  assert.equal(page.editor.getHTML(), "<p>hola</p>");
  page.close();
});

function paste(page, data) {
  const { window } = page;
  const event = new window.Event("paste", { bubbles: true, cancelable: true });
  event.clipboardData = { getData: (type) => data[type] || "", types: Object.keys(data) };
  page.editor.view.dom.dispatchEvent(event);
}

test('a pasted fragment the gate refuses sends "pasteRejected" and leaves the document', async () => {
  const page = await started({ html: "<p>hola</p>" });
  paste(page, { "text/html": '<p>x</p><img src="a.png">', "text/plain": "x" });
  await page.settle(450);
  assert.equal(page.editor.getHTML(), "<p>hola</p>");
  assert.deepEqual(page.types(), ["ready", "pasteRejected"]);
  assert.deepEqual(page.host.messages[1].issues, ["tag:img", "attribute:img:src"]);
  page.close();
});

test("Ctrl+Shift+V pastes the plain text of a fragment the gate refuses", async () => {
  const page = await started({ html: "<p>hola</p>" });
  page.editor.commands.focus("end");
  page.editor.view.dom.dispatchEvent(new page.window.KeyboardEvent("keydown",
    { key: "V", keyCode: 86, ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true }));
  paste(page, { "text/html": '<p style="font-size: 30px">grande</p><img src="a.png">', "text/plain": " grande" });
  await page.settle(450);
  assert.equal(page.editor.getHTML(), "<p>hola grande</p>");
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  page.close();
});

test("Tab and Shift+Tab indent a paragraph and move a list item a level", async () => {
  const page = await started({ html: "<p>uno</p><ul><li><p>a</p></li><li><p>b</p></li></ul>" });
  const key = (shiftKey) => page.editor.view.dom.dispatchEvent(new page.window.KeyboardEvent("keydown",
    { key: "Tab", keyCode: 9, shiftKey, bubbles: true, cancelable: true }));
  page.editor.commands.setTextSelection(2);
  key(false);
  key(false);
  assert.ok(page.editor.getHTML().startsWith('<p data-indent="2">uno</p>'), page.editor.getHTML());
  key(true);
  assert.ok(page.editor.getHTML().startsWith('<p data-indent="1">uno</p>'), page.editor.getHTML());
  page.editor.commands.setTextSelection(page.editor.state.doc.content.size - 3);
  key(false);
  assert.ok(page.editor.getHTML().endsWith("<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul>"), page.editor.getHTML());
  key(true);
  assert.ok(page.editor.getHTML().endsWith("<ul><li><p>a</p></li><li><p>b</p></li></ul>"), page.editor.getHTML());
  page.close();
});

test("a paste of the editor's own copy, framed as the clipboard frames it, is inserted", async () => {
  const page = await started({ html: "<p>hola</p>" });
  page.editor.commands.focus("end");
  paste(page, {
    "text/html": '<html><body><!--StartFragment--><meta charset="utf-8"><p data-pm-slice="1 1 []">y <strong>z</strong></p><!--EndFragment--></body></html>',
    "text/plain": "y z",
  });
  await page.settle(450);
  assert.equal(page.editor.getHTML(), "<p>holay <strong>z</strong></p>");
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  page.close();
});

test("keys: Ctrl+B, Ctrl+I, Ctrl+U mark the selection; Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo", async () => {
  const page = await started({ html: "<p>hola</p>" });
  // With Shift held the engine reports the capital as `key` and the key by its code.
  const key = (k, extra = {}) =>
    page.editor.view.dom.dispatchEvent(new page.window.KeyboardEvent("keydown",
      { key: k, keyCode: k.toUpperCase().charCodeAt(0), ctrlKey: true, bubbles: true, cancelable: true, ...extra }));
  page.editor.commands.selectAll();
  key("b");
  key("i");
  key("u");
  assert.equal(page.editor.getHTML(), "<p><strong><em><u>hola</u></em></strong></p>");
  key("z");
  key("z");
  key("z");
  assert.equal(page.editor.getHTML(), "<p>hola</p>");
  key("Z", { shiftKey: true });
  assert.equal(page.editor.getHTML(), "<p><strong>hola</strong></p>");
  key("y");
  assert.equal(page.editor.getHTML(), "<p><strong><em>hola</em></strong></p>");
  page.close();
});

test('a mention chip sends "open" on a click and on Enter, also read-only', async () => {
  const chip = '<p><span class="mention-chip" data-type="mention" data-id="t1" data-mention-id="t1" data-label="Viejo" data-mention-type="task">@Viejo</span></p>';
  const page = await started({ html: chip, projection });
  const dom = page.window.document.querySelector(".mention-chip");
  assert.equal(dom.textContent, "@Informe"); // the catalogue's title, shown only
  assert.ok(dom.classList.contains("mention-status-in-progress"));
  dom.dispatchEvent(new page.window.MouseEvent("click", { bubbles: true }));
  dom.dispatchEvent(new page.window.KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  await page.settle(30);
  assert.deepEqual(page.host.messages.slice(1).map((m) => [m.type, m.id, m.mentionType]), [["open", "t1", "task"], ["open", "t1", "task"]]);
  assert.equal(page.editor.getHTML().includes(">@Viejo<"), true);
  page.close();

  const readOnly = await started({ html: chip + "<div>x</div>", projection });
  readOnly.window.document.querySelector(".mention-chip").dispatchEvent(new readOnly.window.MouseEvent("click", { bubbles: true }));
  await readOnly.settle(5);
  assert.deepEqual(readOnly.types(), ["ready", "open"]);
  readOnly.close();
});

test("content over 1,000,000 units is never sent and keeps the page dirty", async () => {
  const page = await started({ html: "<p>x</p>" });
  page.editor.commands.setContent(`<p>${"a".repeat(1000001 - 7)}</p>`, { emitUpdate: true });
  assert.equal(page.editor.getHTML().length, 1000001);
  assert.equal(await page.window.dravelFlush(SESSION), false);
  await page.settle(450);
  assert.deepEqual(page.types(), ["ready", "dirty"]);
  const notice = page.window.document.querySelector(".dv-notice");
  assert.equal(notice.hidden, false);
  assert.equal(notice.textContent, "El contenido es demasiado grande para guardarse; acórtalo o copia el borrador.");
  page.editor.commands.setContent(`<p>${"a".repeat(1000000 - 7)}</p>`);
  assert.equal(await page.window.dravelFlush(SESSION), true);
  assert.deepEqual(page.types(), ["ready", "dirty", "change", "dirty"]);
  assert.equal(notice.hidden, true);
  page.close();
});

test('native chrome: no toolbar; "state" and "menu" stay within the limits, and a pick inserts the mention', async () => {
  const many = { ...projection, tasks: Array.from({ length: 80 }, (_, i) => ({ id: `t${i}`, title: `Tarea ${i}`, status: "pending", editedAt: i })) };
  const page = await started({ html: "<p>x</p>", nativeChrome: true, projection: many });
  assert.equal(page.window.document.querySelector(".dv-toolbar"), null);
  page.editor.commands.focus("end");
  page.editor.commands.insertContent(" @");
  await page.settle(30);
  const menu = page.host.messages.find((m) => m.type === "menu");
  assert.ok(menu && menu.open, JSON.stringify(page.types()));
  assert.equal(menu.kind, "mention");
  assert.ok(menu.items.length <= 50 && menu.tabs.length <= 4);
  assert.deepEqual(menu.tabs.map((t) => t.value), ["all", "task-item", "document", "group"]);
  for (const v of Object.values(menu.caret)) assert.ok(Number.isFinite(v));
  assert.ok(menu.viewport.width > 0 && menu.viewport.height > 0);
  for (const row of menu.items) assert.ok(typeof row.detail === "string" && row.key.length <= 140 && row.title.length <= 200);
  for (const state of page.host.messages.filter((m) => m.type === "state")) {
    assert.ok(state.active.length <= 40 && state.disabled.length <= 40);
    assert.ok(Number.isInteger(state.heading) && state.heading >= 0 && state.heading <= 3);
  }
  assert.equal(page.window.dravelMenu(SESSION, { action: "filter", value: "document" }), true);
  await page.settle(30);
  const filtered = page.host.messages.filter((m) => m.type === "menu").at(-1);
  assert.deepEqual(filtered.items.map((r) => r.key), ["document:d1"]);
  assert.equal(page.window.dravelMenu(SESSION, { action: "pick", index: 0 }), true);
  await page.settle(30);
  assert.equal(page.host.messages.filter((m) => m.type === "menu").at(-1).open, false);
  assert.ok(page.editor.getHTML().includes('data-id="d1"'), page.editor.getHTML());
  page.close();
});

test("the @ menu: workflow tasks and the latest edited first, no archived groups, status glyphs", async () => {
  const page = await started({ html: "<p>x</p>", projection });
  page.editor.commands.focus("end");
  page.editor.commands.insertContent(" @");
  await page.settle(30);
  const rows = [...page.window.document.querySelectorAll(".dv-menu-row")];
  assert.deepEqual(rows.map((r) => r.dataset.key), ["task:t3", "task:t2", "document:d1", "task:t1", "group:g1"]);
  assert.ok(rows[1].querySelector(".status-completed") && rows[3].querySelector(".status-in_progress"));
  page.editor.view.dom.dispatchEvent(new page.window.KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
  page.editor.view.dom.dispatchEvent(new page.window.KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  await page.settle(30);
  assert.ok(page.editor.getHTML().includes('data-id="t2"'), page.editor.getHTML());
  assert.equal(page.window.document.querySelector(".dv-menu").hidden, true);
  page.close();
});

test("the toolbar holds the fourteen tools with their labels and runs them", async () => {
  const page = await started({ html: "<p>x</p>" });
  const tools = [...page.window.document.querySelectorAll(".dv-tool")];
  assert.deepEqual(tools.map((t) => t.getAttribute("aria-label")), ["Insertar bloque", "Mencionar", "Título", "Negrita", "Cursiva",
    "Lista", "Checklist", "Cita", "Código", "Tabla", "Quitar sangría", "Sangría", "Deshacer", "Rehacer"]);
  page.editor.commands.selectAll();
  tools[2].click();
  tools[2].click();
  await page.settle(30);
  assert.equal(page.editor.getHTML(), "<h2>x</h2>");
  assert.equal(tools[2].getAttribute("aria-label"), "Título 2");
  assert.ok(tools[2].classList.contains("active"));
  page.close();
});
