// The stand-in host's load of a part file of N operations: the reader
// (JSON with a line for every value, every check of the format) and the
// part placed into the host, as --part and `part FILE` do. Its floor parses
// the same text with nlohmann's plain parser and places the same objects and
// attributes with the bare host calls.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "part_files/part_file.h"
#include "part_files/part_host.h"
#include "text/cp1251.h"

namespace {

using json = nlohmann::ordered_json;

// A part file of N operations with three attributes each, in the writer's
// form; made once for each N.
const std::string &part_text(int n)
{
    static std::map<int, std::string> made;
    auto known = made.find(n);
    if (known != made.end())
        return known->second;
    Part part;
    part.has_setup = true;
    part.root.name = "NC_PROGRAM";
    part.root.is_group = true;
    for (int i = 0; i < n; ++i) {
        PartObject operation;
        operation.name = "OPERATION_" + std::to_string(i);
        operation.attributes.push_back({"DESC1", HOST_ATTR_STRING, 0, 0, "ROUGH POCKET " + std::to_string(i)});
        operation.attributes.push_back({"TOOL_NUMBER", HOST_ATTR_INTEGER, i % 40, 0, ""});
        operation.attributes.push_back({"TOOL_DIAMETER", HOST_ATTR_REAL, 0, 16.0, ""});
        part.root.members.push_back(operation);
    }
    return made[n] = part_format(part);
}

// A part file whose one operation has N integer attributes; made once for each N.
const std::string &wide_part_text(int n)
{
    static std::map<int, std::string> made;
    auto known = made.find(n);
    if (known != made.end())
        return known->second;
    Part part;
    part.has_setup = true;
    part.root.name = "NC_PROGRAM";
    part.root.is_group = true;
    PartObject operation;
    operation.name = "OPERATION";
    for (int i = 0; i < n; ++i)
        operation.attributes.push_back({"ATTRIBUTE_" + std::to_string(i), HOST_ATTR_INTEGER, i, 0, ""});
    part.root.members.push_back(operation);
    return made[n] = part_format(part);
}

void each_item(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void load_text(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        Part part;
        PartFileError error;
        std::string problem;
        if (!part_parse(text, part, error) || !part_install(part, problem)) {
            state.SkipWithError("the part was refused");
            break;
        }
    }
    each_item(state);
}

struct kind {
    const char *key;
    int type;
};
const kind kinds[] = {{"string", HOST_ATTR_STRING}, {"integer", HOST_ATTR_INTEGER}, {"real", HOST_ATTR_REAL},
                      {nullptr, 0}};

host_tag place(host_tag parent, const json &object)
{
    host_tag tag = sim_object_add(parent, object["name"].get_ref<const std::string &>().c_str(),
                                  object.contains("members") ? 1 : 0);
    if (object.contains("attributes")) {
        for (const json &a : object["attributes"]) {
            std::string title, text;
            simtext::utf8_to_cp1251(a["title"].get_ref<const std::string &>(), title);
            struct sim_attribute attribute = {title.c_str(), 0, 0, 0, nullptr};
            for (const kind *k = kinds; k->key; ++k) {
                auto value = a.find(k->key);
                if (value == a.end())
                    continue;
                attribute.type = k->type;
                if (k->type == HOST_ATTR_STRING)
                    simtext::utf8_to_cp1251(value->get_ref<const std::string &>(), text);
                else if (k->type == HOST_ATTR_INTEGER)
                    attribute.integer = value->get<int>();
                else
                    attribute.real = value->get<double>();
            }
            attribute.text = text.c_str();
            sim_attribute_add(tag, &attribute);
        }
    }
    if (object.contains("members"))
        for (const json &member : object["members"])
            place(tag, member);
    return tag;
}

void load_measured(benchmark::State &state)
{
    load_text(state, part_text(static_cast<int>(state.range(0))));
}

void wide_load_measured(benchmark::State &state)
{
    load_text(state, wide_part_text(static_cast<int>(state.range(0))));
}

void floor_text(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        json document = json::parse(text);
        sim_part_reset(1, 1);
        place(0, document["program_root"]);
    }
    each_item(state);
}

void load_floor(benchmark::State &state)
{
    floor_text(state, part_text(static_cast<int>(state.range(0))));
}

void wide_load_floor(benchmark::State &state)
{
    floor_text(state, wide_part_text(static_cast<int>(state.range(0))));
}

} // namespace

const bench::bench_case bench::part_file_cases[] = {
    {"part-file-load", load_measured, load_floor},
    {nullptr, nullptr, nullptr},
};

const bench::bench_case bench::part_attribute_cases[] = {
    {"part-file-attributes", wide_load_measured, wide_load_floor},
    {nullptr, nullptr, nullptr},
};

const int bench::part_attribute_sizes[] = {800, 8000, 80000, 0};
