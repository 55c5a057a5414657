// The swarm state dump of the built program: on the fixture package's stage
// 0x26 under Xvfb, "--dump-swarm-state" appends one record every 60 frames,
// ten in all, each a 32-byte header and the five rows of the GPU swarm
// state (20,480 RGBA float texels), which python3 reads back with struct. In
// a GL 4.2 context (Mesa's version override) the probe logs its fallback once
// and nothing is written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

using programrun::count;

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

// Every record: its magic, version byte, zero padding, the frame, 4096 texels a row, 5 rows, then finite floats.
const char *const kReadDump = R"(
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
size = 32 + 4096 * 5 * 16
if len(data) % size:
    sys.exit('length %d is not a whole number of records' % len(data))
for i in range(len(data) // size):
    r = data[i * size:(i + 1) * size]
    magic, version, pad, frame, texels, rows, tail = struct.unpack('<8sc7sIIII', r[:32])
    if magic != b'QVSWARMv' or version != b'1' or pad != bytes(7) or tail != 0 or (texels, rows) != (4096, 5):
        sys.exit('record %d header %r' % (i, r[:32]))
    floats = struct.unpack('<%df' % (4096 * 5 * 4), r[32:])
    if not all(math.isfinite(f) for f in floats):
        sys.exit('record %d holds a value that is not finite' % i)
print('records', len(data) // size)
)";

class SwarmDumpProgram : public ::testing::Test {
protected:
	void TearDown() override { unsetenv("MESA_GL_VERSION_OVERRIDE"); }

	std::string play(const std::string &dir, const std::string &until)
	{
		fixturestage::prepare(dir, "", kSettings);
		if (HasFatalFailure()) {
			return "";
		}
		const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26 --dump-swarm-state swarm.bin",
			until);
		const std::string out = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << out;
		EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
		return out;
	}
};

TEST_F(SwarmDumpProgram, TenRecordsOfTheFiveStateRowsOneEverySixtyFrames)
{
	const std::string dir = "swarm_dump";
	const std::string out = play(dir, "BOOT: --dump-swarm-state consumed: max_dumps reached; disarming");
	ASSERT_TRUE(programrun::inOrder(out, {
		"BOOT: --dump-swarm-state armed: path='swarm.bin' max_dumps=10 interval=60_frames",
		"BENCHMARK.SWARM.GPU: compute shaders available (GL 4.",
		"BOOT: --dump-swarm-state dump 1/10 wrote frame=",
		"BOOT: --dump-swarm-state dump 10/10 wrote frame=",
		"BOOT: --dump-swarm-state consumed: max_dumps reached; disarming",
	}));
	EXPECT_EQ(10, count(out, " texels=20480 header_bytes=32 payload_floats=81920 path='swarm.bin'")) << out;
	EXPECT_EQ(1, count(out, "compute shaders available")) << out;

	const std::string cmd = "/usr/bin/python3 -c \"$(cat <<'EOF'\n" + std::string(kReadDump) + "\nEOF\n)\" '" + dir
		+ "/swarm.bin' 2>&1";
	FILE *f = popen(cmd.c_str(), "r");
	ASSERT_NE(nullptr, f);
	char line[512] = "";
	const bool read = fgets(line, sizeof(line), f) != nullptr;
	EXPECT_EQ(0, pclose(f)) << line;
	ASSERT_TRUE(read);
	EXPECT_EQ(std::string("records 10\n"), line);
}

TEST_F(SwarmDumpProgram, AGl42ContextLogsTheFallbackOnceAndWritesNothing)
{
	setenv("MESA_GL_VERSION_OVERRIDE", "4.2", 1);
	const std::string dir = "swarm_dump_gl42";
	// Six seconds of frames: a context with compute would have written five records by then.
	const std::string out = play(dir, "DIAG poll: frame=361 ");
	ASSERT_NE(std::string::npos, out.find("DIAG poll: frame=361 ")) << out;
	EXPECT_EQ(1, count(out, "BENCHMARK.SWARM.GPU: GL 4.2 -- compute shaders unavailable; GPU swarm scenario will fall "
							"back to CPU seek"))
		<< out;
	EXPECT_EQ(0, count(out, "BOOT: --dump-swarm-state dump ")) << out;
	EXPECT_NE(0, system(("test -s '" + dir + "/swarm.bin'").c_str())) << "no record written";
}

} // namespace
