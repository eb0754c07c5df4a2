// What a save that failed at one of its calls must leave: the tests of single faults share it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "save/Save.h"

namespace kelvane::fixtures {

// A failure after the state's flush: written and durable, said with a warning, the file
// `now` as `saved`. One before it: refused before the first write or put back (and said to
// be), the file as it was `before`.
inline void ExpectOldOrSaved(const save::Result& result, bool afterTheFlush,
                             const std::vector<std::uint8_t>& now,
                             const std::vector<std::uint8_t>& before,
                             const std::vector<std::uint8_t>& saved) {
    using Outcome = save::Outcome;
    if (afterTheFlush) {
        const std::set<Outcome> written{Outcome::CloseFailed, Outcome::StatusFailed,
                                        Outcome::JournalKept, Outcome::JournalUnsynced};
        EXPECT_TRUE(written.count(result.outcome())) << static_cast<int>(result.outcome());
        EXPECT_EQ(now, saved);
    } else {
        const auto* notWritten = result.If<save::NotWritten>();
        EXPECT_TRUE(!notWritten || notWritten->restored);
        EXPECT_EQ(now, before);
    }
}

}  // namespace kelvane::fixtures
