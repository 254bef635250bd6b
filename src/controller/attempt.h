#pragma once
// A gateway call awaited without a try block: C++ allows no co_await inside a catch, so a
// coroutine that must act on a failure gets it as a value instead.
//
//     auto alive = guard(this);
//     const Outcome<AccountSettingsModel> loaded = co_await attempt(service.load(token));
//     if (!alive || m_disposed) co_return;
//     if (loaded) {
//         m_result = *loaded;
//     } else {
//         m_loadError = loaded.errorText();  // the user-facing text of errorText()
//     }
//
// A screen's action with a busy flag and a feedback line goes through BusyActions (below):
// it raises the flag, clears the line, signals, awaits the call, and, when the screen is
// still open, shows the failure's text or runs what a success changes, lowers the flag and
// signals once more. The screen says only the call, the success and its text:
//
//     // a member: BusyActions<Self> m_actions{this, &Self::m_feedback, &Self::m_disposed};
//     if (m_changingPassword || m_disposed) co_return;
//     auto action = m_actions.run(
//         &Self::m_changingPassword,
//         // made after the flag is up; the lambda keeps what the task uses (a service copy)
//         [this, service = m_service] { return service.changePassword(m_session.token, ...); },
//         [this] { clearPasswords(); return kPasswordChanged; });
//     co_await std::move(action);
//
// The action is made in a statement of its own: GCC 12 destroys a lambda that stands as a
// temporary inside a co_await expression twice.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "controller/error_text.h"

namespace corvane {

// The value of a finished call, or its failure.
template <typename T>
class Outcome {
public:
    Outcome() = default;
    static Outcome success(T value) {
        Outcome out;
        out.m_value.emplace(std::move(value));
        return out;
    }
    static Outcome failed(std::exception_ptr failure) {
        Outcome out;
        out.m_failure = std::move(failure);
        return out;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // For the few places that tell failure kinds apart; null on success.
    const std::exception_ptr& failure() const { return m_failure; }
    // The text a screen shows for the failure.
    QString errorText() const { return corvane::errorText(m_failure); }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

template <>
class Outcome<void> {
public:
    Outcome() = default;
    static Outcome success() { return {}; }
    static Outcome failed(std::exception_ptr failure) {
        Outcome out;
        out.m_failure = std::move(failure);
        return out;
    }

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const std::exception_ptr& failure() const { return m_failure; }
    QString errorText() const { return corvane::errorText(m_failure); }

private:
    std::exception_ptr m_failure;
};

template <typename T>
QCoro::Task<Outcome<T>> attempt(QCoro::Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Outcome<void>::success();
        } else {
            T value = co_await std::move(task);
            co_return Outcome<T>::success(std::move(value));
        }
    } catch (...) {
        co_return Outcome<T>::failed(std::current_exception());
    }
}

// Whether a failed outcome failed with an exception of kind E (or one derived from it).
template <typename E, typename T>
bool failedWith(const Outcome<T>& outcome) {
    if (!outcome.failure()) {
        return false;
    }
    try {
        std::rethrow_exception(outcome.failure());
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

namespace detail {

template <typename Call>
using CallValue = typename std::invoke_result_t<Call&>::value_type;

// Makes the task inside the try as well: a call that fails before its first suspension
// fails like any other.
template <typename Call>
QCoro::Task<Outcome<CallValue<Call>>> attemptCall(Call& call) {
    using T = CallValue<Call>;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call();
            co_return Outcome<void>::success();
        } else {
            T value = co_await call();
            co_return Outcome<T>::success(std::move(value));
        }
    } catch (...) {
        co_return Outcome<T>::failed(std::current_exception());
    }
}

struct NoFailureStep {
    void operator()(const std::exception_ptr&) const {}
};

}  // namespace detail

// When the busy flag comes down: after the feedback line and what a success changes (the
// usual), or before them, for a screen whose success signals show the flag already down.
enum class BusyEnds { AfterFeedback, BeforeFeedback };

// How one screen runs its busy actions: its feedback line, what says it was disposed (none
// where only its life counts), and the text a failure shows. `Owner` has a `changed()`
// signal.
template <typename Owner>
class BusyActions {
public:
    using FailureText = QString (*)(const std::exception_ptr&);

    BusyActions(Owner* owner, std::optional<QString> Owner::*feedback,
                bool Owner::*disposed = nullptr, FailureText failureText = &errorText)
        : m_owner(owner), m_feedback(feedback), m_disposed(disposed), m_failureText(failureText) {}

    // The flag up, the line cleared, `changed()`; then `call()` is awaited. When the owner is
    // gone or disposed by then nothing changes. Otherwise a success runs `done(value)` (or
    // `done()` for a call without a value), whose returned text, if any, becomes the line; a
    // failure runs `failed(failure)` and shows the failure's text. The flag comes down and
    // `changed()` ends the action.
    template <typename Call, typename Done, typename Failed = detail::NoFailureStep>
    QCoro::Task<void> run(bool Owner::*busy, Call call, Done done, Failed failed = {},
                          BusyEnds ends = BusyEnds::AfterFeedback) const {
        // A copy in the frame: this object may be a member of the owner that goes meanwhile.
        const BusyActions self = *this;
        const QPointer<Owner> alive(self.m_owner);
        Owner* owner = self.m_owner;
        owner->*busy = true;
        owner->*self.m_feedback = std::nullopt;
        Q_EMIT owner->changed();
        auto outcome = co_await detail::attemptCall(call);
        if (!self.open(alive)) {
            co_return;
        }
        if (ends == BusyEnds::BeforeFeedback) {
            owner->*busy = false;
        }
        if (outcome) {
            self.succeed(done, outcome);
        } else {
            failed(outcome.failure());
            owner->*self.m_feedback = self.m_failureText(outcome.failure());
        }
        owner->*busy = false;
        Q_EMIT owner->changed();
    }

    // Whether the owner is still there and not disposed: the guard for a call made of
    // several steps.
    bool open(const QPointer<Owner>& alive) const {
        return !alive.isNull() && !(m_disposed && alive.data()->*m_disposed);
    }

private:
    template <typename Done, typename T>
    void succeed(Done& done, Outcome<T>& outcome) const {
        if constexpr (std::is_void_v<T>) {
            show(done);
        } else {
            show([&] { return done(std::move(*outcome)); });
        }
    }

    template <typename Step>
    void show(Step&& step) const {
        if constexpr (std::is_void_v<std::invoke_result_t<Step&>>) {
            step();
        } else {
            m_owner->*m_feedback = step();
        }
    }

    Owner* m_owner;
    std::optional<QString> Owner::*m_feedback;
    bool Owner::*m_disposed;
    FailureText m_failureText;
};

}  // namespace corvane
