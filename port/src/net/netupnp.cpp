/*
 * UPnP port mapping: every server start asks the LAN's internet gateway,
 * on a worker thread, to map the game's UDP port, and reads the gateway's
 * external address for the server's public address.
 *
 * The worker writes its results before its status (release order), and the
 * main thread reads the status (acquire order) before any result, so no
 * lock is needed. At most one worker runs: a start while one works is
 * ignored. Teardown runs on the main thread and touches the gateway data
 * only once a mapping is active; at a quit it first waits for a worker still
 * discovering, which logs and would otherwise find the log torn down under
 * it. The "Net.Upnp.MulticastIf" setting names the interface the discovery
 * multicasts on (empty: the system's choice).
 */
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <thread>

#include "boot.h"
#include "config.h"
#include "crash.h"
#include "net_internal.h"
#include "system.h"

enum {
	UPNP_IDLE = 0,
	UPNP_WORKING = 1,
	UPNP_SUCCESS = 2,
	UPNP_FAILED = 3,
};

static u16 s_RequestedPort;
static std::atomic<s32> s_UpnpStatus{UPNP_IDLE};
static std::atomic<s32> s_UpnpActive{0};
static char s_LanAddr[64];
static char s_ExternalIP[64];
static char s_MappedPort[32];
static struct UPNPUrls s_UpnpUrls;
static struct IGDdatas s_UpnpData;
static char s_MulticastIf[64];

/* Joined at a quit and before the next start; a process that ends without either lets it go. */
static struct UpnpWorker {
	std::thread t;
	~UpnpWorker()
	{
		if (t.joinable()) {
			t.detach();
		}
	}
} s_Worker;

static void upnpJoinWorker(void)
{
	if (s_Worker.t.joinable()) {
		s_Worker.t.join();
	}
}

__attribute__((constructor)) static void netUpnpConfigInit(void)
{
	configRegisterString("Net.Upnp.MulticastIf", s_MulticastIf, sizeof(s_MulticastIf) - 1);
}

static void upnpWorkerThread(u16 port)
{
	crashThreadInit(); // a fault here still writes the crash report
	sysLogPrintf(LOG_NOTE, "UPNP: [thread] Discovering devices...");
	int error = 0;
	char mif[64];
	snprintf(mif, sizeof(mif), "%s", s_MulticastIf);
	/* Every gateway type is asked at once and answered within one 2 s
	 * wait (the library's plain discovery waits 2 s per type). */
	static const char *const types[] = {
		"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
		"urn:schemas-upnp-org:service:WANIPConnection:1",
		"urn:schemas-upnp-org:service:WANPPPConnection:1",
		"upnp:rootdevice",
		nullptr,
	};
	struct UPNPDev *devs = upnpDiscoverDevices(types, 2000, mif[0] ? mif : nullptr, nullptr, 0, 0, 2, &error, 1);
	if (!devs) {
		sysLogPrintf(LOG_WARNING, "UPNP: [thread] No devices found (error %d)", error);
		s_UpnpStatus.store(UPNP_FAILED, std::memory_order_release);
		return;
	}
	sysLogPrintf(LOG_NOTE, "UPNP: [thread] Found devices, looking for IGD...");
	memset(&s_UpnpUrls, 0, sizeof(s_UpnpUrls));
	memset(&s_UpnpData, 0, sizeof(s_UpnpData));
	const int igd = UPNP_GetValidIGD(devs, &s_UpnpUrls, &s_UpnpData, s_LanAddr, sizeof(s_LanAddr));
	freeUPNPDevlist(devs);
	if (igd == 0) {
		sysLogPrintf(LOG_WARNING, "UPNP: [thread] No valid IGD found");
		s_UpnpStatus.store(UPNP_FAILED, std::memory_order_release);
		return;
	}
	sysLogPrintf(LOG_NOTE, "UPNP: [thread] IGD found (type %d), LAN: %s", igd, s_LanAddr);
	char ext[64] = "";
	const int rc = UPNP_GetExternalIPAddress(s_UpnpUrls.controlURL, s_UpnpData.first.servicetype, ext);
	if (rc != UPNPCOMMAND_SUCCESS || !ext[0]) {
		sysLogPrintf(LOG_WARNING, "UPNP: [thread] Could not get external IP (error %d)", rc);
		memset(s_ExternalIP, 0, sizeof(s_ExternalIP));
		snprintf(s_ExternalIP, sizeof(s_ExternalIP), "unknown");
	} else {
		snprintf(s_ExternalIP, sizeof(s_ExternalIP), "%s", ext);
		sysLogPrintf(LOG_NOTE, "UPNP: [thread] External IP: %s", s_ExternalIP);
	}
	snprintf(s_MappedPort, 8, "%u", (u32)port);
	const int map = UPNP_AddPortMapping(s_UpnpUrls.controlURL, s_UpnpData.first.servicetype, s_MappedPort,
		s_MappedPort, s_LanAddr, "Qorvane Vell 2", "UDP", nullptr, "3600");
	if (map != UPNPCOMMAND_SUCCESS) {
		sysLogPrintf(LOG_WARNING, "UPNP: [thread] Port mapping failed: %s (%d)", strupnperror(map), map);
		FreeUPNPUrls(&s_UpnpUrls);
		s_UpnpStatus.store(UPNP_FAILED, std::memory_order_release);
		return;
	}
	sysLogPrintf(LOG_NOTE, "UPNP: [thread] Port %s/UDP mapped! Connect to %s:%s", s_MappedPort, s_ExternalIP,
		s_MappedPort);
	/* Connect codes come with their own piece; the mapped address is logged above. */
	s_UpnpActive.store(1, std::memory_order_release);
	s_UpnpStatus.store(UPNP_SUCCESS, std::memory_order_release);
}

