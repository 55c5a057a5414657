/*
 * Runs a Python script through the shell to pack setup records and turns the hex it prints into
 * bytes that tests compare with or load through save buffers. golden() chains tool() and unhex(),
 * while hexOf() and bytesOf() go the other way, so both sides of a comparison are hex text. Fresh
 * gives each test its own save folder, zeroed player configs, a newly initialised setup and a
 * fixed random seed, and its TearDown frees the participant pool.
 */
#ifndef QV_TESTS_MPRECORD_FIXTURE_H
#define QV_TESTS_MPRECORD_FIXTURE_H
/* The golden writer of the multiplayer records and saved-setups files
 * (tests/fixtures/mprecord_golden.py) and a fresh match setup in a fresh
 * save folder for each test. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "bootsvc.h"
#include "game/mplayer.h"
#include "game/savebuffer.h"
#include "lib/args.h"
#include "lib/rng.h"
#include "port/src/saves/savefile_test_util.h"

namespace mprecord {

inline std::string script()
{
	const char *src = getenv("QV_SOURCE_DIR");
	return std::string(src ? src : ".") + "/tests/fixtures/mprecord_golden.py";
}

inline std::string tool(const std::string &args)
{
	std::string out = savetest::commandOutput(std::string(QV_PYTHON3) + " '" + script() + "' " + args);
	while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
		out.pop_back();
	}
	return out;
}

inline std::vector<u8> unhex(const std::string &hex)
{
	std::vector<u8> out;
	// Digits are taken in pairs and a lone last digit is dropped: "0aff1" gives 0x0a and 0xff.
	for (size_t i = 0; i + 1 < hex.size(); i += 2) {
		out.push_back((u8)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
	}
	return out;
}

inline std::vector<u8> golden(const char *kind, const std::string &json)
{
	// The JSON travels inside single quotes on a command line, so it must not contain one itself.
	return unhex(tool(std::string(kind) + " '" + json + "'"));
}

/* Bytes as hex, so a failed comparison shows where the records part. */
inline std::string hexOf(const u8 *bytes, size_t len)
{
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < len; i++) {
		out += digits[bytes[i] >> 4];
		out += digits[bytes[i] & 15];
	}
	return out;
}

inline std::string bytesOf(const savebuffer &b, size_t len)
{
	return hexOf(b.bytes, len);
}

inline std::string hexOf(const std::vector<u8> &v)
{
	return hexOf(v.data(), v.size());
}

inline void loadInto(savebuffer *b, const std::vector<u8> &bytes)
{
	savebufferClear(b);
	savebufferWriteData(b, bytes.data(), (s32)bytes.size());
}

struct Fresh : ::testing::Test {
	std::string dir;
	void SetUp() override
	{
		dir = savetest::freshDir("mprecord_");
		savetest::startPathLayer(dir);
		argSetString("");
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		mpInit(1);
		rngSetSeed(7);
	}
	void TearDown() override { mpParticipantPoolFree(); }
};

} // namespace mprecord

#endif
