// The browser's view of a simhost session. It holds no session logic: every
// click becomes an action the server runs as a session line, and the page
// shows the state the server sends back. The list is drawn from a window of
// rows fetched as it scrolls, so a list of any length costs the same.
"use strict";

const ROW = 22;        // px, as --row in page.css
const FETCH = 120;     // list rows asked for at a time
const KEEP_OUTPUT = 200;

const $ = (selector, root) => (root || document).querySelector(selector);

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (value === null || value === undefined || value === false) continue;
    if (key === "class") node.className = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value === true ? "" : String(value));
  }
  for (const child of children) {
    if (child === null || child === undefined) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

let state = null;       // the last state the server sent
let waiting = 0;        // requests under way
let anchor = null;      // the navigator row Shift-click counts from
let list = { version: -1, rows: new Map(), asked: new Set(), cursor: -1 };
let fileFolder = "";    // the file box's folder, from the root
let shownBoxKey = "";

// Requests to the server, and what they send back.

async function request(method, path, body) {
  waiting++;
  document.body.classList.add("waiting");
  try {
    const response = await fetch(path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: "same-origin",
    });
    let data = null;
    try { data = await response.json(); } catch (e) { data = null; }
    if (!response.ok) {
      showError((data && data.error) || ("the server answered " + response.status));
      return null;
    }
    return data;
  } catch (e) {
    showError("simhost does not answer (the session may have ended)");
    return null;
  } finally {
    waiting--;
    if (!waiting) document.body.classList.remove("waiting");
  }
}

async function send(actions) {
  const data = await request("POST", "/api/act", { actions });
  if (data) show(data);
}

async function answer(body) {
  const data = await request("POST", "/api/answer", body);
  if (data) show(data);
}

async function refresh() {
  const data = await request("GET", "/api/state");
  if (data) show(data);
}

function showError(text) {
  $("[data-error]").textContent = text || "";
}

// The text field's edits reach the host as `type` before the action that
// reads them, as a script types before it presses.
function withTyped(actions) {
  const field = $('[data-item="WIDE_S_DESC"]');
  if (field && state && state.dialog && state.dialog.text && field.value !== state.dialog.text.value)
    return [{ do: "type", text: field.value }, ...actions];
  return actions;
}

function act(action) {
  return send(withTyped([action]));
}

// The state the server sent, drawn.

function show(data) {
  // Answers may arrive out of order; the newest state wins.
  if (state && data.seq < state.seq) return;
  state = data;
  if (data.ended) {
    $("[data-ended]").hidden = false;
    $("[data-run]").disabled = true;
  }
  showError(data.error || "");
  $("[data-part]").textContent = data.part || "";
  $("[data-status]").textContent = data.status || "";
  $("[data-busy]").classList.toggle("busy", !!data.busy);
  $("[data-balance]").textContent = data.balance || "";
  $("[data-run]").disabled = !!data.running || !!data.ended;
  $("[data-undo]").disabled = !!data.ended;
  showNavigator(data.navigator || []);
  showOutput(data.output || { first: 0, lines: [] });
  showDialog(data.dialog);
  showBox(data.box);
}

function showNavigator(rows) {
  const body = $("[data-navigator]");
  const fresh = rows.map((row) => {
    const tr = el("tr", {
      "data-node": row.name, role: "treeitem", "aria-selected": row.selected ? "true" : "false",
      "data-desc": row.desc === null || row.desc === undefined ? null : row.desc,
      "aria-level": row.depth + 1,
    },
      indented(el("td", {},
        el("span", { class: "node-icon " + (row.group ? "group" : "operation"), "aria-hidden": "true" }), row.name),
        row.depth),
      el("td", { class: "desc", title: row.desc || "" }, row.desc || ""));
    tr.addEventListener("click", (event) => clickNode(event, row.name));
    return tr;
  });
  body.replaceChildren(...fresh);
}

// Set through the style object: the page's policy refuses style attributes.
function indented(cell, depth) {
  cell.style.paddingLeft = 6 + depth * 18 + "px";
  return cell;
}

function clickNode(event, name) {
  const names = (state.navigator || []).map((row) => row.name);
  let selection = (state.navigator || []).filter((row) => row.selected).map((row) => row.name);
  // The host keeps the order of selecting: the engine's own list is that order.
  selection = state.selection || selection;
  if (event.shiftKey && anchor && names.includes(anchor)) {
    const a = names.indexOf(anchor), b = names.indexOf(name);
    selection = names.slice(Math.min(a, b), Math.max(a, b) + 1);
  } else if (event.ctrlKey || event.metaKey) {
    selection = selection.includes(name) ? selection.filter((n) => n !== name) : [...selection, name];
    anchor = name;
  } else {
    selection = [name];
    anchor = name;
  }
  send([{ do: "select", names: selection }]);
}

