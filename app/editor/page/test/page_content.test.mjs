import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { JSDOM } from "jsdom";
import { inspectTaskContent } from "../src/gate.js";
import { openPage, initObject, SESSION } from "./page_harness.mjs";

const cases = JSON.parse(fs.readFileSync(new URL("./content_gate_cases.json", import.meta.url), "utf8"));
const clean = cases.filter((row) => row.issues.length === 0);
const { document } = new JSDOM("<!doctype html><body></body>").window;

async function loaded(html, init = {}) {
  const page = await openPage();
  assert.equal(page.window.dravelInitialize(initObject({ html, ...init })), "ok");
  const editor = page.window.document.querySelector(".ProseMirror").editor;
  return { ...page, editor };
}

test("every clean row loads editable and serialises gate-clean", async () => {
  for (const row of clean) {
    const page = await loaded(row.html);
    const html = page.editor.getHTML();
    assert.deepEqual(inspectTaskContent(html, document), [], `${row.name}: ${html}`);
    assert.equal(page.editor.isEditable, true, row.name);
    page.close();
  }
});

test("legacy checkbox lines come back as they were written", async () => {
  const lines = ["<p>[x] Hecho</p>", "<p>[ ] Pendiente</p>", "<p>[] Vacío</p>", "<p>[X] Revisado</p>",
    '<p data-indent="2">[x] Hecho</p>'];
  const page = await loaded(lines.join(""));
  assert.equal(page.editor.getHTML(), lines.join(""));
  page.close();
});

test("what each node and mark writes passes the gate", async () => {
  const page = await loaded("<p>x</p>");
  const { editor } = page;
  const mention = { id: "t1", label: "Informe", mentionType: "task", status: "in_progress", groupId: "g1" };
  const made = [
    ["heading 1", (c) => c.setHeading({ level: 1 }), "<h1>"],
    ["heading 3", (c) => c.setHeading({ level: 3 }), "<h3>"],
    ["marks", (c) => c.toggleBold().toggleItalic().toggleUnderline().toggleStrike(), "<s>"],
    ["inline code", (c) => c.toggleCode(), "<code>"],
    ["hex colour", (c) => c.setColor("#ef4444"), "color:"],
    ["rgb colour", (c) => c.setColor("rgb(1, 2, 3)"), "color:"],
    ["outside link", (c) => c.setLink({ href: "https://example.com" }), 'rel="noopener noreferrer"'],
    ["mail link", (c) => c.setLink({ href: "mailto:ana@example.com" }), 'href="mailto:'],
    ["anchor", (c) => c.setLink({ href: "#notas" }), 'href="#notas"'],
    ["bullet list", (c) => c.toggleBulletList(), "<ul><li>"],
    ["ordered list", (c) => c.toggleOrderedList(), "<ol>"],
    ["checklist", (c) => c.toggleTaskList(), 'data-state="pending"'],
    ["quote", (c) => c.toggleBlockquote(), "<blockquote>"],
    ["code block", (c) => c.toggleCodeBlock({ language: "js" }), 'class="language-js"'],
    ["rule", (c) => c.setHorizontalRule(), "<hr>"],
    ["table", (c) => c.insertTable({ rows: 2, cols: 2, withHeaderRow: true }), "<th"],
    ["mention", (c) => c.insertContent([{ type: "mention", attrs: mention }]), 'class="mention-chip mention-status-in-progress"'],
  ];
  for (const [name, run, expected] of made) {
    editor.commands.setContent("<p>texto</p>");
    run(editor.chain().selectAll()).run();
    const html = editor.getHTML();
    assert.deepEqual(inspectTaskContent(html, document), [], `${name}: ${html}`);
    assert.ok(html.includes(expected), `${name}: ${expected} in ${html}`);
  }

  const states = ["pending", "in_progress", "completed", "cancelled"];
  editor.commands.setContent('<ul data-type="taskList">' +
    states.map((s) => `<li data-type="taskItem" data-state="${s}"><p>${s}</p></li>`).join("") + "</ul>");
  let html = editor.getHTML();
  assert.deepEqual(inspectTaskContent(html, document), [], html);
  for (const s of states) assert.ok(html.includes(`data-state="${s}" data-checked="${s === "completed"}"`), html);
  assert.equal((html.match(/<label><input type="checkbox"( checked="checked")?><span><\/span><\/label><div>/g) || []).length, 4, html);

  editor.commands.setContent("<p>uno</p>");
  for (let i = 0; i < 7; i++) page.window.dravelCommand(SESSION, "indent");
  assert.equal(editor.getHTML(), '<p data-indent="5">uno</p>');
  for (let i = 0; i < 7; i++) page.window.dravelCommand(SESSION, "outdent");
  assert.equal(editor.getHTML(), "<p>uno</p>");
  page.close();
});

test("what the gate refuses is dropped when parsed, never written", async () => {
  const page = await loaded("<p>x</p>");
  const { editor } = page;
  editor.commands.setContent('<p><a href="javascript:alert(1)">x</a><span style="color: rgba(1,2,3,0.5)">y</span></p>' +
    '<ol type="a"><li><p>z</p></li></ol><pre><code class="language-j$s">w</code></pre><p data-indent="0">v</p>');
  const html = editor.getHTML();
  assert.deepEqual(inspectTaskContent(html, document), [], html);
  assert.ok(!html.includes("javascript") && !html.includes("rgba") && !html.includes('type="a"') && !html.includes("language-"), html);
  page.close();
});
