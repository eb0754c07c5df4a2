// What the tests read out of a load's or a save's result, whichever case carries it. Asking a
// result for what its case does not carry throws, which fails the test: a test that expects
// field bytes from a refusal learns it got a refusal.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "save/Save.h"

namespace kelvane::results {

// The field bytes a load read (Loaded), a save found instead of the ones loaded (Changed), or
// a save wrote.
inline const FieldBytes& FieldBytesOf(const save::Result& result) {
    return std::visit(
        [](const auto& payload) -> const FieldBytes& {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<P, save::Values> || std::is_same_v<P, save::Changed> ||
                          std::is_base_of_v<save::Written, P>) {
                return payload.fieldBytes;
            } else {
                throw std::logic_error("the result carries no field bytes");
            }
        },
        result.payload());
}

// The field bytes as texts: of a load, or of a save that found other values (Changed).
inline const std::array<std::string, kFieldCount>& TextsOf(const save::Result& result) {
    if (const auto* values = result.If<save::Values>()) return values->texts;
    return result.As<save::Changed>().texts;
}

// The failed file call a result reports; none (IoStatus::Ok) where its case carries none.
inline IoStatus FailureOf(const save::Result& result) {
    return std::visit(
        [](const auto& payload) -> IoStatus {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<P, IoStatus>) {
                return payload;
            } else if constexpr (requires { payload.failure; }) {
                return payload.failure;
            } else {
                return IoStatus::Ok();
            }
        },
        result.payload());
}

// Why a file call failed; None when it gave its value.
template <typename T>
IoProblem ProblemOf(const Expected<T>& result) {
    return result ? IoProblem::None : result.error().problem;
}

namespace detail {
template <std::size_t... kIndex>
save::Result MakeResult(save::Outcome outcome, const IoStatus& failure,
                        std::index_sequence<kIndex...>) {
    save::Result result;
    const auto make = [&]<save::Outcome kOutcome>() {
        using Payload = typename save::PayloadOf<kOutcome>::type;
        if constexpr (std::is_same_v<Payload, IoStatus>) {
            result = save::Result::Of<kOutcome>(IoStatus(failure));
        } else {
            Payload payload{};
            if constexpr (requires { payload.failure; }) payload.failure = failure;
            result = save::Result::Of<kOutcome>(std::move(payload));
        }
    };
    ((outcome == static_cast<save::Outcome>(kIndex)
          ? make.template operator()<static_cast<save::Outcome>(kIndex)>()
          : void()),
     ...);
    return result;
}
}  // namespace detail

// A result of any outcome, its case's payload as it is by default but for the failed file
// call, where the case carries one; for the tests of what each outcome is called.
inline save::Result MakeResult(save::Outcome outcome, const IoStatus& failure = IoStatus::Ok()) {
    constexpr auto kOutcomes = static_cast<std::size_t>(save::kLastOutcome) + 1;
    return detail::MakeResult(outcome, failure, std::make_index_sequence<kOutcomes>());
}

}  // namespace kelvane::results
