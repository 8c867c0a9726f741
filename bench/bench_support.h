// What the benchmarks share: the plug-in loaded as the host loads it, a
// dialog session to measure in (the plug-in's own, or the floor's: a bare
// callback table making the same host calls), scripted answers, parts built
// straight into the host, and the summary table.
#ifndef VELMORA_BENCH_SUPPORT_H
#define VELMORA_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_control.h"

namespace bench {

// One case: the plug-in (or the host's reader) doing something, and its
// floor doing the same host work with nothing in between. Each is measured
// at every size with the size as the benchmark's argument. Tables of cases
// end with a row whose name is null.
struct bench_case {
    const char *name;
    void (*measured)(benchmark::State &state);
    void (*floor)(benchmark::State &state);
};
extern const bench_case plugin_cases[];
extern const bench_case part_file_cases[];
// One object with N attributes, at sizes of their own (closed by 0).
extern const bench_case part_attribute_cases[];
extern const int part_attribute_sizes[];

// The answers the plug-in's questions get: the button with this label, and
// this file (empty: the box is closed).
void answer_with(const char *label, const std::string &path);

// Runs the plug-in once (ufusr) and calls measure while its dialog is open.
void in_plugin_dialog(benchmark::State &state, const std::function<void()> &measure);
// The same with the floor's callback table: construct, Apply and BLO_FILE
// rows whose handlers are given; measure gets the dialog open the same way.
struct floor_handlers {
    void (*apply)(int dialog_id);
    void (*file_entry)(int dialog_id, int entry);
};
void in_floor_dialog(benchmark::State &state, const floor_handlers &handlers, const std::function<void()> &measure);

// A user action on the open dialog; the benchmark fails if the host refuses.
void act(benchmark::State &state, int action, int arg);

// A part of n operations under the program root, each with the attributes
// of attributes(i) (none when null), returned in order.
struct attribute_text {
    const char *title;
    int type;
    int integer;
    double real;
    std::string text; // 1251
};
std::vector<host_tag> flat_part(int n, std::vector<attribute_text> (*attributes)(int index));

// Standard output to the null device while a merge lists attributes.
struct output_to_null {
    output_to_null();
    ~output_to_null();
    int saved;
};

// The benchmarks' own temporary folder, and a file in it.
std::string temporary_folder();
std::string temporary_file(const std::string &name);

} // namespace bench

#endif
