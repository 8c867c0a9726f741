#include "bench_support.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>

namespace bench {

namespace {

const int sizes[] = {1000, 10000, 100000, 0};

typedef void (*plugin_entry)(char *param, int *retcode, int param_len);
plugin_entry ufusr = nullptr;

struct answers {
    std::string label;
    std::string path;
};
answers answer;
std::function<void()> measuring;
const floor_handlers *floor_now = nullptr;
int floor_dialog = 0;
std::string host_failure; // the first failed host check of a run

void note(const char *) {}

void check_failed(const char *what, const char *expected, const char *found)
{
    if (host_failure.empty())
        host_failure = std::string("host check failed: ") + what + " (expected " + expected + ", found " + found + ")";
}

int message_dialog(const struct sim_message_dialog *dialog)
{
    int first = -1;
    for (int i = 0; i < 3; ++i) {
        if (!dialog->show[i])
            continue;
        if (first < 0)
            first = i;
        if (dialog->label[i] && answer.label == dialog->label[i])
            return dialog->response[i];
    }
    return first < 0 ? 0 : dialog->response[first];
}

int filebox(const struct sim_filebox *, char *path, size_t size)
{
    if (answer.path.empty() || answer.path.size() >= size)
        return 0;
    std::memcpy(path, answer.path.c_str(), answer.path.size() + 1);
    return 1;
}

void run_dialog()
{
    if (measuring)
        measuring();
}

void load_plugin()
{
    void *library = dlopen(VELMORA_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ufusr = library ? reinterpret_cast<plugin_entry>(dlsym(library, "ufusr")) : nullptr;
    if (!ufusr) {
        std::fprintf(stderr, "velmora_bench: cannot load the plug-in %s: %s\n", VELMORA_PLUGIN, dlerror());
        std::exit(2);
    }
    static const struct sim_hooks hooks = {note,    check_failed,   nullptr,    nullptr, nullptr, nullptr,
                                           message_dialog, filebox, nullptr, nullptr, run_dialog, nullptr};
    sim_set_hooks(&hooks);
    sim_set_application(HOST_APPLICATION_CAM);
    sim_dialog_file_set(VELMORA_DIALOG);
}

// Ends a run of the host; a benchmark whose run broke the host's rules is
// reported as failed rather than timed.
void end_run(benchmark::State &state)
{
    struct sim_balance balance = {};
    sim_run_end(&balance);
    if (host_failure.empty() && (balance.outstanding || balance.context_depth || balance.failed))
        host_failure = "the host's accounting of the run does not hold";
    if (!host_failure.empty())
        state.SkipWithError(host_failure.c_str());
    measuring = nullptr;
    host_failure.clear();
}

int floor_built(int dialog_id, void *, struct host_item_value *)
{
    floor_dialog = dialog_id;
    return HOST_CB_CONTINUE_DIALOG;
}

int floor_apply(int dialog_id, void *, struct host_item_value *)
{
    if (UF_initialize() != 0)
        return HOST_CB_CONTINUE_DIALOG;
    floor_now->apply(dialog_id);
    UF_terminate();
    return HOST_CB_CONTINUE_DIALOG;
}

int floor_file_entry(int dialog_id, void *, struct host_item_value *event)
{
    if (UF_initialize() != 0)
        return HOST_CB_CONTINUE_DIALOG;
    floor_now->file_entry(dialog_id, event->value.integer);
    UF_terminate();
    return HOST_CB_CONTINUE_DIALOG;
}

const struct host_callback_row floor_table[] = {
    {"UF_STYLER_DIALOG_INDEX", HOST_CB_CONSTRUCT, 0, floor_built},
    {"UF_STYLER_DIALOG_INDEX", HOST_CB_APPLY, 0, floor_apply},
    {"BLO_FILE", HOST_CB_ACTIVATE, 0, floor_file_entry},
    {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, nullptr},
};

// What the summary keeps of each case and size: the best time per item of
// the measured side and of the floor.
struct figures {
    double measured = 0, floor = 0;
};
typedef std::map<std::string, std::map<int, figures>> summary;

// A repetition's time per item, as a child reports it to the parent.
struct timing {
    char name[64]; // the case
    int n;
    int floor;
    double per_item;
};

void keep_best(summary &results, const timing &t)
{
    figures &f = results[t.name][t.n];
    double &slot = t.floor ? f.floor : f.measured;
    slot = slot == 0 ? t.per_item : std::min(slot, t.per_item);
}

void print_summary(const summary &results)
{
    std::printf("\n%-16s %7s %14s %14s %7s %7s %7s\n", "case", "N", "per item", "floor/item", "ratio", "growth",
                "floor");
    for (const auto &c : results) {
        const figures *before = nullptr;
        for (const auto &entry : c.second) {
            const figures &f = entry.second;
            char growth[16] = "", floor_growth[16] = "";
            if (before && before->measured > 0)
                std::snprintf(growth, sizeof growth, "%.1f", f.measured * 10 / before->measured);
            if (before && before->floor > 0)
                std::snprintf(floor_growth, sizeof floor_growth, "%.1f", f.floor * 10 / before->floor);
            std::printf("%-16s %7d %11.1f ns %11.1f ns %7.2f %7s %7s\n", c.first.c_str(), entry.first,
                        f.measured * 1e9, f.floor * 1e9, f.floor > 0 ? f.measured / f.floor : 0, growth,
                        floor_growth);
            before = &f;
        }
    }
    std::printf("ratio: measured / floor (target <= 1.10). growth: time(N) / time(N/10), measured and floor "
                "(target <= 11).\n"
                "Each figure is the best of the rounds (--benchmark_repetitions), each repetition a process of "
                "its own.\n");
}

// A child's reporter: its rows on the console, the first child's with the
// context and header, and each repetition's time per item down the pipe.
class ChildReporter : public benchmark::ConsoleReporter {
public:
    ChildReporter(int pipe, bool first) : pipe_(pipe), first_(first) {}

    bool ReportContext(const Context &context) override
    {
        if (first_)
            ConsoleReporter::ReportContext(context);
        name_field_width_ = 40;
        return true;
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const std::string &name = run.run_name.function_name;
            size_t slash = name.rfind('/');
            timing t = {};
            t.n = std::atoi(run.run_name.args.c_str());
            if (slash == std::string::npos || t.n <= 0 || slash >= sizeof t.name)
                continue;
            std::memcpy(t.name, name.data(), slash);
            t.floor = name.compare(slash + 1, std::string::npos, "floor") == 0;
            t.per_item = run.real_accumulated_time / static_cast<double>(run.iterations) / t.n;
            if (write(pipe_, &t, sizeof t) != static_cast<ssize_t>(sizeof t))
                std::_Exit(3);
        }
    }

protected:
    void PrintHeader(const Run &run) override
    {
        if (first_)
            ConsoleReporter::PrintHeader(run);
    }

private:
    int pipe_;
    bool first_;
};

void register_cases(const bench_case *cases, std::vector<std::string> &names, const int *at = sizes)
{
    for (const bench_case *c = cases; c->name; ++c) {
        for (const int *n = at; *n; ++n) {
            for (const char *side : {"/measured", "/floor"}) {
                std::string name = c->name + std::string(side);
                benchmark::RegisterBenchmark(name.c_str(), side[1] == 'f' ? c->floor : c->measured)->Arg(*n);
                names.push_back(name + "/" + std::to_string(*n));
            }
        }
    }
}

// The --benchmark_repetitions=N of the command line, taken out of it: that
// many rounds, each child measuring once.
int take_rounds(int &argc, char **argv)
{
    static const char flag[] = "--benchmark_repetitions=";
    int rounds = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
            rounds = std::max(1, std::atoi(argv[i] + sizeof flag - 1));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return rounds;
}

// Google Benchmark's filter: a regular expression, or one after '-' that
// leaves out what it matches.
bool chosen(const std::string &name, const std::string &filter)
{
    if (filter.empty() || filter == "all")
        return true;
    bool negative = filter[0] == '-';
    bool found = std::regex_search(name, std::regex(negative ? filter.substr(1) : filter, std::regex::extended));
    return found != negative;
}

// What a child is to run, given on its command line as
// --velmora_child=PIPE:FIRST:NAME.
struct child_order {
    int pipe = -1;
    bool first = false;
    std::string name;
};
const char child_flag[] = "--velmora_child=";

bool take_child_order(int &argc, char **argv, child_order &order)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], child_flag, sizeof child_flag - 1) != 0)
            continue;
        int first = 0, used = 0;
        if (std::sscanf(argv[i] + sizeof child_flag - 1, "%d:%d:%n", &order.pipe, &first, &used) < 2 || used == 0)
            return false;
        order.first = first != 0;
        order.name = argv[i] + sizeof child_flag - 1 + used;
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return true;
    }
    return false;
}