function showOutput(output) {
  const box = $("[data-output]");
  const lines = output.lines.slice(-KEEP_OUTPUT);
  const key = output.first + ":" + output.lines.length;
  if (box.dataset.key === key) return;
  box.dataset.key = key;
  box.replaceChildren(...lines.map((line) => el("div", { "data-line": true }, line)));
  box.scrollTop = box.scrollHeight;
}

// The dialog is built once per opening and then updated in place, so focus
// and the text being typed survive each answer from the server.
function showDialog(dialog) {
  const place = $("[data-dialog-place]");
  $("[data-idle]").hidden = !!dialog;
  if (!dialog) {
    place.replaceChildren();
    list = { version: -1, rows: new Map(), asked: new Set(), cursor: -1 };
    return;
  }
  let node = $("[data-dialog]", place);
  if (!node || node.dataset.opening !== String(dialog.opening)) {
    node = buildDialog(dialog);
    place.replaceChildren(node);
    list = { version: -1, rows: new Map(), asked: new Set(), cursor: -1 };
    const field = $('[data-item="WIDE_S_DESC"]', node);
    if (field) field.focus();
  }
  const field = $('[data-item="WIDE_S_DESC"]', node);
  if (field && dialog.text) {
    // A value the host changed replaces what is shown; edits not yet sent
    // stay when the host's value did not change.
    if (field.dataset.host !== dialog.text.value) {
      field.value = dialog.text.value;
      field.dataset.host = dialog.text.value;
    }
  }
  if (dialog.list) {
    if (dialog.list.version !== list.version) {
      list.version = dialog.list.version;
      list.rows = new Map();
      list.asked = new Set();
    }
    const count = $(".list-count", node);
    if (count) count.textContent = dialog.list.count + (dialog.list.count === 1 ? " item" : " items");
    const box = $('[data-item="LIST_DESCR"]', node);
    $(".listbox-spacer", box).style.height = dialog.list.count * ROW + "px";
    if (dialog.list.selected >= 0) list.cursor = dialog.list.selected;
    drawRows(box);
  }
}

function buildDialog(dialog) {
  const node = el("div", { class: "dialog", "data-dialog": true, "data-opening": dialog.opening, role: "dialog",
    "aria-label": dialog.title });
  node.append(el("div", { class: "dialog-title" }, el("span", {}, dialog.title),
    el("button", { class: "title-close", title: "Cancel", "aria-label": "Close", onclick: () => act({ do: "cancel" }) }, "\u00d7")));
  if (dialog.menu && dialog.menu.length) {
    const entries = el("ul", { class: "menu-list", role: "menu", hidden: true });
    dialog.menu.forEach((label, index) => {
      const li = el("li", { role: "menuitem", tabindex: "-1", "data-entry": index }, label);
      const choose = () => { entries.hidden = true; act({ do: "file", entry: index }); };
      li.addEventListener("click", choose);
      li.addEventListener("keydown", (e) => { if (e.key === "Enter") choose(); });
      entries.append(li);
    });
    const title = el("button", { class: "menu-title", "aria-haspopup": "menu" }, "File");
    title.addEventListener("click", (e) => {
      e.stopPropagation();
      entries.hidden = !entries.hidden;
      if (!entries.hidden) entries.firstChild.focus();
    });
    document.addEventListener("click", () => { entries.hidden = true; });
    node.append(el("div", { class: "dialog-menubar" }, el("div", { class: "menu", "data-item": "BLO_FILE" }, title, entries)));
  }
  const body = el("div", { class: "dialog-body" });
  if (dialog.list) {
    const rows = el("div", { class: "listbox-rows" });
    const box = el("div", { class: "listbox", "data-item": "LIST_DESCR", role: "listbox", tabindex: "0",
      "aria-label": dialog.list.label }, el("div", { class: "listbox-spacer" }), rows);
    box.addEventListener("scroll", () => drawRows(box));
    box.addEventListener("click", (e) => {
      const row = e.target.closest("[data-index]");
      if (row && e.detail <= 1) { list.cursor = Number(row.dataset.index) - 1; act({ do: "pick", item: Number(row.dataset.index) }); }
    });
    box.addEventListener("dblclick", (e) => {
      const row = e.target.closest("[data-index]");
      if (row) act({ do: "double-click", item: Number(row.dataset.index) });
    });
    box.addEventListener("keydown", (e) => listKey(e, box));
    body.append(el("fieldset", { class: "group" }, el("legend", {}, dialog.list.label || "List"), box,
      el("div", { class: "list-count" })));
  }
  if (dialog.text) {
    const input = el("input", { "data-item": "WIDE_S_DESC", type: "text", spellcheck: "false", autocomplete: "off",
      "aria-label": dialog.text.label });
    input.value = dialog.text.value;
    input.dataset.host = dialog.text.value;
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") { e.preventDefault(); act({ do: "enter" }); }
    });
    body.append(el("label", { class: "text-field" }, el("span", {}, dialog.text.label || "Text"), input));
  }
  if (dialog.buttons && dialog.buttons.length) {
    body.append(el("div", { class: "dialog-buttons" }, ...dialog.buttons.map((b) =>
      el("button", { "data-item": b.id, title: b.id, onclick: () => act({ do: "press", id: b.id }) }, b.label))));
  }
  node.append(body);
  node.append(el("div", { class: "dialog-footer" },
    el("button", { "data-button": "ok", onclick: () => act({ do: "ok" }) }, "OK"),
    el("button", { "data-button": "apply", onclick: () => act({ do: "apply" }) }, "Apply"),
    el("button", { "data-button": "cancel", onclick: () => act({ do: "cancel" }) }, "Cancel")));
  return node;
}

