// The host window drawn from each state: the navigator (a tree the keyboard
// walks), the selection it makes, and the Information window.
import { state, takeState, $, el, rowHeight } from "./state.js";
import { act, showActing, showError } from "./requests.js";
import { showDialog } from "./dialog.js";
import { showBox, settleFocus } from "./boxes.js";

let anchor = null;     // the navigator row Shift counts from
let navCurrent = null; // the navigator row the keyboard is on

// The state the server sent, drawn.
export function show(data) {
  if (!takeState(data)) return;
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
  // Most answers leave the navigator as it was: drawn again only when not.
  const key = JSON.stringify(rows) + "\n" + navCurrent;
  if (body.dataset.key === key) return;
  body.dataset.key = key;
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

export function navigatorKey(e) {
  const names = [...$("[data-navigator]").children].map((tr) => tr.dataset.node);
  if (!names.length) return;
  const at = Math.max(0, names.indexOf(navCurrent));
  const page = Math.max(1, Math.floor($(".navigator-scroll").clientHeight / rowHeight()) - 2);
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
  // The server keeps the last lines only; it says how many in the state.
  const keep = state.limits && state.limits.output > 0 ? state.limits.output : output.lines.length;
  const lines = output.lines.slice(-keep);
  const key = output.first + ":" + output.lines.length;
  if (box.dataset.key === key) return;
  box.dataset.key = key;
  box.replaceChildren(...lines.map((line) => el("div", { "data-line": true }, line)));
  box.scrollTop = box.scrollHeight;
}
