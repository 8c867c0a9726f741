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
let acting = 0;         // actions queued or under way
let queue = Promise.resolve();
let anchor = null;      // the navigator row Shift counts from
let navCurrent = null;  // the navigator row the keyboard is on
let list = { version: -1, rows: new Map(), asked: new Set(), cursor: -1 };
let shownBoxKey = "";
let boxFolder = "";     // the folder the file box shows (its id), kept while it asks
let boxReturn = null;   // what had the focus when the box opened
let dialogReturn = null; // ... when the dialog opened

// Requests to the server, and what they send back.

// The session's token comes once in the address simhost prints. It is kept
// in this tab only (a reload keeps it; no other origin can read it) and sent
// in a header that no other page can make the browser send.
const TOKEN_KEY = "simhost-token";
function takeToken() {
  const given = new URLSearchParams(location.search).get("token");
  if (given) {
    try { sessionStorage.setItem(TOKEN_KEY, given); } catch (e) { /* kept in memory only */ }
    history.replaceState(null, "", "/");
    return given;
  }
  try { return sessionStorage.getItem(TOKEN_KEY) || ""; } catch (e) { return ""; }
}
const token = takeToken();

async function request(method, path, body) {
  try {
    const headers = { "X-Simhost-Token": token };
    if (body !== undefined) headers["Content-Type"] = "application/json";
    const response = await fetch(path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: "omit",
      cache: "no-store",
    });
    let data = null;
    try { data = await response.json(); } catch (e) { data = null; }
    if (!response.ok) {
      // Refused because this page's view was out of date: the answer is
      // the host's state, which says why.
      if (data && data.seq !== undefined) show(data);
      else showError((data && data.error) || ("the server answered " + response.status));
      return null;
    }
    return data;
  } catch (e) {
    showError("simhost does not answer (the session may have ended)");
    return null;
  }
}

// Actions run one after the other, each made from the state the one before
// it left, and the page shows that they run: its buttons are disabled until
// the last answer is in. A click while one runs is not queued; a double
// click on the list (its first click still running) and keys are.
function enqueue(work) {
  acting++;
  showActing();
  queue = queue.then(work).catch(() => {}).then(() => {
    acting--;
    showActing();
  });
  return queue;
}

function showActing() {
  const on = acting > 0;
  document.body.classList.toggle("waiting", on);
  $("[data-working]").hidden = !on;
  for (const button of document.querySelectorAll(".host button:not([data-quit]), .modal-layer button"))
    if (on) button.setAttribute("aria-disabled", "true");
    else button.removeAttribute("aria-disabled");
  const field = $('[data-item="WIDE_S_DESC"]');
  if (field) field.readOnly = on;
  const command = $("[data-command]");
  if (command) command.readOnly = on;
}

// A disabled button keeps its focus (a keyboard user stays where they are)
// but does nothing.
document.addEventListener("click", (e) => {
  if (e.target.closest && e.target.closest('button[aria-disabled="true"]')) {
    e.preventDefault();
    e.stopImmediatePropagation();
  }
}, true);

// Every action says which state of the host it was made from, so the
// server refuses it when another tab has changed the session since.
async function send(actions) {
  const data = await request("POST", "/api/act", { actions, view: state ? state.view : undefined });
  if (data) show(data);
}

async function answerNow(body) {
  const data = await request("POST", "/api/answer", { ...body, view: state ? state.view : undefined });
  if (data) show(data);
}

