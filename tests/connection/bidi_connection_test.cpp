// CBiDiConnection's connect rules and device-data reset, with a real
// CBiDiServer as host: without a library every connect fails; with the
// simulated one the call log shows what reached the library.
#include "connection/bidi_connection.h"

#include <gtest/gtest.h>

#include "connection/data_sets.h"
#include "connection_fixture.h"

namespace {

using ConnectionTest = bidi::test::ConnectionFixture;

struct ConnectCase {
  const char* name;
  const char* config;
  int first;   // IsConnected of a first connection, asked twice
  int second;  // IsConnected of a second connection, made afterwards
  int initialise_calls;
  int connect_calls;
};

class ConnectRulesTest : public ConnectionTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectRulesTest, ConnectsOnceAndDisconnectsOnDestruction) {
  const ConnectCase& c = GetParam();
  CBiDiServer& server = SimHost(c.config);
  {
    CBiDiConnection first(server, u"/x.ppd", u"P", u"");
    EXPECT_EQ(first.IsConnected(), c.first);
    EXPECT_EQ(first.State(), c.first ? kStateConnected : kStateConnectFailed);
    // A failed connect is never retried by the same connection.
    EXPECT_EQ(first.IsConnected(), c.first);
    CBiDiConnection second(server, u"/x.ppd", u"p", u"");
    EXPECT_EQ(second.IsConnected(), c.second);
  }
  EXPECT_EQ(CallsOf("VXServerInitialize"), c.initialise_calls);
  EXPECT_EQ(CallsOf("VXServerConnect"), c.connect_calls);
  // Destruction disconnects exactly the connected ones.
  EXPECT_EQ(CallsOf("VXServerDisconnect"), c.first + c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectRulesTest,
    ::testing::Values(
        ConnectCase{"KnownPrinter", "[printer P]\n", 1, 1, 1, 2},
        ConnectCase{"UnknownPrinter", "[printer Q]\n", 0, 0, 1, 2},
        ConnectCase{"RefusedConnect", "[printer P]\nfail VXServerConnect 1\n", 0, 1, 1, 2},
        // The failed connection's second request initialises the library
        // (initialisation is retried) but still does not connect.
        ConnectCase{"FailedInitialise", "fail VXServerInitialize 1\n[printer P]\n", 0, 1, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, SuccessfulConnectEmptiesDeviceData) {
  CBiDiServer& server = SimHost("[printer P]\n");
  CBiDiConnection connection(server, u"/x.ppd", u"P", u"");
  connection.Data().MarkFetched({}, kDataSetFeatures | kDataSetEMailNotify);
  EXPECT_EQ(connection.WaitForData(kDataSetFeatures | kDataSetEMailNotify), 1);
  ASSERT_EQ(connection.IsConnected(), 1);
  EXPECT_EQ(connection.Data().Fetched(), kDataSetConnection);
  // Draining (as destruction does after disconnecting) returns the state to
  // not connected.
  connection.DrainOperations();
  EXPECT_EQ(connection.State(), kStateNotConnected);
}

TEST_F(ConnectionTest, WithoutLibraryEveryDeviceRequestFails) {
  CBiDiConnection connection(host(), nullptr, nullptr, nullptr);
  EXPECT_EQ(std::u16string(connection.DeviceAddress()), u"");
  EXPECT_EQ(connection.IsConnected(), 0);
  EXPECT_EQ(connection.State(), kStateConnectFailed);
  EXPECT_EQ(connection.IsConnected(u""), 0);
  EXPECT_EQ(connection.StartGetPPD(u"/tmp/never.ppd"), 0);
  EXPECT_EQ(connection.GetPPD(u"/tmp/never.ppd"), 0);
  EXPECT_EQ(connection.StartGetPPD(nullptr), 0);
}

TEST_F(ConnectionTest, RepeatedRequestsDoNotPileUp) {
  // Every fetch fails here; a client that only ever requests leaves finished
  // operations behind, which later requests drop.
  CBiDiConnection connection(host(), u"/x.ppd", u"printer", u"");
  for (int i = 0; i < 1000; ++i) connection.RequestData(kDataSetFeatures);
  EXPECT_LT(connection.Operations().Listed(), 100u);
  EXPECT_EQ(connection.WaitForData(kDataSetFeatures), 0);
  EXPECT_EQ(connection.Operations().Listed(), 0u);
}

}  // namespace
