#pragma once
// The tests' one way to run a coroutine. `runTask` runs a task to its end and gives its value
// or rethrows its failure (QCoro::waitFor of this version loses a task's exception and then
// waits forever). `start` lets a task run while the test acts on it; the test then waits on
// `done()` and reads the value or the failure.

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "test_env.h"

namespace corvane::test {

template <typename T>
class Started;

template <typename T>
Started<T> start(QCoro::Task<T> task);

// A task under way: whether it has ended, and then its value or its failure.
template <typename T>
class Started {
public:
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

    bool done() const { return m_state->done; }
    // Ended, and without a failure.
    bool succeeded() const { return m_state->done && !m_state->failure; }
    // Null while it runs and when it succeeded.
    const std::exception_ptr& failure() const { return m_state->failure; }
    // The failure's what(); empty when there is none.
    QString failureText() const {
        if (!m_state->failure) {
            return QString();
        }
        try {
            std::rethrow_exception(m_state->failure);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        } catch (...) {
            return QStringLiteral("<not a std::exception>");
        }
    }
    // Whether it ended in a failure of kind E.
    template <typename E>
    bool failedWith() const {
        if (!m_state->failure) {
            return false;
        }
        try {
            std::rethrow_exception(m_state->failure);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // The value of a task that ended well (true for a task without one).
    Value& value() { return *m_state->value; }
    const Value& value() const { return *m_state->value; }

private:
    struct State {
        bool done = false;
        std::exception_ptr failure;
        std::optional<Value> value;
    };

    static QCoro::Task<void> follow(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value.emplace(true);
            } else {
                state->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();

    friend Started start<T>(QCoro::Task<T> task);
};

// Starts `task` and leaves it to run: it goes on to its end on the event loop.
template <typename T>
Started<T> start(QCoro::Task<T> task) {
    Started<T> started;
    // Nobody awaits the follower: it frees itself when the task ends.
    (void)Started<T>::follow(std::move(task), started.m_state);
    return started;
}

// Runs `task` to its end: its value, or its failure rethrown.
template <typename T>
T runTask(QCoro::Task<T> task) {
    Started<T> started = start(std::move(task));
    if (!waitUntil([&] { return started.done(); }, std::chrono::seconds(30))) {
        throw std::runtime_error("task did not finish");
    }
    if (started.failure()) {
        std::rethrow_exception(started.failure());
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(started.value());
    }
}

}  // namespace corvane::test