function answer(body) {
  return enqueue(() => answerNow(body));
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

// make: the action, from the state as it is when its turn comes.
function act(make) {
  return enqueue(() => {
    const action = typeof make === "function" ? make() : make;
    return action ? send(withTyped([action])) : undefined;
  });
}

// Focus: an element it may go back to.
function focusable(node) {
  return node && node.isConnected && node !== document.body && node.getClientRects().length > 0 &&
    !node.disabled && !node.closest("[inert]") && !node.closest("[hidden]");
}

// After each state: a box holds the focus; else, when the element that had
// it is gone, it goes back to where it was before the box or the dialog.
function settleFocus() {
  const layer = $("[data-modal]");
  if (!layer.hidden) {
    if (!layer.contains(document.activeElement)) {
      const first = defaultControl(layer);
      if (first) first.focus();
    }
    return;
  }
  const now = document.activeElement;
  if (!focusable(now)) {
    const dialog = $("[data-dialog]");
    const back = [boxReturn, dialog && $('[data-item="WIDE_S_DESC"]', dialog), dialog && $("[data-button=cancel]", dialog),
      dialogReturn, $("[data-run]"), $("[data-navigator] [tabindex='0']")].find(focusable);
    if (back) back.focus();
  }
  boxReturn = null;
}

function defaultControl(layer) {
  return $("input[data-path]", layer) || $("[data-default]", layer) || $("button", layer);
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
  $("[data-status]").title = data.status || "";
  $("[data-busy]").classList.toggle("busy", !!data.busy);
  $("[data-busy]").title = data.busy ? "The plug-in is working" : "The host is idle";
  $("[data-balance]").textContent = data.balance || "";
  $("[data-run]").disabled = !!data.running || !!data.ended;
  const undo = $("[data-undo]");
  undo.disabled = !!data.ended || typeof data.undo !== "string";
  undo.title = typeof data.undo === "string"
    ? "The host's Undo: back to the mark " + (data.undo ? "\u201c" + data.undo + "\u201d" : "without a name")
    : "The host's Undo: no undo mark is set";
  showNavigator(data.navigator || []);
  showOutput(data.output || { first: 0, lines: [] });
  showDialog(data.dialog);
  showBox(data.box);
  showActing();
  if (!data.ended) settleFocus();
}

// The navigator is a tree of rows, one of them in the Tab order (the one
// the keyboard is on); arrows move along it, Space or Enter selects.
function showNavigator(rows) {
  const body = $("[data-navigator]");
  const hadFocus = body.contains(document.activeElement);
  if (!rows.some((row) => row.name === navCurrent)) navCurrent = rows.length ? rows[0].name : null;
  const fresh = rows.map((row) => {
    const tr = el("tr", {
      "data-node": row.name, role: "treeitem", "aria-selected": row.selected ? "true" : "false",
      "data-desc": row.desc === null || row.desc === undefined ? null : row.desc,
      "aria-level": row.depth + 1, tabindex: row.name === navCurrent ? "0" : "-1",
      title: row.desc ? row.name + " — " + row.desc : row.name,
    },
      indented(el("td", { class: "name" },
        el("span", { class: "node-icon " + (row.group ? "group" : "operation"), "aria-hidden": "true" }), row.name),
        row.depth),
      el("td", { class: "desc" }, row.desc || ""));
    tr.addEventListener("click", (event) => {
      const how = { shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey };
      goTo(row.name, false);
      selectNode(row.name, how);
    });
    tr.addEventListener("focus", () => goTo(row.name, false));
    return tr;
  });
  body.replaceChildren(...fresh);
  if (hadFocus && navCurrent) goTo(navCurrent, true);
}

function goTo(name, focus) {
  navCurrent = name;
  for (const tr of $("[data-navigator]").children) {
    const here = tr.dataset.node === name;
    tr.tabIndex = here ? 0 : -1;
    if (here && focus) {
      tr.focus();
      tr.scrollIntoView({ block: "nearest" });
    }
  }
}

function navigatorKey(e) {
  const names = [...$("[data-navigator]").children].map((tr) => tr.dataset.node);
  if (!names.length) return;
  const at = Math.max(0, names.indexOf(navCurrent));
  const page = Math.max(1, Math.floor($(".navigator-scroll").clientHeight / ROW) - 2);
  const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
  const ctrl = e.ctrlKey || e.metaKey;
  let to = -1;
  if (e.key in moves) to = Math.min(names.length - 1, Math.max(0, at + moves[e.key]));
  else if (e.key === "Home") to = 0;
  else if (e.key === "End") to = names.length - 1;
  if (to >= 0) {
    e.preventDefault();
    if (e.shiftKey && !anchor) anchor = names[at];
    goTo(names[to], true);
    // Shift extends the selection as it moves; else only the focus moves.
    if (e.shiftKey) selectNode(names[to], { shift: true });
    return;
  }
  if (e.key === " " || e.key === "Enter") {
    e.preventDefault();
    selectNode(names[at], { shift: e.shiftKey, ctrl });
  } else if (e.key === "a" && ctrl) {
    e.preventDefault();
    act(() => ({ do: "select", names: names }));
  }
}

// Set through the style object: the page's policy refuses style attributes.
function indented(cell, depth) {
  cell.style.paddingLeft = 6 + depth * 18 + "px";
  return cell;
}

// A click or key on a row: the selection it makes is worked out when the
// action's turn comes, from the host's selection as it then is.
function selectNode(name, how) {
  act(() => {
    const names = (state.navigator || []).map((row) => row.name);
    if (!names.includes(name)) return null;
    // The host keeps the order of selecting: the engine's own list is that order.
    let selection = state.selection || (state.navigator || []).filter((row) => row.selected).map((row) => row.name);
    if (how.shift && anchor && names.includes(anchor)) {
      const a = names.indexOf(anchor), b = names.indexOf(name);
      selection = names.slice(Math.min(a, b), Math.max(a, b) + 1);
    } else if (how.ctrl) {
      selection = selection.includes(name) ? selection.filter((n) => n !== name) : [...selection, name];
      anchor = name;
    } else {
      selection = [name];
      anchor = name;
    }
    return { do: "select", names: selection };
  });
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
    if (!node && !place.contains(document.activeElement)) dialogReturn = document.activeElement;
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
    // The numbers' column is as wide as the longest number.
    box.style.setProperty("--digits", String(Math.max(3, String(dialog.list.count).length)));
    if (dialog.list.selected >= 0) list.cursor = dialog.list.selected;
    drawRows(box);
  }
}

