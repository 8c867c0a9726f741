#include "browser_front.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "session/session_text.h"
#include "page_action.h"
#include "sim_control.h"
#include "text/name_filter.h"

using nlohmann::json;

namespace serve {

namespace {

// The list rows one request may ask for, and those it gets when it names no count.
enum { LIST_ROWS_MAX = 500, LIST_ROWS_ASKED = 100 };

// Whatever bytes a name or a line holds, the page gets valid JSON.
std::string text_of(const json &j)
{
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

Reply bad_request(const std::string &what)
{
    Reply r;
    r.status = 400;
    r.body = text_of(json{{"error", what}});
    return r;
}

bool parse_number(const std::string &text, long low, long high, long fallback, long &out)
{
    if (text.empty()) {
        out = fallback;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < low || v > high)
        return false;
    out = v;
    return true;
}

void add_node(json &rows, host_tag tag, int depth, const std::vector<host_tag> &selected)
{
    json row;
    row["name"] = sim_object_name(tag) ? sim_object_name(tag) : "";
    row["depth"] = depth;
    row["group"] = sim_object_is_group(tag) != 0;
    struct sim_attribute a = {};
    if (sim_attribute_find(tag, "DESC1", &a) >= 0 && a.type == HOST_ATTR_STRING)
        row["desc"] = u(a.text);
    bool is_selected = false;
    for (host_tag s : selected)
        is_selected = is_selected || s == tag;
    row["selected"] = is_selected;
    rows.push_back(row);
    if (sim_object_is_group(tag))
        for (int i = 0; i < sim_object_member_count(tag); ++i)
            add_node(rows, sim_object_member(tag, i), depth + 1, selected);
}

// The navigator's selection by name and its rows, the selected ones marked.
void add_navigator(json &s)
{
    std::vector<host_tag> selected;
    json names = json::array();
    for (int i = 0; i < sim_selection_count(); ++i) {
        selected.push_back(sim_selection_get(i));
        const char *name = sim_object_name(selected.back());
        names.push_back(name ? name : "");
    }
    s["selection"] = names;
    json rows = json::array();
    if (sim_part_displayed() && sim_part_root())
        add_node(rows, sim_part_root(), 0, selected);
    s["navigator"] = rows;
}

// The open dialog, the opening'th this session: its list's size and selection
// (the page asks for the rows it shows), the text field, the buttons and the
// file menu.
json dialog_shown(int opening)
{
    json d;
    d["opening"] = opening;
    d["title"] = u(sim_dialog_title());
    const char *list_label = sim_list_label();
    if ((list_label && *list_label) || sim_list_count() > 0)
        d["list"] = {{"label", u(list_label)},
                     {"count", sim_list_count()},
                     {"selected", sim_list_selected()},
                     {"version", sim_list_version()}};
    const char *text_label = sim_text_label();
    const char *text = sim_text();
    if ((text_label && *text_label) || (text && *text))
        d["text"] = {{"label", u(text_label)}, {"value", u(text)}};
    json buttons = json::array();
    for (int i = 0; i < sim_button_count(); ++i)
        buttons.push_back({{"id", sim_button_id(i) ? sim_button_id(i) : ""}, {"label", u(sim_button_label(i))}});
    d["buttons"] = buttons;
    json menu = json::array();
    for (int i = 0; i < sim_menu_count(); ++i)
        menu.push_back(u(sim_menu_label(i)));
    d["menu"] = menu;
    return d;
}

} // namespace

BrowserFront::BrowserFront(const FileFolder &files, std::string part) : files_(files), part_(std::move(part)) {}

bool BrowserFront::next(ScriptLine &line)
{
    waiting_ = WAIT_LINE;
    have_line_ = false;
    bool served = mailbox_.serve_until([this] { return have_line_ || quit_; });
    waiting_ = WAIT_NONE;
    if (!served || !have_line_)
        return false;
    have_line_ = false;
    line.file = "<browser>";
    line.number = ++number_;
    line.text = line_;
    return true;
}

bool BrowserFront::wait_answer()
{
    Waiting before = waiting_;
    waiting_ = WAIT_ANSWER;
    given_ = Given();
    bool served = mailbox_.serve_until([this] { return given_.ready || quit_; });
    waiting_ = before;
    return served && given_.ready;
}

int BrowserFront::choose_button(const ButtonQuestion &question)
{
    box_ = BOX_MESSAGE;
    box_lines_ = {question.title};
    box_lines_.insert(box_lines_.end(), question.lines.begin(), question.lines.end());
    box_answers_ = question.labels;
    int chosen = -1;
    while (chosen < 0 && wait_answer())
        for (size_t i = 0; i < question.labels.size(); ++i)
            if (question.labels[i] == given_.label)
                chosen = int(i);
    box_ = BOX_NONE;
    return chosen;
}

bool BrowserFront::confine(const std::string &absolute, std::string &problem) const
{
    std::string inside;
    return files_.resolve(absolute, inside, problem);
}

bool BrowserFront::choose_path(const FileQuestion &question, std::string &path)
{
    box_ = BOX_FILE;
    box_lines_ = {question.title, question.prompt};
    box_answers_ = {"ok", "cancel"};
    file_question_ = question;
    // Asked again: the name refused stays, with why.
    box_problem_ = question.problem;
    box_path_ = question.typed.empty() ? question.proposed : files_.relative(question.typed);
    bool chosen = false;
    while (!chosen && wait_answer() && !given_.cancel) {
        // An empty name takes the proposed one, as a host's file box does.
        std::string typed = given_.path.empty() ? question.proposed : given_.path;
        box_path_ = typed;
        if (typed.empty())
            box_problem_ = "type a file name, or choose one in the list";
        else
            chosen = files_.resolve(typed, path, box_problem_);
    }
    box_ = BOX_NONE;
    return chosen;
}

void BrowserFront::acknowledge(const Notice &notice)
{
    box_ = BOX_MESSAGE;
    box_lines_.clear();
    // A message box has no title of its own: the host's word stands there.
    if (notice.button.empty())
        box_lines_.push_back("Message");
    box_lines_.insert(box_lines_.end(), notice.texts.begin(), notice.texts.end());
    box_answers_ = {notice.button.empty() ? std::string("OK") : notice.button};
    wait_answer();
    box_ = BOX_NONE;
}

void BrowserFront::seen(SessionEvent event, const std::string &utf8)
{
    switch (event) {
    case EVENT_REFUSED:
        error_ += (error_.empty() ? "" : "; ") + utf8;
        break;
    case EVENT_OUTPUT:
        output_.push_back(utf8);
        if (output_.size() > KEEP_OUTPUT) {
            output_.pop_front();
            ++output_first_;
        }
        break;
    case EVENT_BUSY:
        busy_ = utf8 == "on";
        break;
    case EVENT_NOTE:
        if (utf8.compare(0, 12, "host memory:") == 0)
            balance_ = utf8;
        break;
    case EVENT_DIALOG_OPENED:
        ++opening_;
        break;
    default:
        break;
    }
}

std::string BrowserFront::help_footer() const
{
    return "Texts with blanks go in double quotes. Relative paths are taken from " + files_.root() + ".";
}

std::string BrowserFront::snapshot()
{
    json s = state_now();
    s["seq"] = ++seq_;
    return text_of(s);
}

// What a page shows of the host and may act on: the navigator, the
// selection, the dialog and the box now asking. An action made from another
// view than this one is refused (another tab has changed the session).
std::string BrowserFront::view_of(const json &s)
{
    json shown = {s["navigator"], s["selection"], s["dialog"], s["box"]};
    std::string text = text_of(shown);
    unsigned long long h = 14695981039346656037ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", h);
    return hex;
}

bool BrowserFront::view_is_current(const json &request)
{
    if (!request.contains("view") || !request["view"].is_string())
        return true;
    if (request["view"].get<std::string>() == state_now()["view"].get<std::string>())
        return true;
    error_ = "another tab changed the session since this page showed it: nothing was done; "
             "the page now shows the host as it is";
    return false;
}

nlohmann::json BrowserFront::state_now()
{
    json s;
    s["ended"] = false;
    s["part"] = part_;
    s["error"] = error_;
    s["status"] = u(sim_status());
    s["busy"] = busy_;
    s["balance"] = balance_;
    bool open = sim_dialog_is_open() != 0;
    s["running"] = open || box_ != BOX_NONE;
    // What the host's Undo would go back to, as its Undo list names it.
    const char *undo = sim_undo_next();
    s["undo"] = undo ? json(u(undo)) : json(nullptr);
    add_navigator(s);
    s["output"] = {{"first", output_first_}, {"lines", json(output_)}};
    s["limits"] = {{"output", KEEP_OUTPUT}};
    s["dialog"] = open ? dialog_shown(opening_) : json(nullptr);
    s["box"] = box_shown();
    s["view"] = view_of(s);
    return s;
}

nlohmann::json BrowserFront::box_shown() const
{
    if (box_ == BOX_NONE)
        return nullptr;
    json b = {{"kind", box_ == BOX_FILE ? "filebox" : "message"}, {"lines", box_lines_}, {"answers", box_answers_}};
    if (box_ == BOX_FILE) {
        b["filter"] = file_question_.filter;
        b["proposed"] = file_question_.proposed;
        b["path"] = box_path_;
        b["problem"] = box_problem_;
        b["folder"] = "";
    }
    return b;
}

Reply BrowserFront::snapshot_reply(bool stale)
{
    Reply reply;
    if (stale)
        reply.status = 409;
    if (mailbox_.call([&] { reply.body = snapshot(); }))
        return reply;
    std::unique_lock<std::mutex> lock(end_mutex_);
    end_cv_.wait(lock, [this] { return ended_; });
    reply.body = last_state_;
    return reply;
}

void BrowserFront::ended()
{
    json s = json::parse(snapshot());
    s["ended"] = true;
    s["running"] = false;
    s["dialog"] = nullptr;
    s["box"] = nullptr;
    {
        std::lock_guard<std::mutex> lock(end_mutex_);
        last_state_ = text_of(s);
        ended_ = true;
    }
    mailbox_.close();
    end_cv_.notify_all();
}

Reply BrowserFront::state()
{
    return snapshot_reply();
}

Reply BrowserFront::run_lines(const json &request, const std::vector<std::string> &lines)
{
    std::lock_guard<std::mutex> lock(acting_);
    bool first = true, stale = false;
    for (const std::string &text : lines) {
        bool stop = false;
        bool ran = mailbox_.call([&] {
            if (first) {
                error_.clear();
                if (!view_is_current(request)) {
                    stale = stop = true;
                    return;
                }
            }
            if (waiting_ != WAIT_LINE) {
                error_ = box_ != BOX_NONE ? "a box is asking: the plug-in waits for its answer"
                                          : "the host is busy";
                stop = true;
                return;
            }
            line_ = text;
            have_line_ = true;
        });
        first = false;
        if (!ran || stop)
            break;
        // Once the line has run: a refusal or a question stops the rest.
        if (!mailbox_.call([&] { stop = !error_.empty() || box_ != BOX_NONE; }) || stop)
            break;
    }
    return snapshot_reply(stale);
}

// For tests only: SIMHOST_SERVE_DELAY_MS holds every action's answer that
// long, so a test sees what the page does while one is on its way.
static void test_delay()
{
    static const long ms = [] {
        const char *set = std::getenv("SIMHOST_SERVE_DELAY_MS");
        long n = set ? std::strtol(set, nullptr, 10) : 0;
        return n > 0 && n <= 10000 ? n : 0L;
    }();
    if (ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Reply BrowserFront::act(const std::string &body)
{
    test_delay();
    json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return bad_request("the request is not a JSON object");
    if (!request.contains("actions") || !request["actions"].is_array() || request["actions"].empty() ||
        request["actions"].size() > 16)
        return bad_request("\"actions\" is a list of 1 to 16 actions");
    std::vector<std::string> lines;
    for (const json &action : request["actions"]) {
        std::string line, problem;
        if (!line_of(action, line, problem))
            return bad_request(problem);
        lines.push_back(line);
    }
    return run_lines(request, lines);
}

Reply BrowserFront::answer(const std::string &body)
{
    json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return bad_request("the request is not a JSON object");
    bool cancel = request.contains("cancel") && request["cancel"] == true;
    bool has_label = request.contains("label") && request["label"].is_string();
    bool has_path = request.contains("path") && request["path"].is_string();
    std::string path;
    if (has_path) {
        path = request["path"].get<std::string>();
    } else if (request.contains("file")) {
        // An entry of the file box's list, by its id: the name's own bytes.
        if (!request["file"].is_string() || !from_byte_id(request["file"].get<std::string>(), path))
            return bad_request("\"file\" is the id of an entry of the file box's list");
        has_path = true;
    }
    if (!cancel && !has_label && !has_path)
        return bad_request("an answer is {\"label\": TEXT}, {\"path\": TEXT}, {\"file\": ID} or {\"cancel\": true}");
    std::lock_guard<std::mutex> lock(acting_);
    bool stale = false;
    mailbox_.call([&] {
        error_.clear();
        if (!view_is_current(request)) {
            stale = true;
            return;
        }
        if (waiting_ != WAIT_ANSWER || box_ == BOX_NONE) {
            error_ = "no box is asking";
            return;
        }
        Given g;
        if (box_ == BOX_FILE) {
            if (!cancel && !has_path) {
                error_ = "a file box is answered with a path or cancel";
                return;
            }
            g.cancel = cancel;
            if (has_path)
                g.path = path;
        } else {
            std::string label = has_label ? request["label"].get<std::string>() : "Cancel";
            bool known = false;
            for (const std::string &a : box_answers_)
                known = known || a == label;
            if (!known) {
                error_ = "the box has no button " + label;
                return;
            }
            g.label = label;
        }
        g.ready = true;
        given_ = g;
    });
    return snapshot_reply(stale);
}

Reply BrowserFront::rows(const std::string &from_text, const std::string &count_text)
{
    long from = 0, count = 0;
    if (!parse_number(from_text, 1, INT_MAX, 1, from) ||
        !parse_number(count_text, 1, LIST_ROWS_MAX, LIST_ROWS_ASKED, count))
        return bad_request("list rows are asked for with from (counted from 1) and count (1 to " +
                           std::to_string(LIST_ROWS_MAX) + ")");
    Reply reply;
    if (!mailbox_.call([&] {
            json r;
            r["version"] = sim_list_version();
            int total = sim_dialog_is_open() ? sim_list_count() : 0;
            r["count"] = total;
            r["from"] = from;
            json items = json::array();
            for (long i = from - 1; i < total && i < from - 1 + count; ++i)
                items.push_back(u(sim_list_item(int(i))));
            r["items"] = items;
            reply.body = text_of(r);
        }))
        return bad_request("the session has ended");
    return reply;
}

Reply BrowserFront::files(const std::string &folder)
{
    std::string absolute, problem;
    std::vector<FileFolder::Entry> entries;
    if (!files_.resolve(folder.empty() ? "." : folder, absolute, problem))
        return bad_request(problem);
    std::string relative = files_.relative(absolute);
    if (!files_.list(relative, entries, problem))
        return bad_request(problem);
    // The box lists what its filter matches (every file, under the host's
    // reading that lists all), and every folder.
    std::string filter;
    mailbox_.call([&] { filter = box_ == BOX_FILE ? file_question_.listed : std::string(); });
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const FileFolder::Entry &e) {
                                     return !e.folder && !simtext::filter_matches(filter, e.name);
                                 }),
                  entries.end());
    json r;
    r["folder"] = byte_id(relative);
    r["path"] = relative;
    r["shown"] = absolute;
    if (!relative.empty()) {
        size_t slash = relative.rfind('/');
        r["up"] = byte_id(slash == std::string::npos ? std::string() : relative.substr(0, slash));
    }
    json list = json::array();
    for (const FileFolder::Entry &e : entries)
        list.push_back({{"name", e.name}, {"id", byte_id(relative.empty() ? e.name : relative + "/" + e.name)},
                        {"folder", e.folder}});
    r["entries"] = list;
    Reply reply;
    reply.body = text_of(r);
    return reply;
}

Reply BrowserFront::quit()
{
    mailbox_.call([this] { quit_ = true; });
    std::unique_lock<std::mutex> lock(end_mutex_);
    end_cv_.wait(lock, [this] { return ended_; });
    Reply reply;
    reply.body = last_state_;
    return reply;
}

} // namespace serve
