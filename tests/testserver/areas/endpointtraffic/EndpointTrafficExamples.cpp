// Example requests of the endpoint traffic commands (core/Examples.h), on
// the endpoint that the rendezvous area's setup made.
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

namespace {

// Every command of a counting kind that takes only the object's id.
std::vector<std::string> ReadingsOf(const std::string& prefix, const std::string& read) {
    // For prefix "Stream" and read "GetCounters" this gives Stream.GetCounters and its /Batch
    // form, Stream.GetHistoryCounters and its /Batch form, Stream.GetIntervalDuration and
    // Stream.GetIntervalBufferLength.
    return {prefix + "." + read,
            prefix + "." + read + "/Batch",
            prefix + ".GetHistoryCounters",
            prefix + ".GetHistoryCounters/Batch",
            prefix + ".GetIntervalDuration",
            prefix + ".GetIntervalBufferLength"};
}

// Setters of the sampling window that every counting kind keeps, applied to the object kept under
// `kept`; the matching getters come from ReadingsOf.
void AddSampling(ExampleBook& book, const std::string& prefix, const char* kept) {
    book.add({{prefix + ".SetIntervalDuration", {Kept(kept), wire::Int64(100000000)}},
              {prefix + ".SetIntervalBufferLength", {Kept(kept), wire::Int64(10)}}});
}

// These values match the Stream examples: ForEachReceivedDatagram accepts a stream whose local
// port 4000 equals the source port and whose remote port 5000 equals the destination port. A
// duration of 1000000000 ns is 1 s, against the unset default of 10 s.
void AddFilter(ExampleBook& book, const std::string& prefix, const char* kept) {
    book.add({{prefix + ".SetFilterSourceAddress", {Kept(kept), wire::Text("10.200.0.2")}},
              {prefix + ".SetFilterSourceUdpPort", {Kept(kept), wire::Int32(4000)}},
              {prefix + ".SetFilterDestinationUdpPort", {Kept(kept), wire::Int32(5000)}},
              {prefix + ".SetDuration", {Kept(kept), wire::Int64(1000000000)}}});
    book.add(ExamplesOn(kept, {prefix + ".GetFilterSourceAddress", prefix + ".GetFilterSourceUdpPort",
                               prefix + ".GetFilterDestinationUdpPort", prefix + ".GetDuration"}));
}

// Tag setters first take explicit values; the default setters and the getters take only the
// receiver.
void AddReceiveTag(ExampleBook& book, const std::string& prefix, const char* kept) {
    book.add({{prefix + ".SetTagFormat", {Kept(kept), wire::List({wire::Int32(0), wire::Int32(2)})}},
              {prefix + ".SetTagMetrics", {Kept(kept), wire::List({wire::Int32(10), wire::Int32(2)})}},
              {prefix + ".SetTagPosition", {Kept(kept), wire::Int32(10)}}});
    book.add(ExamplesOn(kept, {prefix + ".SetDefaultTagFormat", prefix + ".SetDefaultTagMetrics",
                               prefix + ".SetDefaultTagPosition", prefix + ".GetTagFormat", prefix + ".GetTagMetrics",
                               prefix + ".GetTagPosition"}));
}

}  // namespace

