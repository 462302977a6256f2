#pragma once
// A list whose items never move once written: it grows by pages, never by copying into a larger
// block, so a list read a part at a time is written once into the place it stays, and no outgrown
// copy is left behind in the heap. The pages double from small (a list of a few items stays
// small) up to a fixed size, so at most one page is left partly unused.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::db {

template <typename T>
class PagedList {
    // Page k holds kFirst << k items up to kLast pages' size; then every page holds kFull items.
    static constexpr int kFirstShift = 4;
    static constexpr int kFullShift = 11;
    static constexpr size_t kFull = size_t(1) << kFullShift;
    static constexpr size_t kGrowing = kFullShift - kFirstShift; // pages before the full ones
    static constexpr size_t kGrowingItems = (size_t(1) << kFullShift) - (size_t(1) << kFirstShift);

    static constexpr size_t pageOf(size_t i, size_t &offset)
    {
        if (i < kGrowingItems) {
            const size_t k = size_t(std::bit_width((i >> kFirstShift) + 1)) - 1;
            offset = i - (((size_t(1) << k) - 1) << kFirstShift);
            return k;
        }
        const size_t j = i - kGrowingItems;
        offset = j & (kFull - 1);
        return kGrowing + (j >> kFullShift);
    }
    static constexpr size_t pageSize(size_t k) { return k < kGrowing ? size_t(1) << (k + kFirstShift) : kFull; }

public:
    PagedList() = default;
    PagedList(PagedList &&other) noexcept { swap(other); }
    PagedList &operator=(PagedList &&other) noexcept
    {
        PagedList gone(std::move(other));
        swap(gone);
        return *this;
    }
    PagedList(const PagedList &) = delete;
    PagedList &operator=(const PagedList &) = delete;
    ~PagedList() { clear(); }

    void swap(PagedList &other) noexcept
    {
        m_pages.swap(other.m_pages);
        std::swap(m_size, other.m_size);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T &operator[](size_t i)
    {
        size_t offset = 0;
        const size_t k = pageOf(i, offset);
        return m_pages[k][offset];
    }
    const T &operator[](size_t i) const { return const_cast<PagedList *>(this)->operator[](i); }
    T &back() { return (*this)[m_size - 1]; }

    template <typename... Args>
    T &emplace_back(Args &&...args)
    {
        size_t offset = 0;
        const size_t k = pageOf(m_size, offset);
        if (k == m_pages.size())
            m_pages.push_back(allocate(pageSize(k)));
        T *item = new (m_pages[k] + offset) T(std::forward<Args>(args)...);
        ++m_size;
        return *item;
    }
    void push_back(T value) { emplace_back(std::move(value)); }

    void pop_back()
    {
        (*this)[m_size - 1].~T();
        --m_size;
        size_t offset = 0;
        const size_t k = pageOf(m_size, offset);
        if (offset == 0 && k < m_pages.size()) {
            ::operator delete(m_pages.back(), std::align_val_t(alignof(T)));
            m_pages.pop_back();
        }
    }

    // Items from i on move one place up to make room: for the occasional record added in the
    // middle, not for reading.
    void insert(size_t i, T value)
    {
        emplace_back(std::move(value));
        for (size_t j = m_size - 1; j > i; --j)
            std::swap((*this)[j], (*this)[j - 1]);
    }
    void erase(size_t i)
    {
        for (size_t j = i; j + 1 < m_size; ++j)
            std::swap((*this)[j], (*this)[j + 1]);
        pop_back();
    }

    // Grows with default items or shrinks to n.
    void resize(size_t n)
    {
        while (m_size > n)
            pop_back();
        while (m_size < n)
            emplace_back();
    }

    // Pages filled by another thread in this list's layout and handed over whole: the items from
    // i to the end of the page i is in.
    static constexpr size_t roomFrom(size_t i)
    {
        size_t offset = 0;
        return pageSize(pageOf(i, offset)) - offset;
    }
    static constexpr bool beginsPage(size_t i)
    {
        size_t offset = 0;
        pageOf(i, offset);
        return offset == 0;
    }
    // A page for the items from i on (i begins a page), to be taken over or dropped.
    static T *newPage(size_t i) { return allocate(roomFrom(i)); }
    // Every page from the growing ones on holds this many items; such a page may be made ahead
    // and freed unused.
    static constexpr size_t kFullPage = kFull;
    static T *newFullPage() { return allocate(kFull); }
    static void freeUnused(T *page) { ::operator delete(page, std::align_val_t(alignof(T))); }
    static void dropPage(T *page, size_t used)
    {
        for (size_t j = 0; j < used; ++j)
            page[j].~T();
        ::operator delete(page, std::align_val_t(alignof(T)));
    }
    // Takes over a page made by newPage(size()) holding its first `used` items; size() must begin
    // a page, so only the last page taken may be partly used.
    void adoptPage(T *page, size_t used)
    {
        m_pages.push_back(page);
        m_size += used;
    }

    // Every item and page freed.
    void clear()
    {
        for (size_t k = 0; k < m_pages.size(); ++k) {
            const size_t used = std::min(pageSize(k), m_size - std::min(m_size, firstOf(k)));
            for (size_t j = 0; j < used; ++j)
                m_pages[k][j].~T();
            ::operator delete(m_pages[k], std::align_val_t(alignof(T)));
        }
        m_pages.clear();
        m_pages.shrink_to_fit();
        m_size = 0;
    }

    template <bool Const>
    class Iter {
        using List = std::conditional_t<Const, const PagedList, PagedList>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T *, T *>;
        using reference = std::conditional_t<Const, const T &, T &>;
        Iter() = default;
        Iter(List *list, size_t i) : m_list(list), m_i(i) {}
        reference operator*() const { return (*m_list)[m_i]; }
        pointer operator->() const { return &(*m_list)[m_i]; }
        Iter &operator++()
        {
            ++m_i;
            return *this;
        }
        Iter operator++(int)
        {
            Iter old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const Iter &o) const { return m_i == o.m_i; }

    private:
        List *m_list = nullptr;
        size_t m_i = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    static T *allocate(size_t items) { return static_cast<T *>(::operator new(items * sizeof(T), std::align_val_t(alignof(T)))); }
    static constexpr size_t firstOf(size_t k)
    {
        return k < kGrowing ? ((size_t(1) << k) - 1) << kFirstShift : kGrowingItems + (k - kGrowing) * kFull;
    }

    std::vector<T *> m_pages;
    size_t m_size = 0;
};

} // namespace platform::db
