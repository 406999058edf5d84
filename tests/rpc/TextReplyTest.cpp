// The text of a reply taken out of its body in place (TakeTextReply), held
// to the generic reading (SplitReply, then the text's unpacking) over
// replies of every shape and their mutations: whatever the fast path takes,
// the generic reading gives the same text; what it leaves, it leaves
// unchanged.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/Client.h"
#include "rpc/Serialize.h"
#include "rpc/WireForms.h"

namespace {

using Orvanta::RPC::RecursiveAttribute;
using Orvanta::RPC::Serialize;
using Orvanta::RPC::TakeTextReply;

RecursiveAttribute Reply(int code, RecursiveAttribute payload) {
    return RecursiveAttribute(std::vector<RecursiveAttribute>{RecursiveAttribute(std::vector<int>{code}),
                                                              std::move(payload)});
}

// The generic reading of a text result: the text, or "refused: <why>".
std::string Generic(const std::string& raw) {
    try {
        const auto split = Orvanta::RPC::SplitReply(raw);
        if (split.first != Orvanta::RPC::ResultCode::Success) return "refused: code";
        std::string text;
        Orvanta::RPC::UnpackValue(split.second, text);
        return text;
    } catch (const std::exception& e) {
        return std::string("refused: ") + e.what();
    }
}

// The fast reading: the text, or "left" when it leaves `raw` to the
// generic one (and unchanged).
std::string Fast(const std::string& raw) {
    std::string body = raw;
    if (TakeTextReply(body)) return body;
    EXPECT_EQ(body, raw) << "a reply left to the generic reading was changed";
    return "left";
}

TEST(TextReply, TakesTheTextOfASuccessInPlace) {
    const std::vector<std::string> texts = {"", "x", std::string(127, 'a'), std::string(128, 'b'),
                                            std::string(70000, '\0'), std::string(1 << 20, 'r')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        std::string body = Serialize(Reply(100, RecursiveAttribute(std::vector<std::string>{text})));
        const char* storage = body.data();
        ASSERT_TRUE(TakeTextReply(body));
        EXPECT_TRUE(body == text);
        if (text.size() > 15) EXPECT_EQ(body.data(), storage) << "the text was copied";
    }
}

TEST(TextReply, LeavesEveryOtherReplyToTheGenericReading) {
    const std::vector<RecursiveAttribute> replies = {
        Reply(101, RecursiveAttribute(std::vector<std::string>{"error"})),
        Reply(102, RecursiveAttribute(std::vector<std::string>{"odd code"})),
        Reply(100, RecursiveAttribute(std::vector<std::string>{})),
        Reply(100, RecursiveAttribute(std::vector<std::string>{"two", "texts"})),
        Reply(100, RecursiveAttribute(std::vector<long long>{7})),
        Reply(100, RecursiveAttribute(std::vector<RecursiveAttribute>{
                       RecursiveAttribute(std::vector<std::string>{"in a list"})})),
        RecursiveAttribute(std::vector<RecursiveAttribute>{RecursiveAttribute(std::vector<int>{100})}),
    };
    for (const RecursiveAttribute& reply : replies) {
        const std::string body = Serialize(reply);
        EXPECT_EQ(Fast(body), "left") << Generic(body);
    }
}

TEST(TextReply, NeverReadsOtherwiseThanTheGenericReading) {
    std::mt19937_64 gen(58);
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::string> texts;
        for (std::size_t n = gen() % 10 < 8 ? 1 : gen() % 3; n > 0; --n) texts.emplace_back(gen() % 300, char(gen()));
        const int code = gen() % 8 ? 100 : int(gen() % 300);
        std::string body = Serialize(Reply(code, RecursiveAttribute(texts)));
        switch (gen() % 5) {
            case 0:  // as sent
                break;
            case 1:  // one byte changed
                body[gen() % body.size()] = static_cast<char>(gen());
                break;
            case 2:  // cut short
                body.resize(gen() % body.size());
                break;
            case 3:  // a byte inserted
                body.insert(body.begin() + static_cast<long>(gen() % (body.size() + 1)), static_cast<char>(gen()));
                break;
            default:  // an unknown varint field appended
                body += std::string("\x38\x07", 2);
        }
        const std::string fast = Fast(body);
        if (fast == "left") continue;
        ++taken;
        ASSERT_EQ(fast, Generic(body)) << "reply " << i;
    }
    EXPECT_GT(taken, 5000);
}

}  // namespace
