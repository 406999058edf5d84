// A multi-session client against a multi-server of the simulated server:
// the run to its total size, the derived values against the counters the
// server reported, both sides' view of the bytes, and the two kinds of
// snapshot refreshed in one batch each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "api/http/HTTPEnumerations.h"
#include "api/http/multi/HTTPMultiClient.h"
#include "api/http/multi/HTTPMultiResultData.h"
#include "api/http/multi/HTTPMultiResultHistory.h"
#include "api/http/multi/HTTPMultiResultSnapshot.h"
#include "api/http/multi/HTTPMultiServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/server/Kestrix.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::HTTPMultiClient;
using API::HTTPMultiClientStatus;
using API::HTTPMultiResultSnapshot;
using API::HTTPMultiServer;
using l3test::Sent;
using srvtest::Id;

class HTTPMultiSimulatedTest : public l3test::Layer3Test {
protected:
    // A started server on 10.0.0.42:80 and a client of four 10000-byte GETs,
    // two at a time at 1 MB/s each (10 ms per session).
    void SetUp() override {
        Layer3Test::SetUp();
        API::KestrixPort* serverPort = port("02:00:00:00:00:2a");
        serverPort->Layer3IPv4Set()->IpSet("10.0.0.42");
        server_ = serverPort->ProtocolHttpMultiServerAdd();
        server_->Start();
        client_ = port("02:00:00:00:00:2c")->ProtocolHttpMultiClientAdd();
        client_->RemoteAddressSet("10.0.0.42");
        client_->RemotePortSet(80);
        client_->SizeSet(40000);
        client_->SessionSizeSet(10000);
        client_->SessionRateLimitSet(1000000);
        client_->MaximumConcurrentRequestsSet(2);
    }
    // Starts the client and waits (at most 5 s) for its run to end.
    HTTPMultiClientStatus run() {
        client_->Start();
        HTTPMultiClientStatus status = client_->StatusGet();
        for (int i = 0; i < 500 && status != HTTPMultiClientStatus::Finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            status = client_->StatusGet();
        }
        return status;
    }

    HTTPMultiServer* server_ = nullptr;
    HTTPMultiClient* client_ = nullptr;
};

TEST_F(HTTPMultiSimulatedTest, ARunEndsFinishedAtItsTotalSizeAndTheDerivedValuesFollowTheCounters) {
    HTTPMultiResultSnapshot* mine = client_->ResultGet();
    EXPECT_EQ(mine->FinishedGet(), false);
    EXPECT_EQ(mine->RxByteCountGet(), 0);
    // No byte yet: the time stamps give the caller's fallback.
    EXPECT_EQ(mine->RxTimestampFirstGet(-1), -1);
    ASSERT_EQ(run(), HTTPMultiClientStatus::Finished);
    EXPECT_TRUE(client_->FinishedGet());

    HTTPMultiResultSnapshot* theirs = server_->ResultGet();
    mine->Refresh();
    theirs->Refresh();
    EXPECT_EQ(mine->FinishedGet(), true);
    EXPECT_EQ(mine->SessionsFinishedGet(), 4);
    EXPECT_EQ(mine->ConnectionsAttemptedGet(), 4);
    EXPECT_EQ(mine->ConnectionsEstablishedGet(), 4);
    EXPECT_EQ(theirs->SessionsFinishedGet(), 4);
    // The client received what the server sent.
    EXPECT_EQ(mine->RxByteCountGet(), 40000);
    EXPECT_EQ(theirs->TxByteCountGet(), 40000);
    EXPECT_EQ(mine->TxByteCountGet(), theirs->RxByteCountGet());

    const auto counter = [&](const char* name) { return mine->DebugCountersGetByName(name); };
    EXPECT_EQ(mine->RxSpeedGet().toString(),
              API::DataRate(API::DataSize(counter("RxBytes")), API::Duration(counter("RxDuration"))).toString());
    EXPECT_EQ(mine->TcpRxSpeedGet().toString(),
              API::DataRate(API::DataSize(counter("RxBytes")), API::Duration(counter("RxDurationTCP"))).toString());
    EXPECT_EQ(mine->RxTimestampFirstGet(-1), counter("RxTimeFirst"));
    EXPECT_EQ(mine->RxTimestampLastGet(-1), counter("RxTimeLast"));
    EXPECT_EQ(mine->TcpRxTimestampLastGet(-1), counter("RxTimeLastTCP"));
    EXPECT_LT(mine->RxTimestampFirstGet(-1), mine->RxTimestampLastGet(-1));
    EXPECT_EQ(mine->RoundTripTimeAverageGet(-1), counter("AverageRoundTripTime"));
    EXPECT_EQ(mine->TcpRxByteCountGet(), 40000 + 20 * mine->TcpRxSegmentCountGet());

    // The history's newest cumulative sample holds what the snapshot holds.
    API::HTTPMultiResultHistory* history = client_->ResultHistoryGet();
    EXPECT_EQ(history->CumulativeLatestGet()->RxByteCountGet(), 40000);
}

TEST_F(HTTPMultiSimulatedTest, ClientAndServerSnapshotsAreRefreshedInOneBatchEach) {
    ASSERT_EQ(run(), HTTPMultiClientStatus::Finished);
    HTTPMultiServer* second = port("02:00:00:00:00:2b")->ProtocolHttpMultiServerAdd();
    std::vector<API::AbstractRefreshableResult*> results{server_->ResultGet(), client_->ResultGet(),
                                                         second->ResultGet()};
    mark();
    root().ResultsRefresh(results);
    EXPECT_EQ(sentSinceMark(),
              (std::vector<Sent>{{"HTTP.MultiServer.GetCumulativeSnapshot/Batch", {Id(*server_) + "," + Id(*second)}},
                                 {"HTTP.MultiClient.GetCumulativeSnapshot/Batch", {Id(*client_)}}}));
    EXPECT_EQ(client_->ResultGet()->RxByteCountGet(), 40000);
    EXPECT_EQ(second->ResultGet()->TxByteCountGet(), 0);
}

}  // namespace
