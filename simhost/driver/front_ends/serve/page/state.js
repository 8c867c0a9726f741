// What the page's modules share, owned here: they read it through these
// bindings (an import cannot assign them) and change it only through the
// functions below. Each module keeps the rest of its state to itself.

export let state = null;        // the last state the server sent
export let focusAfterBox = null;    // what had the focus when a box opened
export let focusAfterDialog = null; // ... when the dialog opened

// The newest state wins: answers may arrive out of order. False for an
// older one, which is not taken.
export function takeState(data) {
  if (state && data.seq < state.seq) return false;
  state = data;
  return true;
}

export function rememberFocusForBox(node) { focusAfterBox = node; }
export function rememberFocusForDialog(node) { focusAfterDialog = node; }

export const $ = (selector, root) => (root || document).querySelector(selector);

export function el(tag, attributes, ...children) {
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

// The height of a list or navigator row: the style sheet's --row, its one
// definition.
let row = 0;
export function rowHeight() {
  if (!row) row = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--row")) || 22;
  return row;
}

// Focus: an element it may go back to.
export function focusable(node) {
  return node && node.isConnected && node !== document.body && node.getClientRects().length > 0 &&
    !node.disabled && !node.closest("[inert]") && !node.closest("[hidden]");
}