// The File menu: opened by a click, Enter, Space or the arrow keys; the
// arrows walk it, Enter or Space chooses, Escape closes it to its title.
function fileMenu(labels) {
  const entries = el("ul", { class: "menu-list", role: "menu", hidden: true });
  const title = el("button", { class: "menu-title", "aria-haspopup": "menu", "aria-expanded": "false" }, "File");
  const items = () => [...entries.children];
  const close = (focusTitle) => {
    entries.hidden = true;
    title.setAttribute("aria-expanded", "false");
    if (focusTitle) title.focus();
  };
  const openAt = (index) => {
    entries.hidden = false;
    title.setAttribute("aria-expanded", "true");
    const all = items();
    all[(index + all.length) % all.length].focus();
  };
  labels.forEach((label, index) => {
    const li = el("li", { role: "menuitem", tabindex: "-1", "data-entry": index }, label);
    // The title has the focus again before the action, so a box it opens
    // gives the focus back there.
    const choose = () => { close(true); act({ do: "file", entry: index }); };
    li.addEventListener("click", choose);
    li.addEventListener("keydown", (e) => {
      const all = items();
      const at = all.indexOf(li);
      const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: all.length - 1 };
      if (e.key in moves) { e.preventDefault(); all[(moves[e.key] + all.length) % all.length].focus(); }
      else if (e.key === "Enter" || e.key === " ") { e.preventDefault(); choose(); }
      else if (e.key === "Escape") { e.preventDefault(); e.stopPropagation(); close(true); }
      else if (e.key === "Tab") close(false);
    });
    entries.append(li);
  });
  title.addEventListener("click", (e) => {
    e.stopPropagation();
    if (entries.hidden) openAt(0);
    else close(false);
  });
  title.addEventListener("keydown", (e) => {
    if (e.key === "ArrowDown") { e.preventDefault(); openAt(0); }
    else if (e.key === "ArrowUp") { e.preventDefault(); openAt(-1); }
  });
  entries.addEventListener("focusout", (e) => {
    if (!entries.contains(e.relatedTarget) && e.relatedTarget !== title) close(false);
  });
  document.addEventListener("click", () => close(false));
  return el("div", { class: "menu", "data-item": "BLO_FILE" }, title, entries);
}

