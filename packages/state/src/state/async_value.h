#pragma once
// AsyncValue<T>: the value of an async holder. Loading, error or data; a recomputation keeps
// the previous data and says why it runs (refreshing after invalidate, reloading after a
// watched dependency changed). displayState() is the one rule screens apply.

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace kivo::state {

// The one status enum of async values: status() says what a value is, displayState() what a
// screen shows for it (AsyncValue<T>::Status is this type too).
enum class DisplayState { Loading, Error, Data };

// Text of an exception (what() for std::exception, a fixed text otherwise).
std::string exceptionMessage(const std::exception_ptr& error);

template <class T>
class AsyncValue {
public:
    using Status = DisplayState;
    using ValueType = T;

    AsyncValue() = default;  // loading, nothing before

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.status_ = Status::Data;
        v.data_ = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr e) {
        auto message = exceptionMessage(e);
        return error(std::move(e), std::move(message));
    }
    static AsyncValue error(std::exception_ptr e, std::string message) {
        AsyncValue v;
        v.status_ = Status::Error;
        v.error_ = std::move(e);
        v.message_ = std::move(message);
        return v;
    }
    template <class E>
    static AsyncValue fromException(E e) {
        return error(std::make_exception_ptr(std::move(e)));
    }

    Status status() const { return status_; }
    bool isLoading() const { return status_ == Status::Loading; }
    bool hasError() const { return status_ == Status::Error; }
    // Data is present (also while loading or after an error, when kept from before).
    bool hasData() const { return data_.has_value(); }
    bool isRefreshing() const { return refreshing_; }
    bool isReloading() const { return reloading_; }

    const T* dataOrNull() const { return data_ ? &*data_ : nullptr; }
    // The data; rethrows the error of an error value, throws std::logic_error without data.
    const T& value() const {
        if (status_ == Status::Error && error_) std::rethrow_exception(error_);
        if (!data_) throw std::logic_error("AsyncValue has no data yet");
        return *data_;
    }
    const std::exception_ptr& error() const { return error_; }
    const std::string& errorMessage() const { return message_; }

    // The screen rule: error view on failure; loading view on the first computation and while
    // reloading; the previous data while refreshing; the data otherwise.
    DisplayState displayState() const {
        if (status_ == Status::Loading && refreshing_ && !reloading_ && data_)
            return DisplayState::Data;
        return status_;
    }

    // Loading again after invalidate, previous data kept.
    AsyncValue asRefreshing() const {
        AsyncValue v;
        v.data_ = data_;
        v.refreshing_ = true;
        return v;
    }
    // Loading again because a watched dependency changed, previous data kept.
    AsyncValue asReloading() const {
        AsyncValue v;
        v.data_ = data_;
        v.reloading_ = true;
        return v;
    }
    // A failure that keeps the data of this value (for screens that want it).
    AsyncValue withError(std::exception_ptr e) const {
        AsyncValue v = error(std::move(e));
        v.data_ = data_;
        return v;
    }

    // Calls data(const T&), error(const std::string& message) or loading() per displayState().
    template <class OnData, class OnError, class OnLoading>
    auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
        switch (displayState()) {
        case DisplayState::Data: return onData(*data_);
        case DisplayState::Error: return onError(message_);
        case DisplayState::Loading: break;
        }
        return onLoading();
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
        requires std::equality_comparable<T>
    {
        return a.status_ == b.status_ && a.refreshing_ == b.refreshing_ &&
               a.reloading_ == b.reloading_ && a.data_ == b.data_ && a.error_ == b.error_ &&
               a.message_ == b.message_;
    }

private:
    Status status_ = Status::Loading;
    std::optional<T> data_;
    std::exception_ptr error_;
    std::string message_;
    bool refreshing_ = false;
    bool reloading_ = false;
};

const char* displayStateName(DisplayState s);  // "loading", "error", "data"

}  // namespace kivo::state
