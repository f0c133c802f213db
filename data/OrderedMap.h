#pragma once
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// A small table from key to value that keeps its entries in the order they
// were first added, as a file lists them: walking it, or taking its k-th
// entry, gives the same answer on every build and standard library, which a
// hashed map does not. Lookups are linear; it is meant for tables of a few
// dozen entries (an aircraft's damage sections and systems).
template <class Key, class Value>
class OrderedMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using Entries = std::vector<value_type>;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;
    using size_type = std::size_t;

    OrderedMap() = default;
    // Entries in list order; a repeated key keeps its first place and takes
    // the later value.
    OrderedMap(std::initializer_list<value_type> list)
    {
        for (const value_type& entry : list) (*this)[entry.first] = entry.second;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    iterator find(const Key& key)
    {
        return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
    }
    const_iterator find(const Key& key) const
    {
        return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
    }
    size_type count(const Key& key) const { return find(key) == end() ? 0 : 1; }
    bool contains(const Key& key) const { return find(key) != end(); }

    // The key's value; a key not yet present is added last with a value
    // made by default.
    Value& operator[](const Key& key)
    {
        const iterator found = find(key);
        if (found != end()) return found->second;
        return entries_.emplace_back(key, Value()).second;
    }
    Value& at(const Key& key)
    {
        const iterator found = find(key);
        if (found == end()) throw std::out_of_range("OrderedMap::at: no such key");
        return found->second;
    }
    const Value& at(const Key& key) const
    {
        const const_iterator found = find(key);
        if (found == end()) throw std::out_of_range("OrderedMap::at: no such key");
        return found->second;
    }
    // The others keep their order.
    size_type erase(const Key& key)
    {
        const iterator found = find(key);
        if (found == end()) return 0;
        entries_.erase(found);
        return 1;
    }

    // Equal when they hold the same entries in the same order.
    bool operator==(const OrderedMap& other) const = default;

private:
    Entries entries_;
};
