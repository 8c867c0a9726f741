// The plug-in's dialog: its items, the File menu, and the list, drawn from a
// window of rows fetched as it scrolls.
import { state, $, el, rowHeight, rememberFocusForDialog } from "./state.js";
import { request, refresh, act, enqueue, keepEdit, insertText, showError } from "./requests.js";

const FETCH = 120; // list rows asked for at a time

// The dialog's list as this page holds it: the rows fetched, the blocks
// asked for, the row the keyboard is on, and whether the keyboard moved it
// since the last action was made (the host's selection then does not move
// it back when that action's answer comes).
let list = freshList();
function freshList() {
  return { version: -1, rows: new Map(), asked: new Set(), cursor: -1, moved: false };
}

// The dialog is built once per opening and then updated in place, so focus
// and the text being typed survive each answer from the server.
export function showDialog(dialog) {
  const place = $("[data-dialog-place]");
  $("[data-idle]").hidden = !!dialog;
  if (!dialog) {
    place.replaceChildren();
    list = freshList();
    return;
  }
  let node = $("[data-dialog]", place);
  if (!node || node.dataset.opening !== String(dialog.opening)) {
    if (!node && !place.contains(document.activeElement)) rememberFocusForDialog(document.activeElement);
    node = buildDialog(dialog);
    place.replaceChildren(node);
    list = freshList();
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
  if (dialog.list) showList(dialog.list, node);
}

function showList(shown, node) {
  const box = $('[data-item="LIST_DESCR"]', node);
  const count = $(".list-count", node);
  if (count) count.textContent = shown.count + (shown.count === 1 ? " item" : " items");
  $(".listbox-spacer", box).style.height = shown.count * rowHeight() + "px";
  // The numbers' column is as wide as the longest number.
  box.style.setProperty("--digits", String(Math.max(3, String(shown.count).length)));
  if (shown.version !== list.version) {
    // New items (a load, a merge, a phrase added): the list shows its
    // selected item, or its top when none is.
    list.version = shown.version;
    list.rows = new Map();
    list.asked = new Set();
    list.moved = false;
    list.cursor = shown.selected;
    box.scrollTop = shown.selected >= 0 ? rowInView(box, shown.selected) : 0;
  } else if (shown.selected >= 0 && !list.moved) {
    list.cursor = shown.selected;
  }
  drawRows(box);
}

// The scroll position that brings a row into view, moving as little as it can.
function rowInView(box, index) {
  const row = rowHeight();
  if (index * row < box.scrollTop) return index * row;
  if ((index + 1) * row > box.scrollTop + box.clientHeight) return (index + 1) * row - box.clientHeight;
  return box.scrollTop;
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
  if (dialog.list) body.append(listGroup(dialog.list));
  if (dialog.text) body.append(...textField(dialog.text));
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

// The list in its group frame: only the rows in view are drawn; a click
// picks, a double-click runs the list's double-click, the keys move.
function listGroup(info) {
  const rows = el("div", { class: "listbox-rows" });
  const box = el("div", { class: "listbox", "data-item": "LIST_DESCR", role: "listbox", tabindex: "0",
    "aria-label": info.label }, el("div", { class: "listbox-spacer" }), rows);
  box.addEventListener("scroll", () => drawRows(box));
  box.addEventListener("click", (e) => {
    const row = e.target.closest("[data-index]");
    // The second click of a double-click is the double-click's: it picks nothing more.
    if (row && e.detail <= 1) {
      list.cursor = Number(row.dataset.index) - 1;
      list.moved = false;
      rowAction("pick", Number(row.dataset.index));
    }
  });
  box.addEventListener("focus", () => {
    if (list.cursor < 0 && state.dialog && state.dialog.list && state.dialog.list.selected >= 0) {
      list.cursor = state.dialog.list.selected;
      drawRows(box);
    }
  });
  box.addEventListener("dblclick", (e) => {
    const row = e.target.closest("[data-index]");
    if (row) rowAction("double-click", Number(row.dataset.index));
  });
  box.addEventListener("keydown", (e) => listKey(e, box));
  // A group drawn as a frame with its label on the line: a fieldset's
  // content would not give up height.
  return el("div", { class: "list-group", role: "group", "aria-label": info.label || "List" },
    el("span", { class: "group-label", "aria-hidden": "true" }, info.label || "List"), box,
    el("div", { class: "list-count" }));
}

// The text field, and under it the place where a refused text is told.
function textField(text) {
  const input = el("input", { "data-item": "WIDE_S_DESC", type: "text", spellcheck: "false", autocomplete: "off",
    "aria-label": text.label });
  input.value = text.value;
  input.dataset.host = text.value;
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") { e.preventDefault(); act({ do: "enter" }); }
    else if (input.readOnly) keepEdit(input, e);
  });
  input.addEventListener("paste", (e) => {
    if (!input.readOnly) return;
    e.preventDefault();
    const pasted = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    enqueue(() => insertText(input, pasted));
  });
  input.addEventListener("input", () => fieldProblem(""));
  const problem = el("div", { class: "field-problem", "data-field-problem": true, role: "alert", hidden: true },
    el("span", { class: "field-problem-icon", "aria-hidden": "true" }, "!"), el("span", { "data-problem-text": true }));
  input.setAttribute("aria-describedby", "field-problem");
  problem.id = "field-problem";
  return [el("label", { class: "text-field" }, el("span", {}, text.label || "Text"), input), problem];
}

