// The swarm state quantiser and SVC_GPU_SWARM_STATE: the rounding table,
// one record against python's struct, the message's bounds, and the
// server's throttle with nobody connected.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "log_fixture.h"
#include "net_internal.h"
#include "net_test_util.h"
#include "netswarm.h"

namespace {

// Copies the bits unchanged, where a cast would convert the value: 0x1234 must sit in the float
// slot as that pattern, not as 4660.0f.
f32 fromBits(u32 b)
{
	f32 v;
	memcpy(&v, &b, 4);
	return v;
}

u32 bitsOf(f32 v)
{
	u32 b;
	memcpy(&b, &v, 4);
	return b;
}

} // namespace

TEST(NetSwarmQuant, RoundsHalfAwayFromZeroAndSaturates)
{
	// Positions and velocities share this table. Halves move away from zero (-0.5 gives -1),
	// values past the s16 range stick at its ends, and NaN becomes 0.
	struct {
		f32 in;
		s16 out;
	} pos[] = {{32767.4f, 32767}, {-0.5f, -1}, {0.49f, 0}, {40000, 32767}, {-40000, -32768}, {0.5f, 1}, {-1.49f, -1},
		{-32768.0f, -32768}, {NAN, 0}};
	for (const auto &c : pos) {
		EXPECT_EQ(quant_pos_to_s16(c.in), c.out) << c.in;
		EXPECT_EQ(quant_vel_to_s16(c.in), c.out) << c.in;
	}
	// Up components scale by 127: 0.5 gives 63.5, which rounds to 64. Input is clamped to one
	// first, so -2 gives -127 and not -128.
	struct {
		f32 in;
		s8 out;
	} up[] = {{1.0f, 127}, {-1.0f, -127}, {-2.0f, -127}, {0.0f, 0}, {0.5f, 64}, {-0.5f, -64}};
	for (const auto &c : up) {
		EXPECT_EQ(quant_up_to_s8(c.in), c.out) << c.in;
	}
	EXPECT_EQ(dequant_up_from_s8(127), 1.0f);
	EXPECT_EQ(dequant_pos_from_s16(-5), -5.0f);
}

TEST(NetSwarmQuant, RecordEqualsPythonAndTheIntegersKeepTheirLowBits)
{
	/* Two agents: five rows of two texels. */
	f32 raw[5 * 2 * 4] = {};
	const s32 n = 2;
	// Each row holds one four-float texel for each agent, so with n = 2, row 3, agent 1, component
	// 2 is raw[24 + 4 + 2] = raw[30].
	auto at = [&](s32 row, s32 agent, s32 comp) -> f32 & { return raw[4 * n * row + 4 * agent + comp]; };
	at(0, 1, 0) = 10.4f;
	at(0, 1, 1) = -3.5f;
	at(0, 1, 2) = 32767.4f;
	at(1, 1, 0) = 0.49f;
	at(2, 1, 1) = 1.0f;
	at(2, 1, 2) = -1.0f;
	// Row 3 carries integers as raw float bits. The record keeps 8, 8, 16 and 8 bits of them, so
	// 0x1234 is cut to 0x34 and 70000 to 4464.
	at(3, 1, 0) = fromBits(0x1234);
	at(3, 1, 1) = fromBits(1);
	at(3, 1, 2) = fromBits(70000);
	at(3, 1, 3) = fromBits((u32)-1);
	at(4, 1, 0) = 99.0f;
	u8 packed[40];
	EXPECT_EQ(swarmSyncQuantEncode(raw, n, packed), 40);
	// Each agent packs into 20 bytes, so agent 1's record starts at byte 20.
	EXPECT_EQ(nettest::hex(packed + 20, 20),
		nettest::python("struct.pack('<6h3bBBHB', 10, -4, 32767, 0, 0, 0, 0, 127, -127, 0x34, 1, 70000 & 0xffff, 255)"));
	f32 back[5 * 2 * 4];
	// The non-zero fill shows that the zeroes expected below were written by the decoder and are
	// not leftovers.
	memset(back, 0x7f, sizeof(back));
	EXPECT_EQ(swarmSyncQuantDecode(packed, n, back), n);
	auto bk = [&](s32 row, s32 agent, s32 comp) { return back[4 * n * row + 4 * agent + comp]; };
	EXPECT_EQ(bk(0, 1, 1), -4.0f);
	EXPECT_EQ(bk(2, 1, 1), 1.0f);
	EXPECT_EQ(bitsOf(bk(3, 1, 2)), 4464u) << "70000 arrives as its low 16 bits";
	EXPECT_EQ(bitsOf(bk(3, 1, 3)), 255u) << "negative values do not survive";
	EXPECT_EQ(bk(4, 1, 0), 0.0f) << "the range is not sent";
	EXPECT_EQ(bk(0, 1, 3), 0.0f);
	/* -1 as target arrives as 65535. */
	at(3, 0, 2) = fromBits((u32)-1);
	swarmSyncQuantEncode(raw, n, packed);
	swarmSyncQuantDecode(packed, n, back);
	EXPECT_EQ(bitsOf(bk(3, 0, 2)), 65535u);
	/* Counts of 0, negative counts and null buffers give 0 and write nothing. */
	memset(back, 0x7f, sizeof(back));
	EXPECT_EQ(swarmSyncQuantEncode(raw, 0, packed), 0);
	EXPECT_EQ(swarmSyncQuantEncode(nullptr, 2, packed), 0);
	EXPECT_EQ(swarmSyncQuantEncode(raw, -1, packed), 0);
	EXPECT_EQ(swarmSyncQuantDecode(packed, 0, back), 0);
	EXPECT_EQ(swarmSyncQuantDecode(packed, -3, back), 0);
	EXPECT_EQ(swarmSyncQuantDecode(nullptr, 2, back), 0);
	// The fill pattern is still there, so none of the refused decodes touched the output.
	EXPECT_EQ(bitsOf(back[0]), 0x7f7f7f7fu);
}