// Only the rows in view (and a few around them) are in the page.
function drawRows(box) {
  if (!state || !state.dialog || !state.dialog.list) return;
  const count = state.dialog.list.count;
  const selected = state.dialog.list.selected;
  const first = Math.max(0, Math.floor(box.scrollTop / ROW) - 5);
  const last = Math.min(count, Math.ceil((box.scrollTop + box.clientHeight) / ROW) + 5);
  const rows = $(".listbox-rows", box);
  rows.style.top = first * ROW + "px";
  const fresh = [];
  let missing = -1;
  for (let i = first; i < last; i++) {
    const text = list.rows.get(i);
    if (text === undefined && missing < 0) missing = i;
    fresh.push(el("div", {
      class: "list-row" + (text === undefined ? " pending" : "") + (i === list.cursor ? " cursor" : ""),
      role: "option", "data-index": i + 1, "aria-selected": i === selected ? "true" : "false",
    }, el("span", { class: "list-number" }, i + 1), text === undefined ? "\u2026" : text));
  }
  rows.replaceChildren(...fresh);
  if (missing >= 0) {
    // Every block the rows in view fall in, each asked for once.
    for (let b = Math.floor(missing / FETCH); b * FETCH < last; b++) fetchBlock(b, box);
  }
}

// Rows come in whole blocks of FETCH, so a row is in exactly one block and
// a block asked for is the block fetched; one that failed may be asked again.
async function fetchBlock(block, box) {
  const key = list.version + ":" + block;
  if (list.asked.has(key)) return;
  list.asked.add(key);
  const version = list.version;
  const data = await request("GET", "/api/list?from=" + (block * FETCH + 1) + "&count=" + FETCH);
  if (version !== list.version) return;
  if (!data) {
    list.asked.delete(key);
    setTimeout(() => drawRows(box), 1000);
    return;
  }
  if (data.version !== version) {
    // The host's list changed and this page has not heard: the state first.
    list.asked.delete(key);
    refresh();
    return;
  }
  data.items.forEach((text, k) => list.rows.set(data.from - 1 + k, text));
  drawRows(box);
}

function listKey(e, box) {
  if (!state || !state.dialog || !state.dialog.list) return;
  const count = state.dialog.list.count;
  if (!count) return;
  let cursor = list.cursor;
  const page = Math.max(1, Math.floor(box.clientHeight / ROW) - 1);
  const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
  if (e.key in moves) cursor = Math.min(count - 1, Math.max(0, cursor + moves[e.key]));
  else if (e.key === "Home") cursor = 0;
  else if (e.key === "End") cursor = count - 1;
  else if (e.key === "Enter") { e.preventDefault(); act({ do: "double-click", item: cursor + 1 }); return; }
  else if (e.key === " ") { e.preventDefault(); act({ do: "pick", item: cursor + 1 }); return; }
  else return;
  e.preventDefault();
  list.cursor = cursor;
  if (cursor * ROW < box.scrollTop) box.scrollTop = cursor * ROW;
  else if ((cursor + 1) * ROW > box.scrollTop + box.clientHeight) box.scrollTop = (cursor + 1) * ROW - box.clientHeight;
  drawRows(box);
}

// The host's questions: file boxes and message dialogs.

