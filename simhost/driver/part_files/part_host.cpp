#include "part_host.h"

#include "sim_control.h"

static bool add_object(host_tag parent, const PartObject &object, std::string &problem)
{
    host_tag tag = sim_object_add(parent, object.name.c_str(), object.is_group ? 1 : 0);
    if (tag == 0) {
        problem = "the host refused the object \"" + object.name + "\"";
        return false;
    }
    for (const PartAttribute &a : object.attributes) {
        struct sim_attribute attribute = {};
        attribute.title = a.title.c_str();
        attribute.type = a.type;
        attribute.integer = a.integer;
        attribute.real = a.real;
        attribute.text = a.text.c_str();
        if (sim_attribute_add(tag, &attribute) != 0) {
            problem = "the host refused an attribute of \"" + object.name + "\"";
            return false;
        }
    }
    for (const PartObject &member : object.members)
        if (!add_object(tag, member, problem))
            return false;
    return true;
}

bool part_install(const Part &part, std::string &problem)
{
    sim_part_reset(1, part.has_setup ? 1 : 0);
    return !part.has_setup || add_object(0, part.root, problem);
}

static PartObject object_from_host(host_tag tag)
{
    PartObject object;
    const char *name = sim_object_name(tag);
    object.name = name ? name : "";
    object.is_group = sim_object_is_group(tag) != 0;
    int count = sim_attribute_count(tag);
    for (int i = 0; i < count; ++i) {
        struct sim_attribute a = {};
        if (sim_attribute_get(tag, i, &a) != 0)
            continue;
        PartAttribute attribute;
        attribute.title = a.title ? a.title : "";
        attribute.type = a.type;
        attribute.integer = a.integer;
        attribute.real = a.real;
        attribute.text = a.text ? a.text : "";
        object.attributes.push_back(attribute);
    }
    if (object.is_group) {
        int members = sim_object_member_count(tag);
        for (int i = 0; i < members; ++i)
            object.members.push_back(object_from_host(sim_object_member(tag, i)));
    }
    return object;
}

Part part_from_host()
{
    Part part;
    host_tag root = sim_part_root();
    part.has_setup = sim_part_has_setup() != 0 && root != 0;
    if (part.has_setup)
        part.root = object_from_host(root);
    return part;
}

static int count_objects(const PartObject &object)
{
    int count = 1;
    for (const PartObject &member : object.members)
        count += count_objects(member);
    return count;
}

int part_object_count(const Part &part)
{
    return part.has_setup ? count_objects(part.root) : 0;
}
