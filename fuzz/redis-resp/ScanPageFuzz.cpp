// Replies read from arbitrary bytes, each taken as the answer to a SCAN page
// and to a KEYS *: a page either fails as the wrong form or holds exactly the
// bulk strings of its reply, each key a view that reads back as that string.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "redis/RedisErrors.h"
#include "redis/RespReader.h"
#include "redis/ServerSession.h"

namespace {

void Check(const redis::KeyPage& page, const redis::ReplyView keys) {
    if (page.size() != keys.Elements().size()) std::abort();
    std::size_t i = 0;
    for (const std::string_view key : page) {
        const redis::ReplyView element = keys.Elements()[i];
        if (element.Type() != redis::ReplyType::BulkString || key != element.TextView() || key != page[i]) std::abort();
        ++i;
    }
    if (i != page.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    redis::RespReader reader;
    reader.Feed(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        while (auto reply = reader.Next()) {
            try {
                const redis::KeyPage page = redis::KeyPage::OfScan(*reply, "SCAN 0");
                Check(page, reply->Elements()[1]);
            } catch (const redis::ServerConnectionError&) {
            }
            try {
                const redis::KeyPage page = redis::KeyPage::OfKeys(*reply, "KEYS *");
                Check(page, reply->View());
            } catch (const redis::ServerConnectionError&) {
            }
        }
    } catch (const redis::ProtocolError&) {
    }
    return 0;
}
