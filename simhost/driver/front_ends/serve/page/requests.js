// What the page's other scripts share: small helpers for the document, the
// page's state, its requests to the server (with the session's token), the
// queue its actions run in one after the other, and where the focus goes
// after each state.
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
let list = freshList();
let shownBoxKey = "";
let boxFolder = "";     // the folder the file box shows (its id), kept while it asks
let boxReturn = null;   // what had the focus when the box opened
let dialogReturn = null; // ... when the dialog opened

// The dialog's list before any of its rows has come.
function freshList() {
  return { version: -1, rows: new Map(), asked: new Set(), cursor: -1 };
}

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
async function post(path, body) {
  const data = await request("POST", path, { ...body, view: state ? state.view : undefined });
  if (data) show(data);
}

function answer(body) {
  return enqueue(() => post("/api/answer", body));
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
    return action ? post("/api/act", { actions: withTyped([action]) }) : undefined;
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
