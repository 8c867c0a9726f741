// run: the host calls the plug-in (ufusr), asks whether to unload it, and
// checks the run's balance of host memory and contexts; and the unload at
// the session's end.
#include "session.h"

#include "platform/platform.h"
#include "session_text.h"

void Session::cmd_run(const Words &w)
{
    need_words(w, 0, 0, "run");
    // The host reads a dialog file a line named once the plug-in asks for
    // it: checked again now, as it may lead elsewhere since.
    std::string problem;
    if (!dialog_named_.empty() && !front_->confine(dialog_named_, problem))
        bad_input("run: the dialog file: " + problem);
    run_plugin();
}

void Session::run_plugin()
{
    ScriptLine run_line = current_;
    // Loaded before the run's accounting starts, so a person can be told
    // the plug-in is missing and go on.
    if (!plugin_.handle) {
        std::string reason;
        if (!plugin_load(options_.plugin, plugin_, reason))
            bad_input("cannot load the plug-in " + path_for_display(options_.plugin) + ": " + reason);
        transcript_.say("plug-in loaded: " + path_for_display(options_.plugin));
    }
    begin_accounting();
    transcript_.say("ufusr called");
    char param[1] = "";
    int retcode = 0;
    plugin_.ufusr(param, &retcode, 0);
    sim_capture_drain(1);
    current_ = run_line;
    transcript_.say("ufusr returned; its return code: " + std::to_string(retcode));

    if (plugin_.ask_unload) {
        int answer = plugin_.ask_unload();
        sim_capture_drain(1);
        if (answer == 1) {
            plugin_unload(plugin_);
            transcript_.say("ufusr_ask_unload said 1: plug-in unloaded");
        } else {
            transcript_.say("ufusr_ask_unload said " + std::to_string(answer) +
                            ": the plug-in stays loaded until the session ends");
        }
    } else {
        transcript_.say("the plug-in has no ufusr_ask_unload: it stays loaded until the session ends");
    }

    account_run("the run");
    tell(EVENT_RUN_ENDED, "");
}

// sim_run_end writes the balance line and reports what is outstanding as
// failed host checks; the accounting is one check over it all.
void Session::begin_accounting()
{
    in_run_ = true;
    run_host_failures_ = 0;
    sim_run_begin();
}

void Session::account_run(const char *what)
{
    struct sim_balance balance = {};
    sim_run_end(&balance);
    in_run_ = false;

    int host_failures = balance.failed > run_host_failures_ ? balance.failed : run_host_failures_;
    int others = host_failures - balance.outstanding - (balance.context_depth > 0 ? 1 : 0);
    bool held = host_failures == 0 && balance.outstanding == 0 && balance.context_depth == 0;
    std::string found;
    if (balance.outstanding > 0)
        found += plural(balance.outstanding, "piece", "pieces") + " of host memory not given back";
    if (balance.context_depth != 0)
        found += (found.empty() ? "" : "; ") + plural(balance.context_depth, "context", "contexts") + " not left";
    if (others > 0)
        found += found.empty() ? plural(others, "host check", "host checks") + " failed, shown above"
                               : "; " + plural(others, "other host check", "other host checks") + " failed";
    check(held, std::string("the host's accounting of ") + what,
          "all host memory given back, every host context left, no host check failed", found,
          (std::string("ok: the host's accounting of ") + what).c_str());
}

// ufusr_cleanup is accounted like a run: what it takes from the host it must
// give back before the library goes. A write into memory given back earlier
// is looked for once more after the unload, which no run's end follows.
void Session::unload_plugin_at_end()
{
    if (!plugin_.handle)
        return;
    current_.text = "end of the session";
    if (plugin_.cleanup) {
        transcript_.say("end of the session: ufusr_cleanup called");
        begin_accounting();
        plugin_.cleanup();
        sim_capture_drain(1);
        account_run("ufusr_cleanup");
    }
    plugin_unload(plugin_);
    transcript_.say("plug-in unloaded");
    sim_memory_check_released();
}
