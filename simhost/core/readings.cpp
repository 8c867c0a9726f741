// The host's readings of the facts the real host's interface leaves open
// (docs/host-facts.md): one table, the harshest reading of each fact first.
#include <cstdio>
#include <cstring>
#include <string>

#include "sim_control.h"

namespace {

struct fact_readings {
    const char *fact;
    const char *readings[4]; // closed by a null entry
};

// In the order of enum sim_fact; each row's readings in the order of its enum.
const fact_readings facts[] = {
    {"list-unselected", {"refused", "empty", nullptr}},
    {"group-members", {"direct", "all", nullptr}},
    {"node-repeats", {"kept", "unique", nullptr}},
    {"nothing-selected", {"empty-array", "no-array", "refused", nullptr}},
    {"folder-exists", {"exists", "missing", nullptr}},
    {"item-text-limit", {"refused", "cut", "kept", nullptr}},
    {"operation-members", {"refused", "none", nullptr}},
    {"attribute-text-limit", {"refused", "cut", nullptr}},
    {"undo-marks", {"100", "unlimited", nullptr}},
    {"filebox-filter", {"matching", "everything", nullptr}},
    {"dialog-closed", {"0", "cancel", "-1", nullptr}},
    {"fail-message", {"unterminated", "terminated", nullptr}},
    {"failed-outputs", {"written", "untouched", nullptr}},
    {"clear-empty", {"refused", "done", nullptr}},
    {nullptr, {nullptr}}};

int chosen[SIM_FACT_COUNT];

std::string listed(const char *const *names)
{
    std::string out;
    for (; *names; ++names)
        out += (out.empty() ? "" : ", ") + std::string(*names);
    return out;
}

std::string facts_listed()
{
    std::string out;
    for (const fact_readings *f = facts; f->fact; ++f)
        out += (out.empty() ? "" : ", ") + std::string(f->fact);
    return out;
}

int refuse(const std::string &what, char *error, size_t size)
{
    if (error && size > 0)
        std::snprintf(error, size, "%s", what.c_str());
    return -1;
}

} // namespace

static_assert(sizeof facts / sizeof facts[0] == SIM_FACT_COUNT + 1, "a row for every fact");

extern "C" {

SIMCORE_API int sim_reading(int fact)
{
    return fact >= 0 && fact < SIM_FACT_COUNT ? chosen[fact] : 0;
}

SIMCORE_API int sim_reading_set(const char *fact_reading, char *error, size_t error_size)
{
    std::string given = fact_reading ? fact_reading : "";
    size_t equals = given.find('=');
    if (equals == std::string::npos)
        return refuse("a reading is FACT=READING, found '" + given + "' (the facts are " + facts_listed() + ")",
                      error, error_size);
    std::string fact = given.substr(0, equals), reading = given.substr(equals + 1);
    for (int f = 0; facts[f].fact; ++f) {
        if (fact != facts[f].fact)
            continue;
        for (int r = 0; facts[f].readings[r]; ++r) {
            if (reading == facts[f].readings[r]) {
                chosen[f] = r;
                return 0;
            }
        }
        return refuse(fact + " has no reading '" + reading + "' (its readings are " + listed(facts[f].readings) +
                          ")",
                      error, error_size);
    }
    return refuse("no fact is named '" + fact + "' (the facts are " + facts_listed() + ")", error, error_size);
}

SIMCORE_API const char *sim_fact_name(int fact)
{
    return fact >= 0 && fact < SIM_FACT_COUNT ? facts[fact].fact : nullptr;
}

SIMCORE_API const char *sim_reading_name(int fact)
{
    return fact >= 0 && fact < SIM_FACT_COUNT ? facts[fact].readings[chosen[fact]] : nullptr;
}

SIMCORE_API void sim_readings_reset(void)
{
    for (int &reading : chosen)
        reading = 0;
}

} // extern "C"
