// What the multi-session HTTP tests share: a simulated server whose
// multi-session commands answer from fixed replies, counter maps and
// history records in the journal's value-tree form, and the run of a
// table of settings through their caching rules.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiServer.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace multitest {

using l3test::Sent;

// A counter map as [[ids], [values]].
inline std::string Map(const std::string& ids, const std::string& values) {
    return R"({"LIST": [{"INT32": [)" + ids + R"(]}, {"INT64": [)" + values + "]}]}";
}
// A history record: time stamp, interval maps, cumulative maps.
inline std::string History(long long timestamp, const std::string& interval, const std::string& cumulative) {
    return R"({"LIST": [{"INT64": [)" + std::to_string(timestamp) + R"(]}, {"LIST": [)" + interval +
           R"(]}, {"LIST": [)" + cumulative + "]}]}";
}
// A LIST of the given elements.
inline std::string List(const std::string& elements) { return R"({"LIST": [)" + elements + "]}"; }
// A reply with this payload, for every request or for one.
inline std::string Always(const std::string& payload) { return R"({"payload": )" + payload + "}"; }
inline std::string Once(const std::string& payload) { return R"({"payload": )" + payload + R"(, "once": true})"; }
// A ConfigError reply for one request.
inline std::string RefusedOnce(const std::string& message) {
    return R"({"error": "ConfigError", "message": ")" + message + R"(", "once": true})";
}
// Replies for `count` creations with the ids first, first + 1, ...; later
// creations get first + count.
inline std::string Creations(long long first, int count) {
    std::string replies;
    for (int i = 0; i < count; ++i) replies += Once(R"({"INT64": [)" + std::to_string(first + i) + "]}") + ", ";
    return "[" + replies + Always(R"({"INT64": [)" + std::to_string(first + count) + "]}") + "]";
}

// How a setting is held.
enum class Rule {
    Cached,         // the setter holds it; the getter never asks
    FetchedOnce,    // the setter holds it; the getter asks until it holds one
    SetterOnly,     // the setter holds it; the getter asks, holding nothing
    NotCached,      // nothing held; the getter asks on every call
};

// One setting: the accepted set and its request (the command and the
// values after the object's id), the getter's command and the getter as
// text, and the texts the getter gives before any set (the initial value
// or the server's answer) and after the set.
struct Setting {
    const char* label;
    Rule rule;
    std::function<void()> set;
    Sent setRequest;
    std::string getCommand;
    std::function<std::string()> get;
    std::string before;
    std::string after;
};

class MultiTest : public l3test::Layer3Test {
protected:
    // A new server whose multi-session clients get the ids 8001, 8002, ...
    // and servers 9001, 9002, ..., with the further replies `more`
    // (members of "replies") and without the commands `removed`.
    void restart(const std::string& more = "", const std::vector<std::string>& removed = {}) {
        releaseRoot();
        connection_ = nullptr;
        mark_ = 0;
        port_ = nullptr;
        std::string scenario = R"({"replies": {"HTTP.MultiClient.Create": )" + Creations(8001, 8) +
                               R"(, "HTTP.MultiServer.Create": )" + Creations(9001, 8) +
                               R"(, "HTTP.MultiClient.Destroy": {"code": 100}, "HTTP.MultiServer.Destroy": {"code": 100})" +
                               (more.empty() ? "" : ", " + more) + "}";
        if (!removed.empty()) {
            scenario += R"(, "remove_commands": [)";
            for (std::size_t i = 0; i < removed.size(); ++i) scenario += (i ? ", \"" : "\"") + removed[i] + "\"";
            scenario += "]";
        }
        start(scenario + "}");
    }
    API::KestrixPort* multiPort() {
        if (!port_) port_ = port("02:00:00:00:00:0d");
        return port_;
    }
    API::HTTPMultiClient* newClient() { return multiPort()->ProtocolHttpMultiClientAdd(); }
    API::HTTPMultiServer* newServer() { return multiPort()->ProtocolHttpMultiServerAdd(); }

    // The requests since the last mark once `count` requests named
    // `command` (sent without waiting) are in the journal.
    std::vector<Sent> sentAfter(const std::string& command, std::size_t count = 1) {
        EXPECT_TRUE(server().waitJournal(command, count));
        return sentSinceMark();
    }

    // Runs each setting on its own new object (made by `make`, which
    // returns its id), whose set commands are refused once: a refused set,
    // two gets, the accepted set, two gets. Compares what each step sent
    // and read with what the setting's rule makes of its row.
    void expectRules(const std::vector<Setting>& settings, const std::function<std::string()>& make) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(s.label);
            const std::string id = make();
            const Sent get{s.getCommand, {id}};
            Sent setRequest{s.setRequest.first, {id}};
            setRequest.second.insert(setRequest.second.end(), s.setRequest.second.begin(), s.setRequest.second.end());
            mark();
            EXPECT_EQ(errorOf(s.set), "API::ConfigError: Config error: refused");
            const std::string first = s.get();
            const std::string second = s.get();
            const std::vector<Sent> afterRefused = sentSinceMark();
            std::vector<Sent> expected{setRequest};
            if (s.rule == Rule::FetchedOnce) expected.push_back(get);
            if (s.rule == Rule::SetterOnly || s.rule == Rule::NotCached) expected.insert(expected.end(), {get, get});
            EXPECT_EQ(afterRefused, expected);
            EXPECT_EQ(first, s.before);
            EXPECT_EQ(second, s.before);

            s.set();
            const std::string third = s.get();
            const std::string fourth = s.get();
            expected = {setRequest};
            if (s.rule == Rule::NotCached) expected.insert(expected.end(), {get, get});
            EXPECT_EQ(sentSinceMark(), expected);
            EXPECT_EQ(third, s.rule == Rule::NotCached ? s.before : s.after);
            EXPECT_EQ(fourth, third);
        }
    }

    API::KestrixPort* port_ = nullptr;
};

// The scenario members that refuse each setting's first set once and
// accept the later ones, and answer each get command with `answers`
// (command -> payload).
inline std::string SettingReplies(const std::vector<Setting>& settings,
                                  const std::vector<std::pair<std::string, std::string>>& answers) {
    std::string replies;
    for (const Setting& s : settings) {
        if (!replies.empty()) replies += ", ";
        replies += "\"" + s.setRequest.first + R"(": [)" + RefusedOnce("refused") + R"(, {"code": 100}])";
    }
    for (const auto& answer : answers) replies += ", \"" + answer.first + "\": " + Always(answer.second);
    return replies;
}

}  // namespace multitest