function buildDialog(dialog) {
  const node = el("div", { class: "dialog", "data-dialog": true, "data-opening": dialog.opening, role: "dialog",
    "aria-label": dialog.title });
  node.append(el("div", { class: "dialog-title" }, el("span", {}, dialog.title),
    el("button", { class: "title-close", title: "Cancel", "aria-label": "Close", onclick: () => act({ do: "cancel" }) }, "\u00d7")));
  if (dialog.menu && dialog.menu.length) node.append(el("div", { class: "dialog-menubar" }, fileMenu(dialog.menu)));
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
    box.addEventListener("focus", () => {
      if (list.cursor < 0 && state.dialog && state.dialog.list && state.dialog.list.selected >= 0) {
        list.cursor = state.dialog.list.selected;
        drawRows(box);
      }
    });
    box.addEventListener("dblclick", (e) => {
      const row = e.target.closest("[data-index]");
      if (row) act({ do: "double-click", item: Number(row.dataset.index) });
    });
    box.addEventListener("keydown", (e) => listKey(e, box));
    // A group drawn as a frame with its label on the line: a fieldset's
    // content would not give up height.
    body.append(el("div", { class: "list-group", role: "group", "aria-label": dialog.list.label || "List" },
      el("span", { class: "group-label", "aria-hidden": "true" }, dialog.list.label || "List"), box,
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
    // A row cut short shows the whole of it on hover.
    fresh.push(el("div", {
      class: "list-row" + (text === undefined ? " pending" : "") + (i === list.cursor ? " cursor" : ""),
      role: "option", id: "list-row-" + (i + 1), "data-index": i + 1, "aria-selected": i === selected ? "true" : "false",
      title: text === undefined ? null : text,
    }, el("span", { class: "list-number" }, i + 1), el("span", { class: "list-text" }, text === undefined ? "\u2026" : text)));
  }
  rows.replaceChildren(...fresh);
  if (list.cursor >= first && list.cursor < last) box.setAttribute("aria-activedescendant", "list-row-" + (list.cursor + 1));
  else box.removeAttribute("aria-activedescendant");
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
  else if ((e.key === "Enter" || e.key === " ") && cursor < 0) return;
  else if (e.key === "Enter") { e.preventDefault(); act({ do: "double-click", item: cursor + 1 }); return; }
  else if (e.key === " ") { e.preventDefault(); act({ do: "pick", item: cursor + 1 }); return; }
  else return;
  e.preventDefault();
  list.cursor = cursor;
  if (cursor * ROW < box.scrollTop) box.scrollTop = cursor * ROW;
  else if ((cursor + 1) * ROW > box.scrollTop + box.clientHeight) box.scrollTop = (cursor + 1) * ROW - box.clientHeight;
  drawRows(box);
}

// The host's questions: file boxes and message dialogs. A box is modal:
// the window under it is inert, Tab goes round the box's own controls, and
// when it closes the focus goes back where it was.

// The least harmful answer has the focus: Cancel where there is one, else
// the last button (hosts put the safe one there), never Rewrite or Clear
// by default.
function safestAnswer(answers) {
  if (answers.includes("Cancel")) return "Cancel";
  return answers[answers.length - 1];
}

function showBox(box) {
  const layer = $("[data-modal]");
  const key = box ? JSON.stringify(box) : "";
  if (key === shownBoxKey) return;
  const wasShown = shownBoxKey !== "";
  shownBoxKey = key;
  const host = $(".host");
  if (!box) {
    layer.hidden = true;
    layer.replaceChildren();
    host.inert = false;
    return;
  }
  if (!wasShown) boxReturn = document.activeElement;
  if (!wasShown || box.kind !== "filebox") boxFolder = box.folder || "";
  host.inert = true;
  layer.hidden = false;
  const lines = box.lines.map((line, i) => i === 0
    ? el("div", { class: "box-title", id: "box-title" }, el("span", { "data-line": true }, line))
    : el("div", { class: "box-line", "data-line": true }, line));
  let node;
  if (box.kind === "filebox") {
    node = fileBox(box, lines);
  } else {
    const safe = safestAnswer(box.answers);
    node = el("div", { class: "box", "data-box": "message", role: "alertdialog", "aria-modal": "true",
      "aria-labelledby": "box-title" },
      lines[0],
      el("div", { class: "box-body" }, el("div", { class: "box-main" }, el("div", { class: "box-icon" }, "i"),
        el("div", {}, ...lines.slice(1)))),
      el("div", { class: "box-buttons" }, ...box.answers.map((label) =>
        el("button", { "data-answer": label, "data-default": label === safe, onclick: () => answer({ label }) }, label))));
  }
  layer.replaceChildren(node);
  const first = defaultControl(node);
  if (first) first.focus();
}

// Tab and Shift-Tab go round the box's controls.
function trapTab(e) {
  const layer = $("[data-modal]");
  if (e.key !== "Tab" || layer.hidden) return;
  const stops = [...layer.querySelectorAll("button, input, [tabindex='0']")].filter(focusable);
  if (!stops.length) return;
  const at = stops.indexOf(document.activeElement);
  let to = -1;
  if (at < 0) to = 0;
  else if (e.shiftKey && at === 0) to = stops.length - 1;
  else if (!e.shiftKey && at === stops.length - 1) to = 0;
  if (to >= 0) {
    e.preventDefault();
    stops[to].focus();
  }
}

// A name the page took from the list is answered with the entry's id,
// which holds its bytes, so a name that is not UTF-8 is chosen as it is.
function fileBox(box, lines) {
  const path = el("input", { "data-path": true, type: "text", spellcheck: "false", autocomplete: "off",
    "aria-label": "File name", "aria-describedby": "file-problem" });
  path.value = box.path !== undefined ? box.path : (box.proposed || "");
  let picked = null; // { shown, id } of the entry last put in the name field
  const choose = () => {
    if (picked && path.value === picked.shown) answer({ file: picked.id });
    else answer({ path: path.value });
  };
  path.addEventListener("keydown", (e) => { if (e.key === "Enter") { e.preventDefault(); choose(); } });
  const where = el("div", { class: "file-where" });
  const entries = el("div", { class: "file-list", role: "listbox", "aria-label": "Files" });
  const pick = (entry) => {
    path.value = entry.shown;
    picked = entry;
    for (const row of entries.children) row.setAttribute("aria-selected", row.dataset.id === entry.id ? "true" : "false");
  };
  const node = el("div", { class: "box", "data-box": "filebox", role: "dialog", "aria-modal": "true",
    "aria-labelledby": "box-title" },
    lines[0],
    el("div", { class: "box-body" }, ...lines.slice(1),
      box.filter ? el("div", { class: "file-where" }, "Filter: " + box.filter) : null,
      where, entries,
      el("label", { class: "file-name" }, "File name", path),
      el("div", { class: "file-problem", id: "file-problem", "data-problem": true, role: "alert" }, box.problem || "")),
    el("div", { class: "box-buttons" },
      el("button", { "data-answer": "ok", onclick: choose }, "OK"),
      el("button", { "data-answer": "cancel", onclick: () => answer({ cancel: true }) }, "Cancel")));
  // Asked again (a name refused): in the folder it was showing.
  browse(boxFolder, { where, entries, pick, choose: (entry) => { pick(entry); choose(); } }, false);
  return node;
}

// The entries are a list the keyboard walks: arrows, Home and End move,
// Enter opens a folder or chooses a file, Space puts a file's name in the
// field.
async function browse(folder, box, focusList) {
  const data = await request("GET", "/api/files?folder=" + folder);
  if (!data) return;
  const { where, entries } = box;
  boxFolder = data.folder;
  where.textContent = "Look in: " + data.shown;
  const rows = [];
  const up = data.up === undefined ? null : data.up;
  if (up !== null) rows.push(el("div", { class: "file-entry folder", role: "option", "data-file": "..", "data-id": up }, ".."));
  for (const entry of data.entries)
    rows.push(el("div", { class: "file-entry" + (entry.folder ? " folder" : ""), role: "option",
      "data-file": entry.name, "data-id": entry.id, "data-shown": (data.path ? data.path + "/" : "") + entry.name,
      title: entry.name }, entry.name));
  rows.forEach((row, i) => { row.tabIndex = i === 0 ? 0 : -1; });
  entries.replaceChildren(...rows);
  const entryOf = (row) => ({ id: row.dataset.id, shown: row.dataset.shown });
  const open = (row) => {
    if (row.classList.contains("folder")) browse(row.dataset.id, box, true);
    else box.choose(entryOf(row));
  };
  for (const row of rows) {
    row.addEventListener("click", () => {
      for (const r of rows) r.tabIndex = r === row ? 0 : -1;
      if (row.classList.contains("folder")) open(row);
      else box.pick(entryOf(row));
    });
    if (!row.classList.contains("folder")) row.addEventListener("dblclick", () => open(row));
    row.addEventListener("keydown", (e) => {
      const at = rows.indexOf(row);
      const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: rows.length - 1 };
      if (e.key in moves) {
        e.preventDefault();
        const to = rows[Math.min(rows.length - 1, Math.max(0, moves[e.key]))];
        for (const r of rows) r.tabIndex = r === to ? 0 : -1;
        to.focus();
        to.scrollIntoView({ block: "nearest" });
      } else if (e.key === "Enter") {
        e.preventDefault();
        open(row);
      } else if (e.key === " ") {
        e.preventDefault();
        if (!row.classList.contains("folder")) box.pick(entryOf(row));
      }
    });
  }
  if (focusList && rows.length) rows[0].focus();
}

