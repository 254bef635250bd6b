#pragma once
// Runs a task to its end in a test and rethrows its failure (QCoro::waitFor of this
// version loses a task's exception and then waits forever).

#include <QCoroTask>
#include <exception>
#include <optional>

#include "test_env.h"

namespace corvane::test {

template <typename T>
T runTask(QCoro::Task<T> task) {
    std::exception_ptr failure;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                result = co_await task;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    runner();
    if (!waitUntil([&] { return done; }, std::chrono::seconds(30))) {
        throw std::runtime_error("task did not finish");
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

}  // namespace corvane::test
