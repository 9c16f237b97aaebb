#pragma once

// A value that is part of what a component draws, such as an image's colour or
// a label's text. It reads like the value; assigning a different one marks the
// runtime's picture changed, so that the draw list is built again only after a
// change (Runtime::markPictureChanged) and no write can forget to say so.

#include <type_traits>
#include <utility>

namespace flagtable {

class Component;

template <class U, class T>
concept ComparableTo = requires(const U& u, const T& t) {
    t == u;
};

// Tells the owner's runtime, once the owner is on an object.
void markPictureChanged(const Component& owner);

template <class T>
class Drawn {
  public:
    explicit Drawn(const Component& owner, T value = T{})
        : owner_(owner), value_(std::move(value)) {}
    Drawn(const Drawn&) = delete;

    Drawn& operator=(T value) {
        if (value == value_) return *this;
        value_ = std::move(value);
        markPictureChanged(owner_);
        return *this;
    }
    Drawn& operator=(const Drawn& other) { return *this = other.value_; }

    const T& operator*() const { return value_; }
    // A pointer's arrow reaches what it points at.
    decltype(auto) operator->() const {
        if constexpr (requires { value_.operator->(); }) {
            return (value_);
        } else {
            return &value_;
        }
    }
    operator const T&() const { return value_; }  // NOLINT: reads like the value
    // Whether a picture or shape is set.
    explicit operator bool() const
        requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>) {
        return static_cast<bool>(value_);
    }
    // A template, so that comparing with a value of another type (a number, a
    // literal) is exact rather than ambiguous with the built-in comparison.
    template <ComparableTo<T> U>
    bool operator==(const U& other) const {
        return value_ == other;
    }

  private:
    const Component& owner_;
    T value_;
};

}  // namespace flagtable
