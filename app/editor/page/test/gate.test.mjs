import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { JSDOM } from "jsdom";
import { inspectTaskContent } from "../src/gate.js";

const cases = JSON.parse(fs.readFileSync(new URL("./content_gate_cases.json", import.meta.url), "utf8"));
const { document } = new JSDOM("<!doctype html><body></body>").window;

test("the page's gate gives the shared table's codes, row by row", () => {
  for (const row of cases) assert.deepEqual(inspectTaskContent(row.html, document), row.issues, row.name);
});

test("the gate parses in an inert document: nothing in the fragment runs or joins the page", () => {
  const { window } = new JSDOM("<!doctype html><body></body>", { runScripts: "outside-only" });
  window.ran = false;
  inspectTaskContent('<img src="x" onerror="window.ran = true"><script>window.ran = true</script>', window.document);
  assert.equal(window.ran, false);
  assert.equal(window.document.body.children.length, 0);
});
