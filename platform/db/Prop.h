#pragma once
// Published properties: a value whose change calls its owner's handler.
#include <functional>
#include <utility>

namespace platform::db {

// A published property: read it with p() or by conversion, write it with p = value.
// Writing a different value calls the owner's change handler.
template <class T>
class TProp {
public:
    explicit TProp(T value = T(), std::function<void()> onChange = {})
        : m_value(std::move(value)), m_onChange(std::move(onChange)) {}
    TProp(const TProp &) = delete;
    TProp &operator=(const TProp &other) { return *this = other.m_value; }

    TProp &operator=(const T &value)
    {
        if (!(m_value == value)) {
            m_value = value;
            if (m_onChange)
                m_onChange();
        }
        return *this;
    }
    const T &operator()() const { return m_value; }
    operator const T &() const { return m_value; }
    const T *operator->() const { return &m_value; }

    // Sets without calling the change handler (the owner's own bookkeeping).
    void setSilently(const T &value) { m_value = value; }
    void setOnChange(std::function<void()> f) { m_onChange = std::move(f); }

private:
    T m_value;
    std::function<void()> m_onChange;
};

} // namespace platform::db
