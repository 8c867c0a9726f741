// The page started: the host window's own controls, then the first state.
"use strict";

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
