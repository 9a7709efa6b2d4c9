#pragma once

namespace ostrel {

// A visitor made of several lambdas, for std::visit over a variant: Overloaded{[](A) {…}, [](B) {…}}.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Not needed from C++20 on, but clang before 17 does not deduce an aggregate's arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace ostrel
