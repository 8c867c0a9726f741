// Template file bytes through the plug-in's load and save, in one run of the
// dialog: told as 1251 or UTF-8 (or refused), load with Rewrite, load again
// with Append, save to a new file, load that back, append it to itself; an input of many lines is also repeated
// past the load limit and loaded. Each list and file must be what the
// format's rules (docs/template-files.md) make of the bytes, computed here on
// their own; the host's accounting must hold after the run. The input also
// makes a list an engineer could write, which must load back as it was saved.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../src/templates/templates.h"
#include "fuzz_support.h"
#include "text/cp1251.h"

namespace {

const size_t ITEM_MAX = 132;
const size_t LOAD_MAX = 100000;
const size_t BLOCK = LOAD_BLOCK_SIZE;
// Inputs of at least this many items are also repeated past LOAD_MAX, which
// keeps the file under 50 copies of the input.
const size_t REPEAT_FROM = 2048;
const char CUT_MESSAGE[] = "The file has more than 100000 items:\nonly its first 100000 were loaded.";

const std::string *input = nullptr;
std::deque<std::string> answers;   // labels, in the order the prompts come
std::deque<std::string> fileboxes; // paths
std::vector<std::string> messages; // uc1601 texts

typedef std::vector<std::string> Items;

// The rules, written as the format states them: one item a line; a CR right
// before the LF or at the very end of the file is dropped; a last line
// without a line end counts; long lines become pieces of 132 characters; a
// NUL ends the text of its piece. Every byte else, Ctrl-Z included, is text.
Items items_of(const std::string &bytes)
{
    Items items;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        bool last = end == std::string::npos;
        std::string line = bytes.substr(start, last ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = 0;
        do {
            std::string piece = line.substr(at, ITEM_MAX);
            items.push_back(piece.substr(0, piece.find('\0')));
            at += ITEM_MAX;
        } while (at < line.size());
        start = last ? bytes.size() : end + 1;
    }
    return items;
}

// What a file's bytes hold, as the rules for UTF-8 files state them: a
// byte-order mark, or valid UTF-8 that read so holds two Cyrillic letters in
// a row, is UTF-8 and converted to 1251; such a file holding a character
// 1251 lacks, or starting with the mark and then not UTF-8, is refused with
// a message naming the line. Every other file is 1251 as it is.
struct FileText {
    std::string bytes;   // 1251
    std::string refusal; // the message; empty when the file loads
};

FileText text_of(const std::string &file)
{
    FileText text;
    bool bom = file.compare(0, 3, "\xEF\xBB\xBF") == 0, russian = false, cyrillic_before = false;
    size_t invalid = std::string::npos, lacking = std::string::npos;
    std::string converted;
    for (size_t pos = 0; pos < file.size();) {
        size_t at = pos;
        char32_t c;
        if (!simtext::utf8_next(file, pos, c)) {
            invalid = at;
            break;
        }
        bool cyrillic = c >= 0x400 && c <= 0x4FF;
        russian = russian || (cyrillic && cyrillic_before);
        cyrillic_before = cyrillic;
        if (at == 0 && c == 0xFEFF)
            continue;
        int byte = simtext::cp1251_from_unicode(c);
        if (byte >= 0) {
            converted += char(byte);
        } else if (lacking == std::string::npos) {
            lacking = at;
            if (bom)
                break;
        }
    }
    auto line = [&](size_t at) { return std::to_string(1 + std::count(file.begin(), file.begin() + long(at), '\n')); };
    bool utf8 = bom || (invalid == std::string::npos && russian);
    if (lacking != std::string::npos && utf8)
        text.refusal = "The file is UTF-8, and its line " + line(lacking) +
                       " holds a character code page 1251 lacks:\nnothing was loaded.";
    else if (bom && invalid != std::string::npos)
        text.refusal = "The file starts as UTF-8, but its line " + line(invalid) + " is not UTF-8:\nnothing was loaded.";
    else if (utf8)
        text.bytes = converted;
    else
        text.bytes = file;
    return text;
}

// LF ends each item, CR LF one that ends in a CR (so that it keeps it).
std::string file_of(const Items &items)
{
    std::string bytes;
    for (const std::string &item : items)
        bytes += item + (!item.empty() && item.back() == '\r' ? "\r\n" : "\n");
    return bytes;
}

Items list_now()
{
    Items items;
    for (int i = 0; i < sim_list_count(); ++i)
        items.push_back(sim_list_item(i));
    return items;
}

std::string shown(const Items &items)
{
    std::string text = std::to_string(items.size()) + " items:";
    for (const std::string &item : items)
        text += " " + fuzz::dialog_word(item);
    return text;
}

void expect_list(const char *step, const Items &expected)
{
    Items found = list_now();
    if (found != expected)
        fuzz::finding(std::string(step) + ": the list is not what the file holds\n  expected " + shown(expected) +
                      "\n  found    " + shown(found));
}

void expect_file(const char *step, const std::string &path, const std::string &expected)
{
    std::string found;
    if (!fuzz::read_file(path, found) || found != expected)
        fuzz::finding(std::string(step) + ": the file is not the list\n  expected " + fuzz::dialog_word(expected) +
                      "\n  found    " + fuzz::dialog_word(found));
}

void file_entry(const char *step, int entry, const std::string &path, const char *answer,
                const char *message = nullptr)
{
    fileboxes.push_back(path);
    if (answer)
        answers.push_back(answer);
    char refused[256] = "";
    if (sim_dialog_action(SIM_FILE_ENTRY, entry, nullptr, refused, sizeof refused) != 0)
        fuzz::finding(std::string(step) + ": the host refused the file menu: " + refused);
    if (!fileboxes.empty() || !answers.empty())
        fuzz::finding(std::string(step) + ": the plug-in did not ask for the file and the answer");
    std::vector<std::string> expected;
    if (message)
        expected.push_back(message);
    if (messages != expected) {
        std::string found;
        for (const std::string &text : messages)
            found += " " + fuzz::dialog_word(text);
        fuzz::finding(std::string(step) + ": the message boxes are not what the load should show\n  expected " +
                      (message ? fuzz::dialog_word(message) : "none") + "\n  found   " + (found.empty() ? " none" : found));
    }
    messages.clear();
}

// A list an engineer could write, made from the input: Russian words,
// capitals, digits and machining signs, in 1251. A sign may follow a word or
// a capital with no blank ("ОП№10", "В№5 Я»"), and a digit a sign ("№5",
// "±0.5"); every other token starts after a blank, so no capital follows a
// sign glued to one before it ("Р°Р±", the one form of such a list whose
// UTF-8 reading is Russian text).
Items engineer_list(const std::string &from)
{
    static const char *const words[] = {"ЧЕРНОВАЯ", "ЧИСТОВАЯ", "ОБРАБОТКА", "ФРЕЗА", "СВЕРЛЕНИЕ", "ПАЗ", "ОП",
                                        "чистовая", "фаска", "отв.", "проход", "Ёмкость", "ёлка", "КОНТУРА"};
    static const char *const capitals[] = {"В", "Р", "С", "Т", "Я", "А", "Ж", "Ё", "П", "Ф"};
    static const char *const digits[] = {"10", "5", "0.5", "D16", "Z-2", "45", "3"};
    static const char *const signs[] = {"№", "°", "«", "»", "±"};
    Items items(1);
    int last = 0; // 0 nothing yet, 1 a word or capital, 2 a sign, 3 a digit
    for (unsigned char b : from) {
        std::string &item = items.back();
        if (b % 17 == 0) {
            items.emplace_back();
            last = 0;
            continue;
        }
        int kind = b % 4;
        const char *token = kind == 0   ? words[(b / 4) % (sizeof words / sizeof *words)]
                            : kind == 1 ? capitals[(b / 4) % (sizeof capitals / sizeof *capitals)]
                            : kind == 2 ? signs[(b / 4) % (sizeof signs / sizeof *signs)]
                                        : digits[(b / 4) % (sizeof digits / sizeof *digits)];
        bool glued = (b & 0x80) && ((kind == 2 && last == 1) || (kind == 3 && last == 2));
        std::string bytes = simtext::utf8_to_cp1251_lossy(token);
        if (!item.empty() && !glued)
            bytes = " " + bytes;
        if (item.size() + bytes.size() <= ITEM_MAX)
            item += bytes;
        last = kind == 0 || kind == 1 ? 1 : kind == 2 ? 2 : 3;
    }
    return items;
}

// What velmora saves of such a list it loads back as it was, saved again the
// same: the list and the file are what they were.
void round_trip_engineer_list()
{
    const Items list = engineer_list(*input);
    const std::string written = file_of(list);
    const std::string first = fuzz::in_sandbox("engineer.txt");
    const std::string again = fuzz::in_sandbox("engineer-again.txt");
    fuzz::write_file(first, written);
    file_entry("an engineer's list, loaded", 0, first, "Rewrite");
    expect_list("an engineer's list, loaded", list);
    file_entry("an engineer's list, saved", 1, again, nullptr);
    expect_file("an engineer's list, saved", again, written);
    file_entry("an engineer's list, loaded back", 0, again, "Rewrite");
    expect_list("an engineer's list, loaded back", list);
}

void run_dialog()
{
    const std::string loaded = fuzz::in_sandbox("loaded.txt");
    const std::string saved = fuzz::in_sandbox("saved.txt");
    fuzz::write_file(loaded, *input);
    const FileText text = text_of(*input);
    char refused[256];
    round_trip_engineer_list();
    if (!text.refusal.empty()) {
        // Told before the list changes, Rewrite or not.
        const Items before = list_now();
        file_entry("load refused, Rewrite", 0, loaded, "Rewrite", text.refusal.c_str());
        expect_list("load refused, Rewrite", before);
        sim_dialog_action(SIM_CANCEL, 0, nullptr, refused, sizeof refused);
        return;
    }
    const Items items = items_of(text.bytes);

    file_entry("load, Rewrite", 0, loaded, "Rewrite");
    expect_list("load, Rewrite", items);

    Items twice = items;
    twice.insert(twice.end(), items.begin(), items.end());
    file_entry("load, Append", 0, loaded, "Append");
    expect_list("load, Append", twice);

    // A new file is written without a question.
    file_entry("save", 1, saved, nullptr);
    const std::string written = file_of(twice);
    expect_file("save", saved, written);

    // Saved in 1251, which read as UTF-8 only where its bytes happen to be
    // valid UTF-8 with a character of several bytes ("Р°" is U+0430 so).
    const FileText saved_text = text_of(written);
    Items back;
    if (saved_text.refusal.empty()) {
        file_entry("load the saved file", 0, saved, "Rewrite");
        back = items_of(saved_text.bytes);
    } else {
        back = list_now();
        file_entry("load the saved file", 0, saved, "Rewrite", saved_text.refusal.c_str());
    }
    expect_list("load the saved file", back);
    // Items read from a file hold no LF and at most 132 characters: every
    // one comes back as it was, one ending in a CR too.
    if (back != twice && saved_text.bytes == written)
        fuzz::finding("a list saved and loaded back is not the same list\n  saved  " + shown(twice) +
                      "\n  loaded " + shown(back));

    file_entry("save, Append", 1, saved, "Append");
    expect_file("save, Append", saved, written + file_of(back));

    // The reader takes the file 256 KiB at a time: the input again, after a
    // line that ends the first block right after the input's first CR (a CR
    // LF cut in two, or a CR that is text), or else a few bytes into it.
    if (!input->empty()) {
        size_t cr = input->find('\r');
        size_t into = cr != std::string::npos ? cr + 1 : 1 + static_cast<unsigned char>((*input)[0]) % 8;
        std::string across = std::string(BLOCK - into - 1, 'p') + "\n" + *input;
        const FileText across_text = text_of(across);
        Items expected = across_text.refusal.empty() ? items_of(across_text.bytes) : list_now();
        fuzz::write_file(loaded, across);
        file_entry("load across a block's end", 0, loaded, "Rewrite",
                   across_text.refusal.empty() ? nullptr : across_text.refusal.c_str());
        expect_list("load across a block's end", expected);
    }

    if (items.size() >= REPEAT_FROM) {
        std::string one = *input;
        if (one.back() != '\n')
            one += '\n';
        std::string many;
        for (size_t copies = LOAD_MAX / items.size() + 1; copies > 0; --copies)
            many += one;
        // A byte-order mark now stands inside the file too, where 1251 lacks it.
        const FileText many_text = text_of(many);
        Items all = many_text.refusal.empty() ? items_of(many_text.bytes) : list_now();
        bool cut = all.size() > LOAD_MAX;
        if (cut)
            all.resize(LOAD_MAX);
        fuzz::write_file(loaded, many);
        file_entry("load past the limit", 0, loaded, "Rewrite",
                   !many_text.refusal.empty() ? many_text.refusal.c_str() : cut ? CUT_MESSAGE : nullptr);
        expect_list("load past the limit", all);
    }

    sim_dialog_action(SIM_CANCEL, 0, nullptr, refused, sizeof refused);
}

int answer_message(const struct sim_message_dialog *dialog)
{
    if (answers.empty())
        fuzz::finding(std::string("an unexpected question: ") + (dialog->title ? dialog->title : ""));
    std::string label = answers.front();
    answers.pop_front();
    for (int i = 0; i < 3; ++i)
        if (dialog->show[i] && dialog->label[i] && label == dialog->label[i])
            return dialog->response[i];
    fuzz::finding("the question has no button " + label);
}

int answer_filebox(const struct sim_filebox *, char *path, size_t path_size)
{
    if (fileboxes.empty())
        fuzz::finding("an unexpected file box");
    std::string chosen = fileboxes.front();
    fileboxes.pop_front();
    if (chosen.size() >= path_size)
        fuzz::finding("the sandbox path does not fit the file box");
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 1;
}

void message_box(const char *text)
{
    messages.push_back(text ? text : "");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    struct sim_hooks &hooks = fuzz::hooks();
    hooks.message_dialog = answer_message;
    hooks.filebox = answer_filebox;
    hooks.message_box = message_box;
    hooks.run_dialog = run_dialog;
    fuzz::install_hooks();
    sim_set_application(HOST_APPLICATION_CAM);
    sim_part_reset(1, 0);
    std::string dialog = fuzz::in_sandbox("velmora.dlg");
    fuzz::write_file(dialog, "dialog \"Templates\"\n"
                             "button ACTION_ABOUT \"About\"\n"
                             "menu BLO_FILE \"Load\" \"Save\" \"Clear\" \"Restore\" \"From part\"\n"
                             "list LIST_DESCR \"Templates\"\n"
                             "item \"ROUGH\"\n"
                             "text WIDE_S_DESC \"Description\"\n"
                             "button ACTION_ADD_TEMPLATE \"Add\"\n"
                             "button ACTION_DEL \"Clear\"\n");
    sim_dialog_file_set(dialog.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    input = &bytes;
    answers.clear();
    fileboxes.clear();
    messages.clear();
    std::remove(fuzz::in_sandbox("saved.txt").c_str());
    std::remove(fuzz::in_sandbox("engineer-again.txt").c_str());
    fuzz::run_plugin_checked();
    input = nullptr;
    return 0;
}
