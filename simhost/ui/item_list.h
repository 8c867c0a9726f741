// The dialog list's items. Their texts lie one after another in one buffer
// kept from clear to clear, each ended by its NUL, and the list is a deque of
// where each starts: an item costs no allocation of its own, and loading
// and clearing a long list, again and again, touches memory in order
// instead of wherever the allocator put a string last time.
#ifndef SIMHOST_UI_ITEM_LIST_H
#define SIMHOST_UI_ITEM_LIST_H

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace hostui {

class item_list {
public:
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // Valid until the list changes.
    const char *text(size_t index) const { return texts_.data() + starts_[index].at; }
    size_t length(size_t index) const { return starts_[index].length; }
    std::string copy(size_t index) const { return std::string(text(index), length(index)); }

    void insert(size_t index, const char *text)
    {
        item where = {texts_.size(), std::strlen(text)};
        texts_.insert(texts_.end(), text, text + where.length + 1);
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(index), where);
    }
    void clear()
    {
        starts_.clear();
        texts_.clear();
    }
    void assign(const std::vector<std::string> &texts)
    {
        clear();
        for (const auto &text : texts)
            insert(size(), text.c_str());
    }

private:
    struct item {
        size_t at;
        size_t length;
    };
    std::vector<char> texts_;
    std::deque<item> starts_;
};

} // namespace hostui

#endif
