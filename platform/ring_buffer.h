// A first-in first-out list in one block that keeps its storage: popping the oldest element only
// moves the start, and the block grows (doubling) only when more elements are live at once than
// ever before. For lists that take and drop elements every frame, such as a trail's points.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace mower {

template <class T>
class RingBuffer {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return items_.size(); }

    // Oldest first.
    const T& operator[](std::size_t i) const { return items_[Wrap(head_ + i)]; }
    T& operator[](std::size_t i) { return items_[Wrap(head_ + i)]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == items_.size()) Grow();
        items_[Wrap(head_ + size_)] = value;
        ++size_;
    }
    void pop_front() {
        head_ = Wrap(head_ + 1);
        --size_;
    }
    void clear() {
        head_ = 0;
        size_ = 0;
    }
    // Makes room for `n` elements without growing later.
    void reserve(std::size_t n) {
        if (n > items_.size()) Regrow(n);
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator(const RingBuffer* ring, std::size_t i) : ring_(ring), i_(i) {}
        const T& operator*() const { return (*ring_)[i_]; }
        const T* operator->() const { return &(*ring_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const RingBuffer* ring_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    std::size_t Wrap(std::size_t i) const { return i >= items_.size() ? i - items_.size() : i; }
    void Grow() { Regrow(items_.empty() ? 16 : items_.size() * 2); }
    void Regrow(std::size_t n) {
        std::vector<T> bigger(n);
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move((*this)[i]);
        items_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> items_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace mower
