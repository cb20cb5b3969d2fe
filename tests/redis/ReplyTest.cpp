#include "redis/Reply.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "redis/RespReader.h"
#include "redis/RespWriter.h"

namespace redis {
namespace {

TEST(Reply, TextGivesWhatTheCallerPrints) {
    EXPECT_EQ(Reply::Integer(0).Text(), "0");
    EXPECT_EQ(Reply::Integer(-42).Text(), "-42");
    EXPECT_EQ(Reply::Integer(INT64_MAX).Text(), "9223372036854775807");
    EXPECT_EQ(Reply::Nil().Text(), "");
    EXPECT_EQ(Reply::BulkString(std::string("a\0b", 3)).Text(), std::string("a\0b", 3));
    EXPECT_EQ(Reply::Boolean(true).Text(), "1");
}

TEST(Reply, IntegerIsSixtyFourBitAndRefusesOtherTypes) {
    EXPECT_EQ(Reply::Integer(INT64_MIN).Integer(), INT64_MIN);
    EXPECT_EQ(Reply::Boolean(true).Integer(), 1);
    EXPECT_THROW((void)Reply::BulkString("12").Integer(), std::logic_error);
    EXPECT_THROW((void)Reply::Nil().Integer(), std::logic_error);
}

TEST(Reply, DescribeNamesTheTypeAndCutsLongValues) {
    EXPECT_EQ(Reply::Integer(5).Describe(), "Integer: 5");
    EXPECT_EQ(Reply::Nil().Describe(), "Nil");
    EXPECT_EQ(Reply::SimpleString("OK").Describe(), "SimpleString: OK");
    EXPECT_EQ(Reply::Aggregate(ReplyType::Array, {Reply::Nil(), Reply::Nil()}).Describe(), "Array: 2 elements");
    EXPECT_EQ(Reply::Aggregate(ReplyType::Map, {Reply::Nil(), Reply::Nil()}).Describe(), "Map: 1 element");
    const std::string described = Reply::BulkString(std::string(1000, 'x')).Describe();
    EXPECT_LT(described.size(), 100u);
    EXPECT_EQ(described.substr(described.size() - 3), "...");
}

TEST(Reply, ElementsAreViewsInOrderNestedOrNot) {
    const Reply reply =
        Reply::Aggregate(ReplyType::Array,
                         {Reply::BulkString("a"),
                          Reply::Aggregate(ReplyType::Array, {Reply::Integer(7), Reply::Aggregate(ReplyType::Set, {})}),
                          Reply::Nil(), Reply::SimpleString("z")});
    const auto elements = reply.Elements();
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].Text(), "a");
    EXPECT_EQ(elements[1].Elements()[0].Integer(), 7);
    EXPECT_EQ(elements[1].Elements()[1].Type(), ReplyType::Set);
    EXPECT_TRUE(elements[2].IsNil());
    EXPECT_EQ(elements[3].Text(), "z");
    std::vector<std::string> described;
    for (const ReplyView element : elements) described.push_back(element.Describe());
    EXPECT_EQ(described, (std::vector<std::string>{"BulkString: a", "Array: 2 elements", "Nil", "SimpleString: z"}));
    EXPECT_NE(reply, Reply::Aggregate(ReplyType::Array, {Reply::BulkString("a")}));
}

TEST(Reply, AStringReplyGivesUpItsBufferWithoutACopy) {
    RespReader reader;
    reader.Feed("$100000\r\n" + std::string(100000, 'v') + "\r\n");
    Reply reply = *reader.Next();
    const char* bytes = reply.TextView().data();
    const std::string value = std::move(reply).Text();
    EXPECT_EQ(value, std::string(100000, 'v'));
    EXPECT_EQ(value.data(), bytes);
}

TEST(RespWriter, WritesAnArrayOfBulkStrings) {
    std::string out;
    const std::vector<std::string> arguments = {"0", "COUNT", "250"};
    AppendRequest(out, "SCAN", arguments);
    EXPECT_EQ(out, "*4\r\n$4\r\nSCAN\r\n$1\r\n0\r\n$5\r\nCOUNT\r\n$3\r\n250\r\n");
}

TEST(RespWriter, ArgumentsAreBinarySafe) {
    // What the writer emits reads back, byte for byte, as the same words.
    const std::vector<std::string> arguments = {std::string("\0\r\n*1\r\n", 7), "", std::string(300, '\xff')};
    std::string out;
    AppendRequest(out, "SET", arguments);
    RespReader reader;
    reader.Feed(out);
    const auto request = reader.Next();
    ASSERT_TRUE(request.has_value());
    ASSERT_EQ(request->Elements().size(), 4u);
    EXPECT_EQ(request->Elements()[0].Text(), "SET");
    for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(request->Elements()[i + 1].Text(), arguments[i]);
}

}  // namespace
}  // namespace redis
