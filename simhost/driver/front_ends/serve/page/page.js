// The page started: the host window's own controls, then the first state.
import { $ } from "./state.js";
import { token, request, act, refresh, showError, onState, onTypeRefused, isActing, keepEdit } from "./requests.js";
import { show, navigatorKey } from "./view.js";
import { fieldProblem, unsentText } from "./dialog.js";

onState(show);
onTypeRefused(fieldProblem);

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
    if (e.key !== "Enter") {
      if (command.readOnly) keepEdit(command, e);
      return;
    }
    if (!command.value.trim()) return;
    const line = command.value;
    command.value = "";
    act({ do: "command", line });
  });
  // Text typed and not yet sent, or actions not yet answered, would be lost
  // with the tab: the browser asks first.
  window.addEventListener("beforeunload", (e) => {
    if ($("[data-ended]").hidden && (unsentText() || command.value.trim() || isActing())) {
      e.preventDefault();
      e.returnValue = "";
    }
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
