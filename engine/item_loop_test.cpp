// SPDX-License-Identifier: MIT
#include "engine/item_loop.h"

#include <gtest/gtest.h>

#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using testing::EngineState;

// Plays whole two-item sections from a key script and checks how runItemLoop ends, how many items
// count as attempted and whether the section was abandoned. B and D are the right answers, and k
// stands for any key that closes a message.
TEST(RunItemLoop, SaysHowTheSectionEnded) {
    struct Case {
        const char* keys;
        Mode mode;
        SectionEnd end;
        int attempted;
        bool abandoned;
    };
    // The Omit case attempts one item yet completes the section. Leaving counts as abandoned in
    // the cases where an item is still to come.
    const Case cases[] = {
        {"B <Enter> D <Enter>", Mode::Test, SectionEnd::Completed, 2, false},
        {"B <Enter> O", Mode::Test, SectionEnd::Completed, 1, false},
        {"B <Enter> k n D <Enter> k N", Mode::Tutor, SectionEnd::Completed, 2, false},
        // On the last item one Y leaves; before it the warning asks again.
        {"B <Enter> <Esc> y", Mode::Test, SectionEnd::Left, 1, false},
        {"<Esc> y y", Mode::Test, SectionEnd::Left, 0, true},
        {"A <Enter> k <Esc> y y", Mode::Tutor, SectionEnd::Left, 1, true},  // second attempt
        {"B <Enter> k <Esc> y y", Mode::Tutor, SectionEnd::Left, 1, true},  // reviewing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EngineState s(
            c.keys, testing::itemSection({testing::threeChoiceItem(), testing::fourChoiceItem()}));
        s.state.mode = c.mode;
        EXPECT_EQ(runItemLoop(s.state), c.end);
        EXPECT_EQ(s.state.tallies.attempted, c.attempted);
        EXPECT_EQ(s.state.abandoned, c.abandoned);
        // A key left over would mean that the loop ended too early.
        EXPECT_TRUE(s.test.backend->scriptUsedUp());
    }
}

}  // namespace
}  // namespace examrun
