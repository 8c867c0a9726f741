// A browser session's cost per action: the bytes the server sends back and
// the server's own time (its Server-Timing header), with a phrase list of 100
// and of 100,000 items side by side. The page fetches list rows as it scrolls,
// so what follows an action should not grow with the list.
//   build/native/bin/serve_bench
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <thread>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

extern char **environ;

namespace {

// The pid is set by posix_spawn and used by main to stop and reap the server. The client holds the
// token as a default header, so the benchmarks need not add it to their requests.
struct Served {
    pid_t pid = 0;
    std::string token;
    std::unique_ptr<httplib::Client> client;
    std::string folder;
};

// One session per list size, kept for the whole run.
std::map<long, Served> sessions;

// The process id in the folder name keeps two runs apart. Phrases are numbered from 1, and both
// sizes hold at least 100 of them, so the item numbers 1 to 50 that the benchmarks send exist in
// either list.
std::string write_dialog(long items)
{
    std::string folder = "/tmp/velmora-serve-bench-" + std::to_string(getpid());
    std::string mk = "mkdir -p " + folder;
    if (std::system(mk.c_str()) != 0)
        std::abort();
    std::string path = folder + "/list-" + std::to_string(items) + ".dlg";
    std::FILE *f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "dialog \"Описание операции\"\nlist LIST_DESCR \"Шаблоны\"\n");
    for (long i = 1; i <= items; ++i)
        std::fprintf(f, "item \"ФРАЗА %ld\"\n", i);
    std::fprintf(f, "text WIDE_S_DESC \"Описание\"\nbutton ACTION_ADD_TEMPLATE \"В список\"\n"
                    "button ACTION_DEL \"Очистить\"\nbutton ACTION_ABOUT \"О программе...\"\n"
                    "menu BLO_FILE \"Загрузить список...\" \"Сохранить список...\" \"Очистить список\" "
                    "\"Исходный список\" \"Из детали...\"\n");
    std::fclose(f);
    return path;
}

// The first call for a size starts a server and returns only once its run action has succeeded;
// later calls return the same one. The reference stays good while other sizes are added, since
// std::map does not move its elements.
Served &session(long items)
{
    auto found = sessions.find(items);
    if (found != sessions.end())
        return found->second;
    Served &s = sessions[items];
    std::string dialog = write_dialog(items);
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string simhost = SIMHOST;
    const char *argv[] = {simhost.c_str(), "--serve", "--dialog", dialog.c_str(), nullptr};
    if (posix_spawn(&s.pid, simhost.c_str(), &actions, nullptr, const_cast<char **>(argv), environ) != 0)
        std::abort();
    // With the parent's copy of the write end closed, the reads below can see end of file once the
    // server is gone; an open copy here would keep them waiting.
    close(out[1]);
    std::string first;
    char c;
    // One byte at a time, so the loop stops right at the newline instead of waiting for more
    // output. It also stops at end of file, and the checks on the line then decide.
    while (read(out[0], &c, 1) == 1 && c != '\n')
        first += c;
    // The rest of the transcript is drained so the server never blocks on it.
    std::thread([fd = out[0]] {
        char buffer[65536];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }).detach();
    // The token is everything after "token=" (6 characters), so it has to come last on the line.
    // The port follows the 10 characters of the address and colon, and atoi stops at the first
    // non-digit: ":8080/?token=ab12" gives 8080 and "ab12".
    size_t at = first.find("token=");
    size_t port_at = first.find("127.0.0.1:");
    if (at == std::string::npos || port_at == std::string::npos) {
        std::fprintf(stderr, "simhost did not serve: %s\n", first.c_str());
        std::abort();
    }
    s.token = first.substr(at + 6);
    int port = std::atoi(first.c_str() + port_at + 10);
    s.client.reset(new httplib::Client("127.0.0.1", port));
    s.client->set_default_headers({{"X-Simhost-Token", s.token}});
    auto r = s.client->Post("/api/act", R"({"actions":[{"do":"run"}]})", "application/json");
    if (!r || r->status != 200)
        std::abort();
    return s;
}

// Reads the number after the first "dur=": "dur=12.5" gives 12.5. A reply without the header
// counts as 0. The result must hold a response, which the caller checks first.
double server_ms(const httplib::Result &r)
{
    std::string timing = r->get_header_value("Server-Timing");
    size_t at = timing.find("dur=");
    return at == std::string::npos ? 0 : std::atof(timing.c_str() + at + 4);
}

