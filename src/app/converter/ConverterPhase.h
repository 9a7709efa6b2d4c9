#pragma once

#include "vocabulary/ConversionOutcome.h"

#include <string>
#include <type_traits>
#include <variant>

namespace ostrel {

// What the converter shows: the drop zone, the picked files with their offers, a run's progress, a
// finished run's outcome, or a message that says why nothing can be done.
struct ConverterPhase {
    // Nothing selected.
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // A selection with at least one supported file; its offers are loading or shown.
    struct Picked {
        bool operator==(const Picked&) const = default;
    };
    // A run: `done` units of `total`, with a fraction while a unit is under way.
    struct Working {
        double done = 0;
        int total = 0;
        bool operator==(const Working&) const = default;
    };
    // A run ended, normally or stopped.
    struct Finished {
        ConversionOutcome outcome;
        bool operator==(const Finished&) const = default;
    };
    // Nothing can be done with the selection.
    struct Message {
        std::string text;
        bool operator==(const Message&) const = default;
    };

    using Value = std::variant<Idle, Picked, Working, Finished, Message>;

    // Any case converts to a phase: `ConverterPhase phase = ConverterPhase::Idle{};`.
    template <typename Case>
        requires(!std::is_same_v<Case, ConverterPhase> && std::is_constructible_v<Value, Case>)
    ConverterPhase(Case phase) : value(std::move(phase)) {}

    template <typename Case>
    bool is() const {
        return std::holds_alternative<Case>(value);
    }
    // The case's payload, or null when the phase is another case.
    template <typename Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }

    bool operator==(const ConverterPhase&) const = default;

    Value value;
};

} // namespace ostrel
