#include "redis/RespReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace redis {
namespace {

Reply Bulk(std::string bytes) { return Reply::BulkString(std::move(bytes)); }
Reply Array(std::vector<Reply> elements) { return Reply::Aggregate(ReplyType::Array, std::move(elements)); }

struct WireCase {
    const char* name;
    std::string wire;
    Reply expected;
};

const std::vector<WireCase>& WireCases() {
    using namespace std::string_literals;
    static const std::vector<WireCase> cases = {
        {"simple string", "+OK\r\n", Reply::SimpleString("OK")},
        {"empty simple string", "+\r\n", Reply::SimpleString("")},
        {"error", "-ERR unknown command 'X'\r\n", Reply::Error("ERR unknown command 'X'")},
        {"integer", ":1234\r\n", Reply::Integer(1234)},
        {"negative integer", ":-2\r\n", Reply::Integer(-2)},
        {"smallest integer", ":-9223372036854775808\r\n", Reply::Integer(INT64_MIN)},
        {"bulk string", "$5\r\nhello\r\n", Bulk("hello")},
        {"binary bulk string", "$6\r\n\r\n\0\xff\r\n\r\n"s, Bulk("\r\n\0\xff\r\n"s)},
        {"empty bulk string", "$0\r\n\r\n", Bulk("")},
        {"RESP2 null bulk string", "$-1\r\n", Reply::Nil()},
        {"RESP2 null array", "*-1\r\n", Reply::Nil()},
        {"RESP3 null", "_\r\n", Reply::Nil()},
        {"array", "*2\r\n$1\r\na\r\n:7\r\n", Array({Bulk("a"), Reply::Integer(7)})},
        {"empty array", "*0\r\n", Array({})},
        {"nested array with nil", "*2\r\n*1\r\n$-1\r\n*0\r\n", Array({Array({Reply::Nil()}), Array({})})},
        {"map", "%2\r\n+a\r\n:1\r\n+b\r\n:2\r\n",
         Reply::Aggregate(ReplyType::Map,
                          {Reply::SimpleString("a"), Reply::Integer(1), Reply::SimpleString("b"), Reply::Integer(2)})},
        {"set", "~2\r\n$1\r\nx\r\n$1\r\ny\r\n", Reply::Aggregate(ReplyType::Set, {Bulk("x"), Bulk("y")})},
        {"push", ">2\r\n$10\r\ninvalidate\r\n*0\r\n",
         Reply::Aggregate(ReplyType::Push, {Bulk("invalidate"), Array({})})},
        {"double", ",3.25\r\n", Reply::Double("3.25")},
        {"infinite double", ",-inf\r\n", Reply::Double("-inf")},
        {"true", "#t\r\n", Reply::Boolean(true)},
        {"false", "#f\r\n", Reply::Boolean(false)},
        {"big number", "(-3492890328409238509324850943850943825024385\r\n",
         Reply::BigNumber("-3492890328409238509324850943850943825024385")},
        {"verbatim string", "=15\r\ntxt:Some string\r\n", Reply::VerbatimString("Some string")},
        {"bulk error", "!21\r\nSYNTAX invalid syntax\r\n", Reply::Error("SYNTAX invalid syntax")},
        {"attribute before a reply", "|1\r\n+key-popularity\r\n%1\r\n$1\r\na\r\n,0.19\r\n:5\r\n", Reply::Integer(5)},
        {"attribute inside an array", "*2\r\n:1\r\n|1\r\n+ttl\r\n:3600\r\n:2\r\n",
         Array({Reply::Integer(1), Reply::Integer(2)})},
    };
    return cases;
}

std::vector<Reply> ReadAll(RespReader& reader) {
    std::vector<Reply> replies;
    while (auto reply = reader.Next()) replies.push_back(std::move(*reply));
    return replies;
}

TEST(RespReader, ReadsEveryReplyTypeFedWholeOrByteByByte) {
    for (const auto& c : WireCases()) {
        SCOPED_TRACE(c.name);
        RespReader whole;
        whole.Feed(c.wire);
        EXPECT_EQ(ReadAll(whole), std::vector<Reply>{c.expected});
        EXPECT_EQ(whole.Buffered(), 0u);

        RespReader split;
        std::vector<Reply> replies;
        for (std::size_t i = 0; i < c.wire.size(); ++i) {
            split.Feed(c.wire.substr(i, 1));
            auto got = ReadAll(split);
            // Nothing may come out before the last byte of the reply is in.
            if (i + 1 < c.wire.size()) {
                EXPECT_TRUE(got.empty()) << "after byte " << i;
            }
            for (auto& r : got) replies.push_back(std::move(r));
        }
        EXPECT_EQ(replies, std::vector<Reply>{c.expected});
    }
}

TEST(RespReader, ReadsManyRepliesFromOneChunkInOrder) {
    std::string stream;
    std::vector<Reply> expected;
    for (const auto& c : WireCases()) {
        stream += c.wire;
        expected.push_back(c.expected);
    }
    RespReader reader;
    reader.Feed(stream);
    EXPECT_EQ(ReadAll(reader), expected);

    // Chunks that end inside a header, a body or a CR LF pair.
    for (std::size_t chunk : {2u, 3u, 7u, 64u}) {
        SCOPED_TRACE(chunk);
        RespReader chunked;
        std::vector<Reply> replies;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            chunked.Feed(std::string_view(stream).substr(i, chunk));
            for (auto& r : ReadAll(chunked)) replies.push_back(std::move(r));
        }
        EXPECT_EQ(replies, expected);
    }
}

