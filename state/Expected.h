// A value or the reason there is none: what a call of the file layer or a codec gives back
// when it has something to give. A call with nothing to give returns its status alone
// (`IoStatus`), or `Done` when its failure is of another kind. Neither can be made without saying
// which it is, and neither may be dropped.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace kelvane {

class IoStatus;

// What a call that fills the caller's buffer gives back when it succeeds, where its failure
// is not a file call's (`Expected<Done, CodecFailure>`).
struct Done {};

// The reason a call has no value, as it is handed to an Expected.
template <typename E>
struct Unexpected {
    explicit Unexpected(E failure) : error(std::move(failure)) {}
    E error;
};
template <typename E>
Unexpected(E) -> Unexpected<E>;

// A value of `T`, or why there is none: a failed file call unless `E` says otherwise.
template <typename T, typename E = IoStatus>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : held_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return held_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& operator*() & { return value(); }
    const T& operator*() const& {
        assert(has_value());
        return std::get<0>(held_);
    }
    T&& operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &std::get<0>(held_); }

    const E& error() const& {
        assert(!has_value());
        return std::get<1>(held_);
    }
    E&& error() && {
        assert(!has_value());
        return std::get<1>(std::move(held_));
    }

  private:
    T& value() {
        assert(has_value());
        return std::get<0>(held_);
    }

    std::variant<T, E> held_;
};

}  // namespace kelvane
