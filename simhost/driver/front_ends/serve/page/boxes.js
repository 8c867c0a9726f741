// The host's questions: file boxes and message dialogs. A box is modal:
// the window under it is inert, Tab goes round the box's own controls, and
// when it closes the focus goes back where it was.
import { state, $, el, focusable, focusAfterBox, focusAfterDialog, rememberFocusForBox } from "./state.js";
import { request, enqueue, post, answer, withTyped } from "./requests.js";

let shownBoxKey = "";
let boxFolder = ""; // the folder the file box shows (its id), kept while it asks

// The least harmful answer has the focus: Cancel where there is one, else
// the last button (hosts put the safe one there), never Rewrite or Clear
// by default.
function safestAnswer(answers) {
  if (answers.includes("Cancel")) return "Cancel";
  return answers[answers.length - 1];
}

export function showBox(box) {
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
  if (!wasShown) rememberFocusForBox(document.activeElement);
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
      if (box.kind === "filebox") return post("/api/answer", { cancel: true });
      if (box.answers.includes("Cancel")) return post("/api/answer", { label: "Cancel" });
      if (box.answers.length === 1) return post("/api/answer", { label: box.answers[0] });
      return undefined;
    }
    if (state.dialog) return post("/api/act", { actions: withTyped([{ do: "cancel" }]) });
    return undefined;
  });
});

// After each state: a box holds the focus; else, when the element that had
// it is gone, it goes back to where it was before the box or the dialog.
export function settleFocus() {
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
    const back = [focusAfterBox, dialog && $('[data-item="WIDE_S_DESC"]', dialog), dialog && $("[data-button=cancel]", dialog),
      focusAfterDialog, $("[data-run]"), $("[data-navigator] [tabindex='0']")].find(focusable);
    if (back) back.focus();
  }
  rememberFocusForBox(null);
}

function defaultControl(layer) {
  return $("input[data-path]", layer) || $("[data-default]", layer) || $("button", layer);
}
