#pragma once
// An operation that finishes after its owner is gone changes nothing and starts nothing.
// Coroutine members take a Guard on entry and test it after every co_await:
//
//     auto alive = guard(this);
//     auto page = co_await service.list(...);
//     if (!alive) co_return;

#include <QObject>
#include <QPointer>

namespace corvane {

template <typename T>
class Guard {
public:
    explicit Guard(T* owner) : m_owner(owner) {}
    explicit operator bool() const { return !m_owner.isNull(); }
    T* get() const { return m_owner.data(); }

private:
    QPointer<T> m_owner;
};

template <typename T>
Guard<T> guard(T* owner) {
    return Guard<T>(owner);
}

}  // namespace corvane