// Escape closes a box as its Cancel does (a box of one button: that
// button), and the dialog as its Cancel does when no box is asking.
// Pressed while an action runs, it acts on what that action leaves.
document.addEventListener("keydown", (e) => {
  trapTab(e);
  if (e.key !== "Escape" || !state) return;
  e.preventDefault();
  enqueue(() => {
    const box = state.box;
    if (box) {
      if (box.kind === "filebox") return answerNow({ cancel: true });
      if (box.answers.includes("Cancel")) return answerNow({ label: "Cancel" });
      if (box.answers.length === 1) return answerNow({ label: box.answers[0] });
      return undefined;
    }
    if (state.dialog) return send(withTyped([{ do: "cancel" }]));
    return undefined;
  });
});

// The host window's own controls: run, quit and the command line.

window.addEventListener("DOMContentLoaded", async () => {
  $("[data-run]").addEventListener("click", () => act({ do: "run" }));
  $("[data-undo]").addEventListener("click", () => act({ do: "undo" }));
  $("[data-quit]").addEventListener("click", async () => {
    const data = await request("POST", "/api/quit");
    if (data) show(data);
  });
  $("[data-navigator]").addEventListener("keydown", navigatorKey);
  const command = $("[data-command]");
  command.addEventListener("keydown", (e) => {
    if (e.key !== "Enter" || !command.value.trim() || command.readOnly) return;
    const line = command.value;
    command.value = "";
    act({ do: "command", line });
  });
  if (!token) {
    showError("this tab has no session token: open the address simhost printed (http://127.0.0.1:PORT/?token=...)");
    return;
  }
  // A tab coming back to the front shows the host as it now is.
  document.addEventListener("visibilitychange", () => { if (!document.hidden) refresh(); });
  window.addEventListener("focus", () => refresh());
  await refresh();
});