TEST(RespReader, KeepsLargeRepliesIntactAcrossCompaction) {
    // Enough replies that the consumed front of the buffer is dropped on the way.
    std::string stream;
    std::vector<Reply> expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string value(i % 97, static_cast<char>('a' + i % 26));
        stream.append("$").append(std::to_string(value.size())).append("\r\n").append(value).append("\r\n");
        expected.push_back(Bulk(value));
    }
    RespReader reader;
    std::vector<Reply> replies;
    for (std::size_t i = 0; i < stream.size(); i += 1000) {
        reader.Feed(std::string_view(stream).substr(i, 1000));
        for (auto& r : ReadAll(reader)) replies.push_back(std::move(r));
    }
    EXPECT_EQ(replies, expected);
}

TEST(RespReader, FailsOnMalformedStreamsAndStaysFailed) {
    using namespace std::string_literals;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown type", "?what\r\n"},
        {"line without a type", "\r\n"},
        {"CR without LF", "+OK\rX"},
        {"integer with a plus sign", ":+5\r\n"},
        {"integer with blanks", ": 5\r\n"},
        {"integer too large", ":9223372036854775808\r\n"},
        {"empty integer", ":\r\n"},
        {"negative length", "$-2\r\n"},
        {"length with letters", "$1x\r\nab\r\n"},
        {"body longer than its length", "$2\r\nabc\r\n"},
        {"negative count", "*-2\r\n"},
        {"null with a body", "_x\r\n"},
        {"bad boolean", "#x\r\n"},
        {"bad double", ",1.5x\r\n"},
        {"bad big number", "(12a\r\n"},
        {"verbatim string without format", "=3\r\nabc\r\n"},
        {"bad element inside an array", "*2\r\n:1\r\n:x\r\n"},
    };
    for (const auto& [name, wire] : cases) {
        SCOPED_TRACE(name);
        RespReader reader;
        reader.Feed(wire);
        EXPECT_THROW(ReadAll(reader), ProtocolError);
        reader.Feed("+OK\r\n");
        EXPECT_THROW(reader.Next(), ProtocolError);
    }
}

TEST(RespReader, ChecksLengthsBeforeWaitingForTheBytes) {
    RespLimits limits;
    limits.maxBulkLength = 10;
    limits.maxElements = 3;
    limits.maxLineLength = 8;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"string over the limit", "$11\r\n"},
        {"count over the limit", "*4\r\n"},
        {"map whose pairs are over the limit", "%4\r\n"},
        {"line over the limit, ended", "+123456789\r\n"},
        {"line over the limit, unended", "+1234567890"},
    };
    for (const auto& [name, wire] : cases) {
        SCOPED_TRACE(name);
        RespReader reader(limits);
        reader.Feed(wire);
        EXPECT_THROW(reader.Next(), ProtocolError);
    }
    RespReader atLimit(limits);
    atLimit.Feed("$10\r\n0123456789\r\n*3\r\n:1\r\n:2\r\n:3\r\n+12345678\r\n");
    EXPECT_EQ(ReadAll(atLimit).size(), 3u);
}

TEST(RespReader, HugeCountsFromTheWireAllocateNothingUpFront) {
    // The peer claims a huge aggregate and a huge string and then sends little:
    // the reader waits for bytes instead of reserving what was claimed.
    RespReader reader;
    reader.Feed("*2147483647\r\n$536870912\r\nabc");
    EXPECT_EQ(reader.Next(), std::nullopt);
    EXPECT_LE(reader.Buffered(), 3u);
}

TEST(RespReader, WhatAReplyHoldsGrowsWithTheBytesReceived) {
    // A claim of 2^31 - 1 elements followed by tiny ones: what is held follows
    // what came, a small factor of it, not the claim and not a heap block per element.
    struct Case {
        const char* name;
        std::string element;
        double atMostPerWireByte;
    };
    const Case cases[] = {
        {"nulls", "_\r\n", 12},                  // 3 bytes each
        {"one-byte strings", "$1\r\nk\r\n", 6},  // 7 bytes each
        {"integers", ":7\r\n", 10},              // 4 bytes each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RespReader reader;
        reader.Feed("*2147483647\r\n");
        std::size_t wire = 13;
        std::string chunk;
        for (int i = 0; i < 4096; ++i) chunk += c.element;
        for (int i = 0; i < 100; ++i) {
            reader.Feed(chunk);
            wire += chunk.size();
            EXPECT_EQ(reader.Next(), std::nullopt);
        }
        EXPECT_LE(static_cast<double>(reader.HeldBytes()), c.atMostPerWireByte * static_cast<double>(wire));
    }
}

TEST(RespReader, StringsOfAnyLengthAreTakenAsTheirBytesCome) {
    // Servers can be set to send values far past 512 MiB: only memory bounds them.
    RespReader reader;
    reader.Feed("$6442450944\r\n" + std::string(1000, 'v'));
    EXPECT_EQ(reader.Next(), std::nullopt);
    EXPECT_LT(reader.HeldBytes(), std::size_t{1} << 20);
    EXPECT_EQ(reader.Buffered(), 0u);  // the body went into the reply as it came
}

TEST(RespReader, BoundsNesting) {
    RespLimits limits;
    limits.maxDepth = 4;
    const auto nested = [](int depth) {
        std::string wire;
        for (int i = 0; i < depth; ++i) wire += "*1\r\n";
        return wire + ":1\r\n";
    };
    RespReader deepEnough(limits);
    deepEnough.Feed(nested(4));
    EXPECT_TRUE(deepEnough.Next().has_value());

    RespReader tooDeep(limits);
    tooDeep.Feed(nested(5));
    EXPECT_THROW(tooDeep.Next(), ProtocolError);
}

}  // namespace
}  // namespace redis