function showBox(box) {
  const layer = $("[data-modal]");
  const key = box ? JSON.stringify(box) : "";
  if (key === shownBoxKey) return;
  shownBoxKey = key;
  if (!box) {
    layer.hidden = true;
    layer.replaceChildren();
    return;
  }
  layer.hidden = false;
  const lines = box.lines.map((line, i) => i === 0
    ? el("div", { class: "box-title" }, el("span", { "data-line": true }, line))
    : el("div", { class: "box-line", "data-line": true }, line));
  let node;
  if (box.kind === "filebox") {
    node = fileBox(box, lines);
  } else {
    node = el("div", { class: "box", "data-box": "message", role: "alertdialog", "aria-modal": "true" },
      lines[0],
      el("div", { class: "box-body" }, el("div", { class: "box-main" }, el("div", { class: "box-icon" }, "i"),
        el("div", {}, ...lines.slice(1)))),
      el("div", { class: "box-buttons" }, ...box.answers.map((label) =>
        el("button", { "data-answer": label, onclick: () => answer({ label }) }, label))));
  }
  layer.replaceChildren(node);
  const first = $("input[data-path]", node) || $("[data-answer]", node);
  if (first) first.focus();
}

function fileBox(box, lines) {
  const path = el("input", { "data-path": true, type: "text", spellcheck: "false", autocomplete: "off",
    "aria-label": "File name" });
  path.value = box.path !== undefined ? box.path : (box.proposed || "");
  const choose = () => answer({ path: path.value });
  path.addEventListener("keydown", (e) => { if (e.key === "Enter") { e.preventDefault(); choose(); } });
  const where = el("div", { class: "file-where" });
  const entries = el("div", { class: "file-list", role: "listbox", "aria-label": "Files" });
  const node = el("div", { class: "box", "data-box": "filebox", role: "dialog", "aria-modal": "true" },
    lines[0],
    el("div", { class: "box-body" }, ...lines.slice(1),
      box.filter ? el("div", { class: "file-where" }, "Filter: " + box.filter) : null,
      where, entries,
      el("label", { class: "file-name" }, "File name", path),
      el("div", { class: "file-problem", "data-problem": true }, box.problem || "")),
    el("div", { class: "box-buttons" },
      el("button", { "data-answer": "ok", onclick: choose }, "OK"),
      el("button", { "data-answer": "cancel", onclick: () => answer({ cancel: true }) }, "Cancel")));
  fileFolder = box.folder || "";
  browse(fileFolder, where, entries, path);
  return node;
}

async function browse(folder, where, entries, path) {
  const data = await request("GET", "/api/files?folder=" + encodeURIComponent(folder));
  if (!data) return;
  fileFolder = data.folder;
  where.textContent = "Look in: " + data.shown;
  const rows = [];
  if (data.folder !== "")
    rows.push(el("div", { class: "file-entry folder", "data-file": ".." }, ".."));
  for (const entry of data.entries)
    rows.push(el("div", { class: "file-entry" + (entry.folder ? " folder" : ""), "data-file": entry.name }, entry.name));
  entries.replaceChildren(...rows);
  for (const row of rows) {
    const name = row.dataset.file;
    const isFolder = row.classList.contains("folder");
    const inFolder = (n) => (fileFolder ? fileFolder + "/" : "") + n;
    row.addEventListener("click", () => {
      if (isFolder) {
        const up = fileFolder.includes("/") ? fileFolder.slice(0, fileFolder.lastIndexOf("/")) : "";
        browse(name === ".." ? up : inFolder(name), where, entries, path);
      } else {
        path.value = inFolder(name);
      }
    });
    if (!isFolder) row.addEventListener("dblclick", () => { path.value = inFolder(name); answer({ path: path.value }); });
  }
}

// Escape closes a box as its Cancel does (a box of one button: that
// button), and the dialog as its Cancel does when no box is asking.
document.addEventListener("keydown", (e) => {
  if (e.key !== "Escape" || !state) return;
  if (state.box) {
    e.preventDefault();
    if (state.box.kind === "filebox") answer({ cancel: true });
    else if (state.box.answers.includes("Cancel")) answer({ label: "Cancel" });
    else if (state.box.answers.length === 1) answer({ label: state.box.answers[0] });
    return;
  }
  const menu = $(".menu-list:not([hidden])");
  if (menu) { menu.hidden = true; return; }
  if (state.dialog) { e.preventDefault(); act({ do: "cancel" }); }
});

// The host window's own controls: run, quit and the command line.

window.addEventListener("DOMContentLoaded", async () => {
  $("[data-run]").addEventListener("click", () => send([{ do: "run" }]));
  $("[data-undo]").addEventListener("click", () => send([{ do: "undo" }]));
  $("[data-quit]").addEventListener("click", async () => {
    const data = await request("POST", "/api/quit");
    if (data) show(data);
  });
  const command = $("[data-command]");
  command.addEventListener("keydown", (e) => {
    if (e.key !== "Enter" || !command.value.trim()) return;
    const line = command.value;
    command.value = "";
    send(withTyped([{ do: "command", line }]));
  });
  // The token came in the address; the cookie carries it from now on.
  if (location.search.includes("token=")) history.replaceState(null, "", "/");
  await refresh();
});