// Sums rather than averages: the counters and main's table divide by count.
struct Figure {
    double bytes = 0, ms = 0;
    long count = 0;
};
std::map<std::string, std::map<long, Figure>> figures;

// One request an iteration, i counting them; keeps the bytes sent back and
// the server's own time.
void measure_requests(benchmark::State &state, const char *name, const char *refused,
                      const std::function<httplib::Result(Served &, long)> &request)
{
    long items = state.range(0);
    // Taken before the timed loop, so starting a server and its first run are not measured.
    Served &s = session(items);
    // Entries outlive the benchmark, so another run of the same name and size adds to the same
    // sums.
    Figure &f = figures[name][items];
    long i = 0;
    for (auto _ : state) {
        auto r = request(s, i++);
        // An empty result means that no response came at all, so it is tested before the status.
        // The library lets the loop be left early once an error has been reported.
        if (!r || r->status != 200) {
            state.SkipWithError(refused);
            return;
        }
        f.bytes += double(r->body.size());
        f.ms += server_ms(r);
        ++f.count;
    }
    state.counters["bytes"] = benchmark::Counter(f.bytes / double(f.count));
    state.counters["server_ms"] = benchmark::Counter(f.ms / double(f.count));
}

void measure(benchmark::State &state, const char *name, const std::function<std::string(long)> &body)
{
    measure_requests(state, name, "the server refused the action", [&](Served &s, long i) {
        return s.client->Post("/api/act", body(i), "application/json");
    });
}

void pick(benchmark::State &state)
{
    measure(state, "pick", [](long i) {
        // Item numbers go from 1 to 50 and start over: i = 49 gives 50, i = 50 gives 1.
        return R"({"actions":[{"do":"pick","item":)" + std::to_string(i % 50 + 1) + "}]}";
    });
}

void double_click_and_clear(benchmark::State &state)
{
    measure(state, "double-click, clear", [](long i) {
        // Both actions travel in one request, so the bytes and the time cover the pair.
        return R"({"actions":[{"do":"double-click","item":)" + std::to_string(i % 50 + 1) +
               R"(},{"do":"press","id":"ACTION_DEL"}]})";
    });
}

void type_and_enter(benchmark::State &state)
{
    measure(state, "type, enter", [](long i) {
        return R"({"actions":[{"do":"type","text":"Z-)" + std::to_string(i % 10) + R"("},{"do":"enter"}]})";
    });
}

void rows(benchmark::State &state)
{
    long items = state.range(0);
    measure_requests(state, "list rows (120)", "the server refused the rows", [items](Served &s, long i) {
        // Steps 120 rows a request: i = 0, 1, 2 ask from rows 1, 121, 241. With 100,000 items the
        // start is at most 99,880, so a full 120 rows remain. With 100 items the modulus is 1 and
        // each request starts at row 1.
        long from = (i * 120) % (items > 120 ? items - 120 : 1) + 1;
        return s.client->Get("/api/list?from=" + std::to_string(from) + "&count=120");
    });
}

} // namespace

// The two sizes here must match the keys main looks up in figures. 200 iterations go through the
// 50 items four times.
BENCHMARK(pick)->Arg(100)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(double_click_and_clear)->Arg(100)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(type_and_enter)->Arg(100)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(rows)->Arg(100)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nper action      bytes sent: 100 items / 100,000 items (ratio)   server time, ms: 100 / 100,000 (ratio)\n");
    for (auto &by_name : figures) {
        Figure a = by_name.second[100], b = by_name.second[100000];
        // Looking up a size that did not run, as under a benchmark filter, creates an empty
        // Figure; its zero count drops the row before the divisions.
        if (!a.count || !b.count)
            continue;
        // A ratio near 1 means the cost does not follow the list's length: 1,200 and 1,260 bytes
        // give 1.05.
        double ab = a.bytes / a.count, bb = b.bytes / b.count, am = a.ms / a.count, bm = b.ms / b.count;
        std::printf("%-20s %8.0f / %8.0f (%.2f)          %8.3f / %8.3f (%.2f)\n", by_name.first.c_str(), ab, bb,
                    bb / ab, am, bm, am > 0 ? bm / am : 0.0);
    }
    // Each server is waited for before the folder with its dialog file is removed.
    for (auto &s : sessions) {
        kill(s.second.pid, SIGTERM);
        int status = 0;
        waitpid(s.second.pid, &status, 0);
    }
    std::string rm = "rm -rf /tmp/velmora-serve-bench-" + std::to_string(getpid());
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}