TEST(NetSwarmMessage, ChunkBoundsAndAnEmptyChunk)
{
	static u8 mem[SWARM_SYNC_HEADER + SWARM_SYNC_CHUNK * SWARM_SYNC_RECORD + 64];
	static u8 packed[SWARM_SYNC_CHUNK * SWARM_SYNC_RECORD];
	netbuf b = {};
	netbufStartReadData(&b, mem, sizeof(mem));
	netbufStartWrite(&b);
	EXPECT_EQ(netmsgSvcGpuSwarmStateWrite(&b, 7, 4096, 3072, SWARM_SYNC_CHUNK, packed), 0u);
	// 1,024 records of 20 bytes are 20,480, plus an 11-byte header that includes the id.
	EXPECT_EQ(b.wp, 20491u) << "a full chunk with its id";
	LogMark mark;
	auto read = [&](u32 len) {
		netbuf r = {};
		// The reader expects the id to be consumed already, so it starts at byte 1, while len
		// still counts the id.
		netbufStartReadData(&r, mem + 1, len - 1);
		return netmsgSvcGpuSwarmStateRead(&r, nullptr);
	};
	EXPECT_EQ(read(b.wp), 0u);
	EXPECT_EQ(mark.count("NETMSG.GPUSWARM.RECV: frame=7 count=1024 dequantized=1024 start=3072 total=4096"), 1u);
	EXPECT_NE(read(b.wp - 1), 0u) << "a chunk one byte short";
	// Still one line: the short chunk failed before reporting success.
	EXPECT_EQ(mark.count("dequantized="), 1u);
	/* Count 1,025 fails before any record is read. */
	mem[9] = 0x01;
	mem[10] = 0x04;
	EXPECT_EQ(read(b.wp), 1u);
	EXPECT_EQ(mark.count("NETMSG.GPUSWARM.RECV: chunk_count=1025 exceeds cap=1024; dropping"), 1u);
	netbufStartWrite(&b);
	// With a count of 0 no record is read, so a null buffer is accepted and only the header goes
	// out.
	netmsgSvcGpuSwarmStateWrite(&b, 8, 4096, 0, 0, nullptr);
	EXPECT_EQ(b.wp, (u32)SWARM_SYNC_HEADER);
	EXPECT_EQ(read(b.wp), 0u);
	EXPECT_EQ(mark.count("NETMSG.GPUSWARM.RECV: frame=8 total=4096 start=0 count=0 (empty)"), 1u);
}

TEST(NetSwarmMessage, WithNobodyConnectedTheFrameStillAdvancesEverySixthCall)
{
	netClientResetAll();
	g_NetMode = NETMODE_SERVER;
	g_NetDedicated = 0;
	g_NetLocalClient = &g_NetClients[0];
	netSwarmSyncReset();
	LogMark mark;
	for (s32 i = 0; i < 18; i++) {
		netSendGpuSwarmState();
	}
	// 18 calls at one frame per six give 3.
	EXPECT_EQ(netSwarmSyncFrame(), 3u);
	EXPECT_EQ(mark.count("NETMSG.GPUSWARM.SEND"), 0u) << "nothing is read back or sent";
	g_NetDedicated = 1;
	for (s32 i = 0; i < 12; i++) {
		netSendGpuSwarmState();
	}
	// Twelve more calls would have made it 5.
	EXPECT_EQ(netSwarmSyncFrame(), 3u) << "a dedicated server runs no swarm";
	// These globals outlive the test, so they are put back for the next one.
	g_NetDedicated = 0;
	g_NetMode = NETMODE_NONE;
	g_NetLocalClient = nullptr;
}