KESTRIX_TESTSERVER_EXAMPLES(endpointtraffic) {
    ExampleBook& book = server.examples();
    // The endpoint handle kept by the rendezvous setup; every traffic object here is created on
    // it, either directly or through a stream or client.
    const ExampleArgument endpoint = Kept("endpoint");
    // Each entry's result is kept under its third field. Frame.Create and
    // HTTP.SessionInfo.CreateClientInfo take objects made by earlier entries, so those entries
    // must come before them.
    book.addSetup({{"Stream.Create", {endpoint}, "mobileStream"},
                   {"Frame.Create", {Kept("mobileStream")}, "mobileFrame"},
                   {"Trigger.CreateBasic", {endpoint}, "mobileTrigger"},
                   {"Latency.Basic.Create", {endpoint}, "mobileLatency"},
                   {"Latency.Tracker.Create", {endpoint}, "mobileTracker"},
                   {"HTTP.Client.Create", {endpoint}, "mobileHttpClient"},
                   {"HTTP.SessionInfo.CreateClientInfo", {Kept("mobileHttpClient")}, "mobileSession"}});
    const ExampleArgument stream = Kept("mobileStream");
    const ExampleArgument frame = Kept("mobileFrame");
    const ExampleArgument client = Kept("mobileHttpClient");
    // The Destroy examples name the object kept for the matching Create example, not a setup
    // object, so the kept stream and frame remain for the examples that follow. With 10 frames and
    // a gap of 1000000 ns, datagram k leaves at start + k * 1000000, for k = 0..9.
    book.add({{"Stream.Create", {endpoint}},
              {"Stream.Destroy", {Kept("Stream.Create")}},
              {"Stream.SetNumberOfFrames", {stream, wire::Int64(10)}},
              {"Stream.SetInterFrameGap", {stream, wire::Int64(1000000)}},
              {"Stream.SetInitialTimeToWait", {stream, wire::Int64(0)}},
              {"Stream.SetLocalPort", {stream, wire::Int32(4000)}},
              {"Stream.SetRemotePort", {stream, wire::Int32(5000)}},
              {"Stream.SetRemoteAddress", {stream, wire::Text("10.200.0.2")}},
              {"Stream.SetTypeOfService", {stream, wire::Int32(46)}},
              {"Frame.Create", {stream}},
              {"Frame.Destroy", {Kept("Frame.Create")}},
              {"Frame.SetPayload", {frame, wire::Text(std::string("\x01\x02\x03\x04", 4))}},
              {"Frame.EnableTag", {frame, wire::Int32(0), wire::Int32(1)}},
              {"Frame.SetTagPosition", {frame, wire::Int32(0), wire::Int32(10)}},
              {"Frame.SetAutomaticTagPosition", {frame, wire::Int32(0)}},
              {"Frame.GetTagPosition", {frame, wire::Int32(0)}},
              {"Frame.GetTagFormat", {frame, wire::Int32(0)}},
              {"Frame.GetTagMetrics", {frame, wire::Int32(0)}}});
    // The clearing and reading examples take only the kept object.
    book.add(ExamplesOn("mobileStream", {"Stream.GetLocalPort", "Stream.GetRemotePort", "Stream.GetRemoteAddress",
                                         "Stream.ClearCounters"}));
    book.add(ExamplesOn("mobileStream", ReadingsOf("Stream", "GetCounters")));
    book.add(ExamplesOn("mobileFrame", {"Frame.ClearCounters"}));
    // Frames read cumulative snapshots where streams read counters; the other five readings are
    // the same for both.
    book.add(ExamplesOn("mobileFrame", ReadingsOf("Frame", "GetCumulativeSnapshot")));
    AddSampling(book, "Stream", "mobileStream");
    AddSampling(book, "Frame", "mobileFrame");

    // A tracker range of 0..10000000 gives MobileTracker a bucket width of 10000000 / 1000 = 10000
    // and a count of 1000 buckets.
    book.add({{"Trigger.CreateBasic", {endpoint}},
              {"Trigger.Destroy", {Kept("Trigger.CreateBasic")}},
              {"Latency.Basic.Create", {endpoint}},
              {"Latency.Basic.Destroy", {Kept("Latency.Basic.Create")}},
              {"Latency.Tracker.Create", {endpoint}},
              {"Latency.Tracker.Destroy", {Kept("Latency.Tracker.Create")}},
              {"Latency.Tracker.SetRange", {Kept("mobileTracker"), wire::Int64(0), wire::Int64(10000000)}}});
    book.add(ExamplesOn("mobileTrigger", {"Trigger.ClearCounters"}));
    book.add(ExamplesOn("mobileTrigger", ReadingsOf("Trigger", "GetCounters")));
    book.add(ExamplesOn("mobileLatency", {"Latency.Basic.ClearCounters"}));
    book.add(ExamplesOn("mobileLatency", ReadingsOf("Latency.Basic", "GetCounters")));
    book.add(ExamplesOn("mobileTracker", {"Latency.Tracker.Reset", "Latency.Tracker.GetRange",
                                          "Latency.Tracker.GetBucketWidth", "Latency.Tracker.GetBucketCount"}));
    book.add(ExamplesOn("mobileTracker", ReadingsOf("Latency.Tracker", "GetCounters")));
    // The three receiver kinds share the filter and sampling examples; each pair holds the command
    // prefix and the kept object's name.
    for (const auto& kind : {std::make_pair("Trigger", "mobileTrigger"), std::make_pair("Latency.Basic", "mobileLatency"),
                             std::make_pair("Latency.Tracker", "mobileTracker")}) {
        AddFilter(book, kind.first, kind.second);
        AddSampling(book, kind.first, kind.second);
    }
    // Only MobileLatency and MobileTracker hold a ReceiveTag, so the trigger gets no receive-tag
    // examples.
    AddReceiveTag(book, "Latency.Basic", "mobileLatency");
    AddReceiveTag(book, "Latency.Tracker", "mobileTracker");

    // Each value passes the checks in HTTPCommands.cpp: size and duration not negative, PUT among
    // the allowed methods, ports within 1..65535, a type of service within 0..255, flags of 0 or 1
    // and a history interval of at least 1. Size and duration both write the one request value, so
    // whichever is set later chooses the request kind.
    book.add({{"HTTP.Client.Create", {endpoint}},
              {"HTTP.Client.Destroy", {Kept("HTTP.Client.Create")}},
              {"HTTP.Client.SetRequestSize", {client, wire::Int64(1000000)}},
              {"HTTP.Client.SetRequestDuration", {client, wire::Int64(1000000000)}},
              {"HTTP.Client.SetRateLimit", {client, wire::Int64(125000)}},
              {"HTTP.Client.SetRequestInitialTimeToWait", {client, wire::Int64(0)}},
              {"HTTP.Client.SetMethod", {client, wire::Text("PUT")}},
              {"HTTP.Client.SetRemoteAddress", {client, wire::Text("10.200.0.2")}},
              {"HTTP.Client.SetLocalPort", {client, wire::Int32(40000)}},
              {"HTTP.Client.SetRemotePort", {client, wire::Int32(80)}},
              {"HTTP.Client.SetTypeOfService", {client, wire::Int32(46)}},
              {"HTTP.Client.SetLatencyEnabled", {client, wire::Int32(1)}},
              {"HTTP.Client.EnableTcpRestart", {client, wire::Int32(1)}},
              {"HTTP.Client.SetPragueEnabled", {client, wire::Int32(1)}},
              {"HTTP.Client.SetHistoryIntervalDuration", {client, wire::Int64(100000000)}},
              {"HTTP.SessionInfo.CreateClientInfo", {client}},
              {"HTTP.SessionInfo.Destroy", {Kept("HTTP.SessionInfo.CreateClientInfo")}},
              {"HTTP.SessionInfo.SetIntervalDuration", {Kept("mobileSession"), wire::Int64(100000000)}},
              {"HTTP.SessionInfo.SetIntervalBufferLength", {Kept("mobileSession"), wire::Int64(10)}}});
    // These readers take only the kept client. The server id and server-client id read "" until a
    // server has taken a request.
    book.add(ExamplesOn("mobileHttpClient",
                        {"HTTP.Client.GetMethod", "HTTP.Client.GetRemoteAddress", "HTTP.Client.GetLocalPort",
                         "HTTP.Client.GetRemotePort", "HTTP.Client.IsPragueEnabled",
                         "HTTP.Client.GetHistoryIntervalDuration", "HTTP.Client.GetRequestStatus",
                         "HTTP.Client.GetClientId", "HTTP.Client.GetServerId", "HTTP.Client.GetServerClientId"}));
    // Session readers on the session info that the setup made from the kept client.
    book.add(ExamplesOn("mobileSession",
                        {"HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue",
                         "HTTP.SessionInfo.GetMethod", "HTTP.SessionInfo.GetRequestStatus",
                         "HTTP.SessionInfo.GetCumulativeSnapshot", "HTTP.SessionInfo.GetCumulativeSnapshot/Batch",
                         "HTTP.SessionInfo.GetCombinedSnapshotHistory",
                         "HTTP.SessionInfo.GetCombinedSnapshotHistory/Batch", "HTTP.SessionInfo.GetIntervalDuration",
                         "HTTP.SessionInfo.GetBufferLength"}));
}

}  // namespace testserver
}  // namespace kestrix
