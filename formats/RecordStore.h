#pragma once
#include <memory>
#include <utility>
#include <vector>

// Owns the records a file reader builds. The records point at one another and
// are handed out as plain pointers, so each one keeps its address until the
// store goes; a record that a later one with the same id replaces stays owned
// (unreachable) rather than freed under a pointer someone took.
class RecordStore {
public:
    // A new value-initialised record of type T (every field zero or absent),
    // owned by the store.
    template <class T, class... Args>
    T* make(Args&&... args)
    {
        std::shared_ptr<T> record = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = record.get();
        records_.push_back(std::move(record));
        return raw;
    }

    // `count` value-initialised records in one block, for the long lists of
    // small records a body holds, so that each costs only its own bytes.
    template <class T>
    T* makeBlock(size_t count)
    {
        std::shared_ptr<T[]> block = std::make_shared<T[]>(count);
        T* raw = block.get();
        records_.push_back(std::move(block));
        return raw;
    }

    size_t size() const { return records_.size(); }

private:
    // shared_ptr<void> remembers each record's own deleter.
    std::vector<std::shared_ptr<void>> records_;
};
