// SPDX-License-Identifier: MIT
#include "bankrset/single_form.h"

#include <gtest/gtest.h>

namespace bankrset {
namespace {

// Checks the text form over a table of values: the blank or minus in front, the dropped leading
// zero, the exponent for numbers such as 12345678 that seven digits cannot place, and negative
// zero without a minus.
TEST(SingleNumberForm, SevenSignificantDigitsBetweenSignAndSpace) {
    struct Case {
        float value;
        const char* form;
    } cases[] = {
        {0, " 0 "},         {12, " 12 "},           {-3, "-3 "},
        {2.5f, " 2.5 "},    {0.5f, " .5 "},         {-0.25f, "-.25 "},
        {12.3f, " 12.3 "},  {1234567, " 1234567 "}, {12345678, " 1.234568E+07 "},
        {1e7f, " 1E+07 "},  {0.001f, " .001 "},     {1e-5f, " 1E-05 "},
        {32767, " 32767 "}, {-0.0f, " 0 "},
    };
    for (const Case& c : cases) EXPECT_EQ(singleNumberForm(c.value), c.form) << c.value;
}

}  // namespace
}  // namespace bankrset