// Runs one benchmark once in a new process of this program and keeps its
// time. false when the child failed.
bool run_in_child(const std::vector<std::string> &arguments, const std::string &name, bool first,
                  summary &results)
{
    std::fflush(stdout);
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        std::vector<std::string> words = arguments;
        words.push_back(child_flag + std::to_string(ends[1]) + ":" + (first ? "1" : "0") + ":" + name);
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    close(ends[1]);
    timing t;
    while (read(ends[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t))
        keep_best(results, t);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void answer_with(const char *label, const std::string &path)
{
    answer.label = label ? label : "";
    answer.path = path;
}

void in_plugin_dialog(benchmark::State &state, const std::function<void()> &measure)
{
    sim_run_begin();
    measuring = measure;
    char param[1] = "";
    int retcode = 0;
    ufusr(param, &retcode, 0);
    end_run(state);
}

void in_floor_dialog(benchmark::State &state, const floor_handlers &handlers, const std::function<void()> &measure)
{
    sim_run_begin();
    measuring = measure;
    floor_now = &handlers;
    int response = 0;
    if (UF_initialize() == 0) {
        int rows = static_cast<int>(sizeof floor_table / sizeof floor_table[0]);
        if (UF_STYLER_create_dialog("velmora.dlg", floor_table, rows, nullptr, &response) != 0)
            host_failure = "the floor's dialog was not built";
        UF_terminate();
    }
    floor_now = nullptr;
    end_run(state);
}

void act(benchmark::State &state, int action, int arg)
{
    char refused[256] = "";
    if (sim_dialog_action(action, arg, nullptr, refused, sizeof refused) != 0)
        state.SkipWithError(refused);
}

std::vector<host_tag> flat_part(int n, std::vector<attribute_text> (*attributes)(int index))
{
    sim_part_reset(1, 0);
    host_tag root = sim_object_add(0, "NC_PROGRAM", 1);
    std::vector<host_tag> operations;
    operations.reserve(n);
    for (int i = 0; i < n; ++i) {
        host_tag tag = sim_object_add(root, ("OPERATION_" + std::to_string(i)).c_str(), 0);
        operations.push_back(tag);
        if (!attributes)
            continue;
        for (const attribute_text &a : attributes(i)) {
            struct sim_attribute in = {a.title, a.type, a.integer, a.real, a.text.c_str()};
            sim_attribute_add(tag, &in);
        }
    }
    return operations;
}

output_to_null::output_to_null()
{
    std::fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

output_to_null::~output_to_null()
{
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

// One folder for the whole run, its children's files too: the parent names
// it and hands it down in the environment.
std::string temporary_folder()
{
    static const std::string folder = [] {
        const char *given = std::getenv("VELMORA_BENCH_FOLDER");
        std::filesystem::path p = given && *given ? std::filesystem::path(given)
                                                  : std::filesystem::temp_directory_path() /
                                                        ("velmora-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        setenv("VELMORA_BENCH_FOLDER", p.c_str(), 1);
        return p.string();
    }();
    return folder;
}

std::string temporary_file(const std::string &name)
{
    return temporary_folder() + "/" + name;
}

} // namespace bench

// Every repetition of every benchmark runs in a process of its own, started
// afresh, and the repetitions go round the benchmarks in turn. A run then
// starts from the same heap whatever ran before it (how glibc hands back
// the host's freed strings made a case's time differ by a third with what
// ran before it), each process has its own random placement of memory (the
// same placement for every run made one side 8 per cent slower from one
// whole run to the next), and a slow spell of the machine falls on both
// sides of a ratio alike instead of on all of one side's repetitions.
int main(int argc, char **argv)
{
    int rounds = bench::take_rounds(argc, argv);
    bench::child_order order;
    bool child = bench::take_child_order(argc, argv, order);
    std::vector<std::string> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    bench::load_plugin();
    std::vector<std::string> names;
    bench::register_cases(bench::plugin_cases, names);
    bench::register_cases(bench::part_file_cases, names);
    bench::register_cases(bench::part_attribute_cases, names, bench::part_attribute_sizes);
    if (child) {
        bench::ChildReporter reporter(order.pipe, order.first);
        benchmark::RunSpecifiedBenchmarks(&reporter, "^" + order.name + "(/|$)");
        std::fflush(stdout);
        return 0;
    }

    std::string filter = benchmark::GetBenchmarkFilter();
    std::vector<std::string> chosen;
    for (const std::string &name : names)
        if (bench::chosen(name, filter))
            chosen.push_back(name);
    std::string folder = bench::temporary_folder();
    bench::summary results;
    int failed = 0;
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < chosen.size(); ++i)
            if (!bench::run_in_child(arguments, chosen[i], round == 0 && i == 0, results))
                ++failed;
    // The memory case measures 200,000 actions of one process: once is enough.
    if (bench::chosen("memory_over_actions", filter) &&
        !bench::run_in_child(arguments, "memory_over_actions", chosen.empty(), results))
        ++failed;
    if (!results.empty())
        bench::print_summary(results);
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (failed)
        std::fprintf(stderr, "velmora_bench: %d runs failed\n", failed);
    return failed ? 1 : 0;
}