// Only the rows in view (and a few around them) are in the page.
function drawRows(box) {
  if (!state || !state.dialog || !state.dialog.list) return;
  const count = state.dialog.list.count;
  const selected = state.dialog.list.selected;
  const row = rowHeight();
  const first = Math.max(0, Math.floor(box.scrollTop / row) - 5);
  const last = Math.min(count, Math.ceil((box.scrollTop + box.clientHeight) / row) + 5);
  const rows = $(".listbox-rows", box);
  let missing = -1, have = 0;
  for (let i = first; i < last; i++)
    if (list.rows.has(i)) have++;
    else if (missing < 0) missing = i;
  // Drawn again only when what it shows changed.
  const key = [list.version, first, last, have, list.cursor, selected].join(":");
  if (rows.dataset.key !== key) {
    rows.dataset.key = key;
    placeRows(box, rows, first, last, selected, row);
  }
  if (missing >= 0) {
    // Every block the rows in view fall in, each asked for once.
    for (let b = Math.floor(missing / FETCH); b * FETCH < last; b++) fetchBlock(b, box);
  }
}

function placeRows(box, rows, first, last, selected, row) {
  rows.style.top = first * row + "px";
  const fresh = [];
  for (let i = first; i < last; i++) {
    const text = list.rows.get(i);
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
  const page = Math.max(1, Math.floor(box.clientHeight / rowHeight()) - 1);
  const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
  if (e.key in moves) cursor = Math.min(count - 1, Math.max(0, cursor + moves[e.key]));
  else if (e.key === "Home") cursor = 0;
  else if (e.key === "End") cursor = count - 1;
  else if ((e.key === "Enter" || e.key === " ") && cursor < 0) return;
  else if (e.key === "Enter") { e.preventDefault(); list.moved = false; rowAction("double-click", cursor + 1); return; }
  else if (e.key === " ") { e.preventDefault(); list.moved = false; rowAction("pick", cursor + 1); return; }
  else return;
  e.preventDefault();
  list.cursor = cursor;
  list.moved = true;
  box.scrollTop = rowInView(box, cursor);
  drawRows(box);
}

// A row's action, made on the list the page showed: when the list has other
// items by the action's turn, it is not sent (it would reach another item)
// and the page says so.
function rowAction(what, item) {
  const version = list.version;
  act(() => {
    if (!state.dialog || !state.dialog.list || state.dialog.list.version !== version) {
      showError("the list changed before the " + what + " on item " + item + " had its turn: nothing was done");
      return null;
    }
    return { do: what, item };
  });
}

// A text the host would not take (a character outside its code page): said
// beside the field, as plainly as a refusal box would, until it is edited.
export function fieldProblem(text) {
  const problem = $("[data-field-problem]");
  if (!problem) return;
  $("[data-problem-text]", problem).textContent = text ? "Not sent: " + inTheField(text) : "";
  problem.hidden = !text;
}

// Whether the field holds text the host has not been sent.
export function unsentText() {
  const field = $('[data-item="WIDE_S_DESC"]');
  return !!field && field.value !== (field.dataset.host || "");
}

// The host's reason names a column of the session line the page sent; the
// field's own place of the character says more here.
function inTheField(reason) {
  const field = $('[data-item="WIDE_S_DESC"]');
  const named = /'(.)'/u.exec(reason);
  const at = named && field ? [...field.value].indexOf(named[1]) : -1;
  if (at < 0) return reason;
  return reason.replace(/\s*\(column \d+\)/, "") + " (character " + (at + 1) + " of the text)";
}
