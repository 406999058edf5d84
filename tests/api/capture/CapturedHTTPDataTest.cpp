// Captured HTTP data against the simulated server: each CaptureGet fetches
// a new copy in place of the one before, the copy holds the response's
// header and payload bytes whole (NUL bytes included) and keeps them
// through refreshes, saves them unchanged, and the errors of a server
// without the command and of a file that cannot be written.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "api/capture/CapturedHTTPData.h"
#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPServer.h"
#include "api/l3/IPv4Configuration.h"
#include "api/schedule/Schedule.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace {

using API::CapturedHTTPData;
using API::HTTPClient;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CapturedHTTPDataTest : public l3test::Layer3Test {
protected:
    // A finished GET of 4000 bytes from a client whose capture is `on`.
    HTTPClient* finishedGet(bool on) {
        API::KestrixPort* web = port("02:00:00:00:00:0a");
        web->Layer3IPv4Set()->IpSet("10.0.0.10");
        web->ProtocolHttpServerAdd();
        HTTPClient* c = port("02:00:00:00:00:0c")->ProtocolHttpClientAdd();
        c->RemoteAddressSet("10.0.0.10");
        c->RequestSizeSet(4000);
        c->RequestStartTypeSet(HTTPClient::RequestStartType::Scheduled);
        c->CaptureEnable(on);
        c->ScheduleGet().at(0)->Start();
        for (int i = 0; i < 500 && c->RequestStatusGet() != API::HTTPRequestStatus::Finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(c->RequestStatusGet(), API::HTTPRequestStatus::Finished);
        return c;
    }
    std::string path(const char* name) {
        const std::string p = ::testing::TempDir() + "captured_http_data_test_" + std::to_string(getpid()) + "_" + name;
        files_.push_back(p);
        return p;
    }
    void TearDown() override {
        Layer3Test::TearDown();
        for (const std::string& p : files_) std::remove(p.c_str());
    }
    std::vector<std::string> files_;
};

TEST_F(CapturedHTTPDataTest, ACopyHoldsTheResponseWholeAndSavesItUnchanged) {
    HTTPClient* c = finishedGet(true);
    mark();
    CapturedHTTPData* data = c->CaptureGet();
    EXPECT_EQ(sentSinceMark(), (std::vector<l3test::Sent>{{"HTTP.Client.GetCapture", {srvtest::Id(*c)}}}));
    // The 180-byte response header, then the payload, whose byte i is i mod 256.
    ASSERT_EQ(data->HttpSizeGet(), 4180u);
    const std::string& bytes = data->HttpBytesGet();
    std::string payload;
    for (int i = 0; i < 4000; ++i) payload += static_cast<char>(i % 256);
    EXPECT_EQ(bytes.substr(180), payload);
    c->Refresh();
    EXPECT_EQ(data->HttpBytesGet(), bytes);
    EXPECT_EQ(data->DescriptionGet(), "CapturedHTTPData: {\n  Size: 4.08 KiB\n}\n");
    EXPECT_EQ(sentSinceMark(), std::vector<l3test::Sent>{});

    const std::string file = path("whole");
    std::ofstream(file) << std::string(10000, 'x');
    data->HttpBytesSave(file);
    EXPECT_EQ(ReadFile(file), bytes);
}

TEST_F(CapturedHTTPDataTest, EachGetFetchesANewCopyInPlaceOfTheOneBefore) {
    HTTPClient* c = finishedGet(false);
    CapturedHTTPData* first = c->CaptureGet();
    EXPECT_EQ(first->HttpSizeGet(), 0u);
    const std::string file = path("empty");
    std::ofstream(file) << "earlier";
    first->HttpBytesSave(file);
    EXPECT_EQ(ReadFile(file), "");

    CapturedHTTPData* second = c->CaptureGet();
    EXPECT_EQ(c->GetChildrenByType<CapturedHTTPData>(), std::vector<CapturedHTTPData*>{second});
    EXPECT_EQ(server().journal("HTTP.Client.GetCapture").size(), 2u);
    c->CaptureClear();
    EXPECT_EQ(c->GetChildrenByType<CapturedHTTPData>(), std::vector<CapturedHTTPData*>{});
}

TEST_F(CapturedHTTPDataTest, FailuresKeepTheCopyBeforeAndNameTheFile) {
    HTTPClient* c = finishedGet(true);
    CapturedHTTPData* kept = c->CaptureGet();
    const std::string missing = ::testing::TempDir() + "missing/capture.bin";
    EXPECT_EQ(errorOf([&] { kept->HttpBytesSave(missing); }),
              "API::PrivateExceptions::SystemError: System error: cannot open " + missing +
                  " for writing: No such file or directory");
    // The system would see the name only up to the NUL: refused, nothing made.
    const std::string cut = ::testing::TempDir() + "captured_http_data_nul";
    std::remove(cut.c_str());
    EXPECT_EQ(errorOf([&] { kept->HttpBytesSave(cut + std::string(1, '\0') + "b"); }),
              "API::PrivateExceptions::InvalidArgumentException: Invalid argument: File name with a NUL character");
    EXPECT_FALSE(std::ifstream(cut).is_open());

    start(R"({"remove_commands": ["HTTP.Client.GetCapture"]})");
    connection_ = nullptr;
    HTTPClient* other = port("02:00:00:00:00:0d")->ProtocolHttpClientAdd();
    EXPECT_EQ(errorOf([&] { other->CaptureGet(); }),
              "API::UnsupportedFeature: Feature not supported by Kestrix server: HTTP.Client.GetCapture. Please update "
              "your server.");
    EXPECT_EQ(other->GetChildrenByType<CapturedHTTPData>(), std::vector<CapturedHTTPData*>{});
    EXPECT_EQ(c->GetChildrenByType<CapturedHTTPData>(), std::vector<CapturedHTTPData*>{kept});
}

}  // namespace
