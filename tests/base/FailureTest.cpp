#include "base/Failure.h"

#include <gtest/gtest.h>

namespace {

CORVANE_FAILURE_KIND(SampleError, base::Failure);
CORVANE_FAILURE_KIND(OtherError, base::Failure);

TEST(FullText, NamesTheKindAndItsMessage) {
    EXPECT_EQ(base::FullText(SampleError("went wrong")), "SampleError: went wrong");
    EXPECT_EQ(base::FullText(SampleError("")), "SampleError");
}

TEST(FullText, WrapsTheInnerFailureWithAnEndLine) {
    const SampleError outer("outer", std::make_exception_ptr(OtherError("inner")));
    EXPECT_EQ(base::FullText(outer), "SampleError: outer ---> OtherError: inner\r\n   --- End of inner error ---");
}

TEST(FullText, NamesForeignExceptionsByTheirType) {
    EXPECT_EQ(base::FullText(std::out_of_range("index")), "std::out_of_range: index");
}

}  // namespace
