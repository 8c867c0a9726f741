// Part files: the JSON form of a displayed part (its CAM program tree and the
// attributes of every object). Texts are UTF-8 in the file and code page 1251
// here, as the host keeps them; object names stay UTF-8.
#ifndef SIMHOST_PART_FILE_H
#define SIMHOST_PART_FILE_H

#include <string>
#include <vector>

struct PartAttribute {
    std::string title; // 1251
    int type = 0;      // host attribute type code
    int integer = 0;
    double real = 0;
    std::string text; // 1251: string, reference, time
};

struct PartObject {
    std::string name; // UTF-8
    bool is_group = false;
    std::vector<PartAttribute> attributes;
    std::vector<PartObject> members;
};

struct Part {
    bool has_setup = false; // false: no program root
    PartObject root;
};

struct PartFileError {
    int line = 0;
    std::string what; // UTF-8
};

// Reads a part file's text; false with the line and what is wrong.
bool part_parse(const std::string &json, Part &out, PartFileError &error);
// The part file text of a part (UTF-8, ends with a line feed).
std::string part_format(const Part &part);

// The part used when no part file is given.
extern const char sample_part_json[];

#endif