s32 netUpnpSetup(u16 port)
{
	if (s_UpnpStatus.load(std::memory_order_acquire) == UPNP_WORKING) {
		return 0;
	}
	upnpJoinWorker(); // a finished worker of an earlier start
	s_RequestedPort = port;
	s_UpnpStatus.store(UPNP_WORKING, std::memory_order_release);
	memset(s_ExternalIP, 0, sizeof(s_ExternalIP));
	sysLogPrintf(LOG_NOTE, "UPNP: Starting async discovery for port %u...", (u32)port);
	try {
		s_Worker.t = std::thread(upnpWorkerThread, port);
	} catch (...) {
		sysLogPrintf(LOG_WARNING, "UPNP: Could not create worker thread");
		s_UpnpStatus.store(UPNP_FAILED, std::memory_order_release);
		return -1;
	}
	return 0;
}

void netUpnpTeardown(void)
{
	if (g_AppQuitting) {
		upnpJoinWorker();
	}
	if (!s_UpnpActive.load(std::memory_order_acquire)) {
		return;
	}
	if (g_AppQuitting) {
		sysLogPrintf(LOG_NOTE, "UPNP: skipping port mapping removal (app quitting)");
		s_UpnpActive.store(0, std::memory_order_release);
		return;
	}
	sysLogPrintf(LOG_NOTE, "UPNP: Removing port mapping %s/UDP...", s_MappedPort);
	const int rc = UPNP_DeletePortMapping(s_UpnpUrls.controlURL, s_UpnpData.first.servicetype, s_MappedPort, "UDP",
		nullptr);
	if (rc != UPNPCOMMAND_SUCCESS) {
		sysLogPrintf(LOG_WARNING, "UPNP: Could not remove mapping: %s (%d)", strupnperror(rc), rc);
	} else {
		sysLogPrintf(LOG_NOTE, "UPNP: Port mapping removed.");
	}
	FreeUPNPUrls(&s_UpnpUrls);
	memset(s_ExternalIP, 0, sizeof(s_ExternalIP));
	memset(s_MappedPort, 0, sizeof(s_MappedPort));
	s_UpnpActive.store(0, std::memory_order_release);
	s_UpnpStatus.store(UPNP_IDLE, std::memory_order_release);
}

const char *netUpnpGetExternalIP(void)
{
	const s32 st = s_UpnpStatus.load(std::memory_order_acquire);
	return st == UPNP_SUCCESS || st == UPNP_FAILED ? s_ExternalIP : "";
}

s32 netUpnpIsActive(void)
{
	return s_UpnpActive.load(std::memory_order_acquire);
}

s32 netUpnpGetStatus(void)
{
	return s_UpnpStatus.load(std::memory_order_acquire);
}
