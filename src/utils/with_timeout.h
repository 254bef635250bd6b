#pragma once
// Waits for a task at most `limit`. When the limit runs out the caller gets a
// TimeLimitError (its text contains "timeout"); the work underneath is not cancelled
// and runs on to its own end, its result then dropped.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoroSignal>
#include <QCoroTask>

namespace corvane {

class TimeLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TimeoutRace : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    bool timedOut = false;
    void finish() {
        if (!settled) {
            settled = true;
            emit done();
        }
    }
    void expire() {
        if (!settled) {
            settled = true;
            timedOut = true;
            emit done();
        }
    }
Q_SIGNALS:
    void done();
};

namespace detail {

template <typename T>
struct RaceSlot {
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct RaceSlot<void> {
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<RaceSlot<T>> slot,
                          std::shared_ptr<TimeoutRace> race) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            slot->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        slot->error = std::current_exception();
    }
    race->finish();
}

}  // namespace detail

template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto race = std::make_shared<TimeoutRace>();
    auto slot = std::make_shared<detail::RaceSlot<T>>();
    // Runs detached: it finishes on its own even after the limit has run out.
    detail::runInto<T>(std::move(task), slot, race);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, race.get(), [r = race.get()] { r->expire(); });
    if (!race->settled) {
        timer.start(limit);
        co_await qCoro(race.get(), &TimeoutRace::done);
    }
    if (race->timedOut) {
        throw TimeLimitError("timeout: the operation took longer than " +
                             std::to_string(limit.count()) + " ms");
    }
    if (slot->error) {
        std::rethrow_exception(slot->error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*slot->value);
    }
}

}  // namespace corvane
