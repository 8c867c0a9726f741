// The stand-in host's memory over many of the user's actions: resident
// memory after 2,000 and after 200,000 actions (runs of 100 actions each:
// compose, add to the list, Apply onto ten operations, merge from the part).
// Given-back pieces are held only while they are recent, so the second
// figure stays near the first.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

enum { ACTIONS_PER_RUN = 100, FIRST_MARK = 2000, LAST_MARK = 200000 };

double resident_mib()
{
    long pages = 0, resident = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<bench::attribute_text> three_attributes(int i)
{
    return {{"DESC1", HOST_ATTR_STRING, 0, 0, "ROUGH POCKET " + std::to_string(i)},
            {"MATERIAL", HOST_ATTR_REFERENCE, 0, 0, "AL6061"},
            {"CHECKED", HOST_ATTR_TIME, 0, 0, "2007-05-15 08:45"}};
}

void one_action(benchmark::State &state, int n)
{
    switch (n % 4) {
    case 0: bench::act(state, SIM_DOUBLE_CLICK, 0); break;
    case 1: {
        char refused[256] = "";
        if (sim_dialog_action(SIM_PRESS, 0, "ACTION_ADD_TEMPLATE", refused, sizeof refused) != 0)
            state.SkipWithError(refused);
        break;
    }
    case 2: bench::act(state, SIM_APPLY, 0); break;
    default: bench::act(state, SIM_FILE_ENTRY, 4); break;
    }
}

void memory_over_actions(benchmark::State &state)
{
    std::vector<host_tag> nodes = bench::flat_part(10, three_attributes);
    sim_select(nodes.data(), static_cast<int>(nodes.size()));
    bench::answer_with("Rewrite", "");
    bench::output_to_null quiet;
    for (auto _ : state) {
        double first = 0;
        for (int done = 0; done < LAST_MARK;) {
            bench::in_plugin_dialog(state, [&] {
                for (int i = 0; i < ACTIONS_PER_RUN; ++i)
                    one_action(state, done++);
            });
            // Each Apply sets an undo mark and journals what it replaces. A
            // session sets at most 100 marks, and the journal is the part's
            // history, not memory lost: it starts afresh each run, as in the
            // apply case, so the figures show what the runs leave behind.
            sim_undo_reset();
            if (done == FIRST_MARK)
                first = resident_mib();
        }
        double last = resident_mib();
        size_t held = 0, held_bytes = 0;
        sim_memory_quarantine(&held, &held_bytes);
        state.counters["MiB_after_2000"] = first;
        state.counters["MiB_after_200000"] = last;
        state.counters["ratio"] = first > 0 ? last / first : 0;
        state.counters["held_pieces"] = static_cast<double>(held);
    }
}

} // namespace

BENCHMARK(memory_over_actions)->Iterations(1)->Unit(benchmark::kMillisecond);
