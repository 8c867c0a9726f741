// The page's requests to the server (with the session's token), and the
// queue its actions run in, one after the other.
import { state, $ } from "./state.js";

// What draws a state, and what learns that a typed text was refused: the
// page's start wires them, so this module needs none of the drawing ones.
let shower = () => {};
let typeRefused = () => {};
export function onState(show) { shower = show; }
export function onTypeRefused(tell) { typeRefused = tell; }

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
export const token = takeToken();

export async function request(method, path, body) {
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
      if (data && data.seq !== undefined) shower(data);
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
// the last answer is in. A click on a button while one runs does nothing;
// clicks and double-clicks on rows, and keys, are queued.
let acting = 0; // actions queued or under way
let queue = Promise.resolve();
export function enqueue(work) {
  acting++;
  showActing();
  queue = queue.then(work).catch(() => {}).then(() => {
    acting--;
    showActing();
  });
  return queue;
}

export function isActing() {
  return acting > 0;
}

export function showActing() {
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
export async function post(path, body) {
  const data = await request("POST", path, { ...body, view: state ? state.view : undefined });
  if (data) shower(data);
  return data;
}

export function answer(body) {
  return enqueue(() => post("/api/answer", body));
}

export async function refresh() {
  const data = await request("GET", "/api/state");
  if (data) shower(data);
}

export function showError(text) {
  $("[data-error]").textContent = text || "";
}

// The text field's edits reach the host as `type` before the action that
// reads them, as a script types before it presses.
export function withTyped(actions) {
  const field = $('[data-item="WIDE_S_DESC"]');
  if (field && state && state.dialog && state.dialog.text && field.value !== state.dialog.text.value)
    return [{ do: "type", text: field.value }, ...actions];
  return actions;
}

// make: the action, from the state as it is when its turn comes (null: none).
export function act(make) {
  return enqueue(async () => {
    const action = typeof make === "function" ? make() : make;
    if (!action) return;
    const actions = withTyped([action]);
    const data = await post("/api/act", { actions });
    if (actions[0].do !== "type") return;
    // A text the host would not take stays in the field, and the field says why.
    const text = data && data.dialog && data.dialog.text ? data.dialog.text.value : undefined;
    typeRefused(data && data.error && text !== actions[0].text ? data.error : "");
  });
}

// While an action runs the page's fields are read-only; a key that would
// edit one is kept and applied when its turn comes, after the answers
// before it.
export function keepEdit(input, e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  if (e.key.length === 1 || e.key === "Backspace" || e.key === "Delete") {
    e.preventDefault();
    enqueue(() => edit(input, e.key));
  }
}

export function edit(input, key) {
  if (!input.isConnected) return;
  let from = input.selectionStart ?? input.value.length, to = input.selectionEnd ?? from;
  if (key === "Backspace" && from === to) from = Math.max(0, from - 1);
  else if (key === "Delete" && from === to) to = Math.min(input.value.length, to + 1);
  place(input, from, to, key === "Backspace" || key === "Delete" ? "" : key);
}

// Text pasted while the field was read-only, put where the caret is.
export function insertText(input, text) {
  if (!input.isConnected) return;
  const from = input.selectionStart ?? input.value.length, to = input.selectionEnd ?? from;
  place(input, from, to, text);
}

function place(input, from, to, insert) {
  input.value = input.value.slice(0, from) + insert + input.value.slice(to);
  input.setSelectionRange(from + insert.length, from + insert.length);
  input.dispatchEvent(new Event("input"));
}
