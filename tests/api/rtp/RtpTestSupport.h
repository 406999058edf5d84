// What the RTP and RTCP tests share: ports with an IPv4 address on the
// simulated server and the journal read as whole request lines, each
// argument with its node kind ("RTP.SetLocalPort(INT64[3], INT32[5004])").
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "api/l3/IPv4Configuration.h"
#include "rpc/RemoteId.h"
#include "rpc/WireForms.h"
#include "tests/api/l3/Layer3TestSupport.h"
#include "tests/testserver/core/Json.h"

namespace rtptest {

using kestrix::testserver::Json;

// A node as "KIND[v1,v2]"; a LIST as "LIST[child, child]".
inline std::string NodeText(const Json& node) {
    for (const char* kind : {"INT32", "INT64", "DOUBLE", "STRING"}) {
        if (!node.has(kind)) continue;
        std::ostringstream os;
        os << kind << "[";
        bool first = true;
        for (const Json& v : node[kind].asArray()) {
            if (!first) os << ",";
            first = false;
            if (v.type() == Json::Type::String) os << v.asString();
            else if (std::string(kind) == "DOUBLE") os << v.asDouble();
            else os << v.asInt();
        }
        os << "]";
        return os.str();
    }
    std::string text = "LIST[";
    bool first = true;
    for (const Json& child : node["LIST"].asArray()) {
        if (!first) text += ", ";
        first = false;
        text += NodeText(child);
    }
    return text + "]";
}

// A request line: the command, then its arguments in parentheses.
inline std::string RequestLine(const Json& entry) {
    std::string line = entry["command"].asString() + "(";
    bool first = true;
    for (const Json& node : entry["args"]["LIST"].asArray()) {
        if (!first) line += ", ";
        first = false;
        line += NodeText(node);
    }
    return line + ")";
}

// A remote id as its node text ("INT64[3]").
inline std::string IdText(const Orvanta::RPC::RemoteIdGetter& object) {
    return NodeText(kestrix::testserver::TreeToJson(Orvanta::RPC::PackValue(object.getRemoteId())));
}

class RtpTest : public l3test::Layer3Test {
protected:
    // A port holding `ip` on its IPv4 stack.
    API::KestrixPort* addressedPort(const std::string& mac, const std::string& ip) {
        API::KestrixPort* p = port(mac);
        p->Layer3IPv4Set()->IpSet(ip);
        return p;
    }
    // The request lines journaled since the last mark.
    std::vector<std::string> requestsSinceMark() {
        const std::vector<Json> journal = server().journal();
        std::vector<std::string> lines;
        for (std::size_t i = mark_; i < journal.size(); ++i) lines.push_back(RequestLine(journal[i]));
        mark_ = journal.size();
        return lines;
    }
};

}  // namespace rtptest
