// The UPnP mapping worker on its own thread (also run under
// ThreadSanitizer): with no gateway it ends failed after its one wait, the
// getters read it from the main thread meanwhile, a second start while it
// works is ignored, and teardown without a mapping does nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "config.h"
#include "log_fixture.h"
#include "net.h"

namespace {

TEST(NetUpnp, NoGatewayEndsFailedWhileTheMainThreadReadsOn)
{
	configSetFromString("Net.Upnp.MulticastIf", "127.0.0.1");
	LogMark mark;
	/* Only a worker that never ends runs into this: it is no measure of speed. */
	const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	ASSERT_EQ(netUpnpSetup(41501), 0);
	EXPECT_EQ(netUpnpSetup(41502), 0) << "a start while one works is ignored";
	EXPECT_EQ(mark.count("UPNP: Starting async discovery for port"), 1u);
	s32 reads = 0;
	while (netUpnpGetStatus() == 1 && std::chrono::steady_clock::now() < hung) {
		EXPECT_STREQ(netUpnpGetExternalIP(), "") << "nothing is published while the worker runs";
		EXPECT_EQ(netUpnpIsActive(), 0);
		reads++;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_EQ(netUpnpGetStatus(), 3);
	EXPECT_GT(reads, 0);
	/* Every gateway type is asked in the one discovery, so a single wait ends it. */
	EXPECT_EQ(mark.count("UPNP: [thread] Discovering devices..."), 1u) << "one discovery for every gateway type";
	EXPECT_EQ(mark.count("UPNP: [thread] No devices found (error") + mark.count("UPNP: [thread] No valid IGD found"),
		1u);
	EXPECT_EQ(netUpnpIsActive(), 0);
	netUpnpTeardown();
	EXPECT_EQ(mark.count("UPNP: Removing"), 0u);
	EXPECT_EQ(netUpnpGetStatus(), 3) << "teardown without a mapping changes nothing";
	/* A later start retries from scratch. */
	ASSERT_EQ(netUpnpSetup(41503), 0);
	EXPECT_EQ(mark.count("UPNP: Starting async discovery for port 41503..."), 1u);
	const auto hungAgain = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (netUpnpGetStatus() == 1 && std::chrono::steady_clock::now() < hungAgain) {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	EXPECT_EQ(netUpnpGetStatus(), 3);
}

} // namespace
