// The solo game file: bodies written through the pak store against an
// independent python packer, the read back, the value edge cases (volumes,
// names, control modes), saving without a device, defaults and the overview,
// options through the option slots, and unlock-everything.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/bossfile.h"
#include "game/gamefile.h"
#include "game/gamefile_svc.h"
#include "game/pak.h"
#include "gamesettings.h"
#include "lib/vars.h"
#include "pak_fixture.h"

namespace {

/* The live settings the body carries beside g_GameFile. */
struct Live {
	// Raw volumes as the options hold them; the body stores them shifted right by 9.
	u16 sfx, music;
	// control1 belongs to option slot 4 and control2 to slot 5, the slots of the two players
	// outside co-operative play.
	s32 soundmode, control1, control2;
	// Indexed by challenge and then by number of players minus one, so [c][0] is the one-player
	// completion.
	bool challenges[30][4];
};

std::string jsonName(const char *name)
{
	std::string out = "\"";
	for (size_t i = 0; i < strlen(name); i++) {
		char buf[8];
		snprintf(buf, sizeof(buf), "\\u%04x", (unsigned char)name[i]);
		out += buf;
	}
	return out + "\"";
}

template <typename T> std::string jsonList(const T *v, size_t n)
{
	std::string out = "[";
	for (size_t i = 0; i < n; i++) {
		out += (i ? "," : "") + std::to_string((long long)v[i]);
	}
	return out + "]";
}

/* The record as the packer takes it: the values as they are written. */
std::string record(const gamefile &f, const Live &l)
{
	std::ostringstream o;
	// The values are converted here the way the save is expected to convert them: effects volume
	// above 20480 becomes 40, which is also 20480 >> 9, and control mode 8 becomes 0. The byte
	// fields are cast to int because a stream would write them as characters.
	o << "{\"name\":" << jsonName(f.name) << ",\"thumbnail\":" << (int)f.thumbnail << ",\"totaltime\":" << f.totaltime
	  << ",\"difficulty\":" << (int)f.autodifficulty << ",\"stageindex\":" << (int)f.autostageindex
	  << ",\"sfx\":" << (l.sfx <= 20480 ? l.sfx >> 9 : 40) << ",\"music\":" << (l.music >> 9)
	  << ",\"soundmode\":" << l.soundmode << ",\"control1\":" << (l.control1 == 8 ? 0 : l.control1)
	  << ",\"control2\":" << (l.control2 == 8 ? 0 : l.control2) << ",\"flags\":" << jsonList(f.flags, 10)
	  << ",\"unk1e\":" << f.unk1e << ",\"besttimes\":[";
	for (int s = 0; s < 21; s++) {
		o << (s ? "," : "") << jsonList(f.besttimes[s], 3);
	}
	o << "],\"challenges\":[";
	for (int c = 0; c < 30; c++) {
		int done[4];
		for (int n = 0; n < 4; n++) {
			done[n] = l.challenges[c][n];
		}
		o << (c ? "," : "") << jsonList(done, 4);
	}
	o << "],\"coop\":" << jsonList(f.coopcompletions, 3) << ",\"firingrange\":" << jsonList(f.firingrangescores, 9)
	  << ",\"weapons\":" << jsonList(f.weaponsfound, 4) << "}";
	return o.str();
}

// Runs the packer once for the whole batch and returns one line of hex per record, in the order
// given. If the packer cannot start, the list comes back empty or short, and the caller's size
// check reports it.
std::vector<std::string> pack(const std::vector<std::string> &records)
{
	const std::string in = "gamefile_pack_in." + std::to_string(getpid()) + ".json";
	std::string all = "[";
	for (size_t i = 0; i < records.size(); i++) {
		all += (i ? "," : "") + records[i];
	}
	pakfix::writeFile(in, all + "]");
	std::vector<std::string> lines;
	// Without the variable the script is looked for below the current directory.
	const char *src = getenv("QV_SOURCE_DIR");
	FILE *p = popen((std::string(QV_PYTHON3) + " '" + (src ? src : ".") + "/tests/fixtures/gamefile_pack.py' < " + in)
							.c_str(),
			"r");
	// A body of 160 bytes is 320 hex digits, so a line fits in one fgets() call; a line longer
	// than the buffer would be split into two entries.
	char buf[1024];
	while (p && fgets(buf, sizeof(buf), p)) {
		std::string s(buf);
		// For a line of nothing but newlines the search gives npos, and npos + 1 wraps to 0, so
		// the whole string is erased.
		s.erase(s.find_last_not_of("\n") + 1);
		lines.push_back(s);
	}
	if (p) {
		pclose(p);
	}
	remove(in.c_str());
	return lines;
}

// Two lower-case digits for each byte, the form in which the packer's lines are compared.
std::string hex(const u8 *data, size_t n)
{
	std::string out;
	char buf[4];
	for (size_t i = 0; i < n; i++) {
		snprintf(buf, sizeof(buf), "%02x", data[i]);
		out += buf;
	}
	return out;
}

class GameFile : public pakfix::PakTest {
protected:
	void SetUp() override
	{
		PakTest::SetUp();
		restart();
		// With no co-operative or counter-operative player, a save takes the players' options from
		// slots 4 and 5.
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		// Without extended controls a stored control mode of 0 loads as 0 and not as 8; tests that
		// want 8 switch this on themselves.
		for (auto &c : g_PlayerExtCfg) {
			c.extcontrols = 0;
		}
		gamefileLoadDefaults(&g_GameFile);
		// The device already holds a game file after the restart; its id is the one the first save
		// is given.
		u32 ids[PAK_MAX_FILEIDS];
		ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids));
		ASSERT_NE(0u, ids[0]);
		fileid = (s32)ids[0];
	}

	// Puts the values that live outside g_GameFile into the running settings, where gamefileSave()
	// collects them. The challenge calls count players from 1 to 4, hence n + 1.
	void applyLive(const Live &l)
	{
		sndSetSfxVolume(l.sfx);
		optionsSetMusicVolume(l.music);
		sndSetSoundMode(l.soundmode);
		optionsSetControlMode(4, l.control1);
		optionsSetControlMode(5, l.control2);
		for (int c = 0; c < 30; c++) {
			for (int n = 0; n < 4; n++) {
				challengeSetCompletedByAnyPlayerWithNumPlayers(c, n + 1, l.challenges[c][n]);
			}
		}
	}

	/* The stored body of the game file just saved. */
	std::vector<u8> stored()
	{
		std::vector<u8> body(160);
		// An EXPECT is used because the function returns a value, and an ASSERT works only in
		// functions that return void. On failure the zero-filled body is returned.
		EXPECT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, g_GameFileGuid.fileid, body.data(), 0, 160));
		return body;
	}

	// The id to pass to the next save. Tests that save repeatedly refresh it from g_GameFileGuid
	// afterwards, so the next save names the file just written.
	s32 fileid = 0;
};

TEST_F(GameFile, RandomBodiesMatchThePackerAndReadBackWhole)
{
	// A fixed seed gives the same 24 files on every run. Taking the remainder instead of a library
	// distribution keeps the values equal across standard libraries.
	std::mt19937 rng(1277);
	// Gives 0 to max inclusive. max + 1 must not wrap to 0, which is why the full 32-bit total
	// time below calls rng() directly.
	auto pick = [&](u32 max) { return (u32)(rng() % (max + 1)); };
	std::vector<std::string> records, bodies;
	std::vector<gamefile> files;
	for (int i = 0; i < 24; i++) {
		// Zeroed first, so a name of up to ten characters is terminated by the bytes left
		// untouched.
		gamefile f {};
		const u32 len = pick(10);
		for (u32 k = 0; k < len; k++) {
			// Printable characters only, 32 to 126, so no newline can end the name early.
			f.name[k] = (char)(32 + pick(94));
		}
		f.thumbnail = (u8)pick(31);
		f.autodifficulty = (u8)pick(3);
		f.autostageindex = (u8)pick(20);
		f.totaltime = (u32)rng();
		for (u8 &b : f.flags) {
			b = (u8)pick(255);
		}
		f.unk1e = (u16)pick(65535);
		for (auto &s : f.besttimes) {
			for (u16 &t : s) {
				// Best times use 12 bits here, and the co-op completions below 21 bits (0x1FFFFF).
				t = (u16)pick(4095);
			}
		}
		for (s32 &c : f.coopcompletions) {
			c = (s32)pick(0x1FFFFF);
		}
		for (u8 &b : f.firingrangescores) {
			b = (u8)pick(255);
		}
		f.firingrangescores[8] &= 3;
		for (int k = 0; k < 4; k++) {
			f.weaponsfound[k] = (u8)pick(255);
		}
		Live l {};
		// Goes beyond 20480 on purpose, so the cap on the effects volume is exercised as well.
		l.sfx = (u16)pick(32767);
		l.music = (u16)pick(32767);
		l.soundmode = (s32)pick(3);
		// Stops at 7: mode 8 would be stored as 0 and could not read back equal with extended
		// controls off.
		l.control1 = (s32)pick(7);
		l.control2 = (s32)pick(7);
		for (auto &c : l.challenges) {
			for (bool &d : c) {
				d = pick(1);
			}
		}

		// Save collects the live options into the flags: let the file's flags come back through them.
		g_GameFile = f;
		gamefileApplyOptions(&g_GameFile);
		applyLive(l);
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, fileid, 77));
		fileid = g_GameFileGuid.fileid;
		EXPECT_EQ(77, g_GameFileGuid.deviceserial);
		// Taken after the save, because saving rewrites the option flags from the live settings.
		// Comparing with f instead could fail, for example when its random flags name two screen
		// sizes at once.
		const gamefile saved = g_GameFile;
		records.push_back(record(saved, l));
		bodies.push_back(hex(stored().data(), 160));

		// A load brings back everything the body holds.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		// The live settings are cleared like the file, so values left over from the save cannot
		// pass for loaded ones.
		applyLive(Live {});
		ASSERT_EQ(0, gamefileLoad(PAK_EEPROM));
		EXPECT_STREQ(saved.name, g_GameFile.name);
		EXPECT_EQ(saved.thumbnail, g_GameFile.thumbnail);
		EXPECT_EQ(saved.totaltime, g_GameFile.totaltime);
		EXPECT_EQ(saved.autodifficulty, g_GameFile.autodifficulty);
		EXPECT_EQ(saved.autostageindex, g_GameFile.autostageindex);
		EXPECT_EQ(0, memcmp(saved.flags, g_GameFile.flags, 10));
		EXPECT_EQ(saved.unk1e, g_GameFile.unk1e);
		EXPECT_EQ(0, memcmp(saved.besttimes, g_GameFile.besttimes, sizeof(saved.besttimes)));
		EXPECT_EQ(0, memcmp(saved.coopcompletions, g_GameFile.coopcompletions, sizeof(saved.coopcompletions)));
		EXPECT_EQ(0, memcmp(saved.firingrangescores, g_GameFile.firingrangescores, 9));
		EXPECT_EQ(0, memcmp(saved.weaponsfound, g_GameFile.weaponsfound, 4));
		// The low nine bits are lost: 10000 >> 9 is 19, which comes back as 9728. A volume of
		// 30000 comes back as 20480.
		EXPECT_EQ(l.sfx <= 20480 ? (l.sfx >> 9) * 512 : 20480, g_SfxVolume);
		// The top step is special: 32700 >> 9 is 63 and returns as 32640, not as 63 * 512 = 32256.
		// Lower steps are multiplied plainly, so 20000 returns as 19968.
		EXPECT_EQ((l.music >> 9) == 63 ? 32640 : (l.music >> 9) * 512, optionsGetMusicVolume());
		EXPECT_EQ(l.soundmode, g_SoundMode);
		EXPECT_EQ(l.control1, optionsGetControlMode(4));
		EXPECT_EQ(l.control2, optionsGetControlMode(5));
		for (int c = 0; c < 30; c++) {
			for (int n = 0; n < 4; n++) {
				EXPECT_EQ(l.challenges[c][n], challengeIsCompletedByAnyPlayerWithNumPlayers(c, n + 1) != 0);
			}
		}
	}
	const std::vector<std::string> packed = pack(records);
	// Stops here if the packer gave too few lines, before the loop indexes both lists.
	ASSERT_EQ(bodies.size(), packed.size());
	for (size_t i = 0; i < bodies.size(); i++) {
		EXPECT_EQ(packed[i], bodies[i]) << "file " << i;
	}
}

TEST_F(GameFile, VolumesNamesAndControlModesAtTheirEdges)
{
	// The columns are the volume set, the six-bit value stored and the volume after a load. 511
	// falls to step 0 while 512 is the first to reach step 1, and 20481 is already capped to 40.
	struct Volume {
		u16 set, stored, back;
	} sfx[] = { { 20480, 40, 20480 }, { 20481, 40, 20480 }, { 32767, 40, 20480 }, { 0, 0, 0 }, { 511, 0, 0 },
		{ 512, 1, 512 } };
	for (const Volume &v : sfx) {
		SCOPED_TRACE(v.set);
		sndSetSfxVolume(v.set);
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, fileid, 1));
		fileid = g_GameFileGuid.fileid;
		// The volume is bits 124..129 of the stream.
		savebuffer b;
		savebufferClear(&b);
		const std::vector<u8> body = stored();
		savebufferWriteData(&b, body.data(), 160);
		// Two reads of 62 bits skip the first 124. That agrees with ten name bytes (80) and the
		// ranges used in the random test: thumbnail 5, total time 32, difficulty 2 and stage index
		// 5.
		savebufferReadBits(&b, 62);
		savebufferReadBits(&b, 62);
		EXPECT_EQ(v.stored, savebufferReadBits(&b, 6));
		ASSERT_EQ(0, gamefileLoad(PAK_EEPROM));
		EXPECT_EQ(v.back, g_SfxVolume);
	}

	struct Name {
		const char *set, *back;
	} names[] = { { "ABCDEFGHIJ", "ABCDEFGHIJ" }, { "Line\nfeed", "Line" }, { "", "" }, { "Vantis", "Vantis" } };
	for (const Name &n : names) {
		SCOPED_TRACE(n.set);
		// Old characters behind the new terminator show that a save does not carry on past the end
		// of the name.
		memset(g_GameFile.name, 'x', sizeof(g_GameFile.name));
		// Copies the terminator along, up to the eleven bytes of the field: a ten-character name
		// takes all eleven, "Vantis" takes seven.
		memcpy(g_GameFile.name, n.set, strlen(n.set) + 1 > 11 ? 11 : strlen(n.set) + 1);
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, fileid, 1));
		fileid = g_GameFileGuid.fileid;
		const std::vector<u8> body = stored();
		if (strlen(n.set) == 10) {
			EXPECT_EQ(0, memcmp(body.data(), n.set, 10)) << "ten characters, no terminator";
		}
		// A different filler from before the save, so the terminator checked below must be written
		// by the load.
		memset(g_GameFile.name, 'y', sizeof(g_GameFile.name));
		ASSERT_EQ(0, gamefileLoad(PAK_EEPROM));
		EXPECT_STREQ(n.back, g_GameFile.name);
		EXPECT_EQ('\0', g_GameFile.name[10]);
	}

	// Mode 8 is stored as 0 and comes back as 8 only for players with extended controls.
	struct Mode {
		s32 ext1, ext2, back1, back2;
	} modes[] = { { 0, 0, 0, 0 }, { 1, 0, 8, 0 }, { 0, 1, 0, 8 }, { 1, 1, 8, 8 } };
	for (const Mode &m : modes) {
		SCOPED_TRACE(std::to_string(m.ext1) + std::to_string(m.ext2));
		optionsSetControlMode(4, 8);
		optionsSetControlMode(5, 8);
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, fileid, 1));
		fileid = g_GameFileGuid.fileid;
		// Switched on after the save, so just the load sees it; the same stored 0 then gives 8 or
		// 0 depending on the player.
		g_PlayerExtCfg[0].extcontrols = m.ext1;
		g_PlayerExtCfg[1].extcontrols = m.ext2;
		ASSERT_EQ(0, gamefileLoad(PAK_EEPROM));
		EXPECT_EQ(m.back1, optionsGetControlMode(4));
		EXPECT_EQ(m.back2, optionsGetControlMode(5));
		g_PlayerExtCfg[0].extcontrols = 0;
		g_PlayerExtCfg[1].extcontrols = 0;
	}
}

TEST_F(GameFile, SavingWithoutADeviceStillCollectsTheOptions)
{
	optionsSetPaintball(4, 1);
	optionsSetForwardPitch(5, 0);
	g_Vars.langfilteron = 1;
	// Weapons from 32 on have their found bits in the game file's flags, so weapon 33 is checked
	// below as the flag for weapon 32 plus one.
	frSetWeaponFound(33);
	const u8 before = var80075bd0[0] = 0;
	(void)before;
	// Device -1 makes the save fail, yet the options have been gathered into the flags of
	// g_GameFile by then. Other tests use this to collect options without writing.
	EXPECT_EQ(-1, gamefileSave(-1, fileid, 1));
	EXPECT_EQ(1, var80075bd0[0]) << "file lists refresh";
	EXPECT_EQ(1u, gamefileHasFlag(GAMEFILEFLAG_P1_PAINTBALL));
	EXPECT_EQ(0u, gamefileHasFlag(GAMEFILEFLAG_P2_FORWARDPITCH));
	EXPECT_EQ(1u, gamefileHasFlag(GAMEFILEFLAG_LANGFILTERON));
	EXPECT_EQ(1u, gamefileHasFlag(GAMEFILEFLAG_FOUNDWEAPON32 + 1));
	EXPECT_EQ(-1, gamefileLoad(-1));
	// The first index past the last device is refused like a negative one.
	EXPECT_EQ(-1, gamefileLoad(PAK_NUM_DEVICES));
	g_Vars.langfilteron = 0;

	// In co-operative play the two players' options live in slots 0 and 1.
	g_Vars.coopplayernum = 1;
	// The values are the reverse of slot 4's earlier setting: player one's flag was 1 and must now
	// drop to 0, which happens only if the save reads slots 0 and 1.
	optionsSetPaintball(0, 0);
	optionsSetPaintball(1, 1);
	EXPECT_EQ(-1, gamefileSave(-1, fileid, 1));
	EXPECT_EQ(0u, gamefileHasFlag(GAMEFILEFLAG_P1_PAINTBALL));
	EXPECT_EQ(1u, gamefileHasFlag(GAMEFILEFLAG_P2_PAINTBALL));
	// g_Vars outlives the test, so the co-operative setting is taken back.
	g_Vars.coopplayernum = -1;
}

TEST_F(GameFile, DefaultsSetTheTableFlagsAndTheOverviewReadsThem)
{
	// Neither flag is among the defaults, so finding them clear afterwards proves that loading
	// defaults also removes old flags.
	gamefileSetFlag(40);
	gamefileSetFlag(78);
	gamefileLoadDefaults(&g_GameFile);
	const std::vector<int> on = { 0, 1, 3, 5, 9, 10, 11, 12, 13, 15, 17, 18, 19, 21, 22, 23, 24, 28, 29, 30, 31 };
	for (u32 flag = 0; flag < 80; flag++) {
		const bool expected = std::find(on.begin(), on.end(), (int)flag) != on.end();
		EXPECT_EQ(expected, gamefileHasFlag(flag) != 0) << flag;
	}
	// The getters show that the defaults reach the live options too, not just the flags in the
	// file.
	EXPECT_EQ(1, optionsGetForwardPitch(4));
	EXPECT_EQ(0, optionsGetLookAhead(5));
	EXPECT_EQ(1, optionsGetInGameSubtitles());
	EXPECT_EQ(0, optionsGetScreenSize());
	EXPECT_EQ(1, g_Vars.coopradaron);
	EXPECT_EQ(1, g_Vars.pendingantiplayernum);
	EXPECT_EQ(20480, g_SfxVolume);
	EXPECT_EQ(20480, optionsGetMusicVolume());
	EXPECT_EQ(1, g_SoundMode);

	ASSERT_EQ(0, gamefileSave(PAK_EEPROM, fileid, 1));
	const std::vector<u8> body = stored();
	char name[11];
	// Starts at 9 so that a zero afterwards must have been written by the overview call.
	u8 stage = 9, difficulty = 9;
	u32 time = 9;
	gamefileGetOverview(body.data(), name, &stage, &difficulty, &time);
	EXPECT_STREQ("Vantis", name);
	EXPECT_EQ(0, stage);
	EXPECT_EQ(0, difficulty);
	EXPECT_EQ(0u, time);

	// Screen size: 2 wins over 1, and the saved size sets one flag.
	g_GameFile.flags[0] |= 1 << 6;
	g_GameFile.flags[1] |= 1 << 0;
	gamefileApplyOptions(&g_GameFile);
	EXPECT_EQ(2, optionsGetScreenSize());
	optionsSetScreenSize(1);
	// A save without a device is enough to turn the live screen size back into flags.
	EXPECT_EQ(-1, gamefileSave(-1, 0, 0));
	EXPECT_EQ(1u, gamefileHasFlag(GAMEFILEFLAG_SCREENSIZE_CINEMA));
	EXPECT_EQ(0u, gamefileHasFlag(GAMEFILEFLAG_SCREENSIZE_WIDE));
}

TEST_F(GameFile, UnlockEverythingFillsTheRecords)
{
	// Cleared first, so the 1 checked below comes from the unlock call.
	g_AltTitleUnlocked = 0;
	gamefileUnlockEverything();
	for (int c = 0; c < 30; c++) {
		for (int n = 1; n <= 4; n++) {
			EXPECT_EQ(1, challengeIsCompletedByAnyPlayerWithNumPlayers(c, n));
		}
	}
	for (s32 c : g_GameFile.coopcompletions) {
		EXPECT_EQ(0x1FFFFF, c);
	}
	for (u8 w : g_GameFile.weaponsfound) {
		EXPECT_EQ(255, w);
	}
	for (u8 s : g_GameFile.firingrangescores) {
		EXPECT_EQ(255, s);
	}
	// The corners of the table, 21 rows of three times, are filled. The next two reads step just
	// outside it and get 0 instead of a neighbouring value.
	EXPECT_EQ(7, gamefileGetBestTime(0, 0));
	EXPECT_EQ(7, gamefileGetBestTime(20, 2));
	EXPECT_EQ(0, gamefileGetBestTime(21, 0));
	EXPECT_EQ(0, gamefileGetBestTime(0, -1));
	EXPECT_EQ(1, g_AltTitleUnlocked);
	for (u32 flag = 48; flag <= 57; flag++) {
		EXPECT_EQ(1u, gamefileHasFlag(flag));
	}
	EXPECT_EQ(0u, gamefileHasFlag(58));
	EXPECT_EQ(0u, gamefileHasFlag(80)) << "outside the 80 flags";
	// Ten bytes hold flags 0 to 79, and flag 1000 would lie in byte 125. The call returns nothing;
	// the test requires that it comes back.
	gamefileSetFlag(1000);
}

TEST(GameFileDecode, ShortAndDamagedBodiesStayInsideAndTerminateTheName)
{
	// Filled with 'A' and no terminator anywhere, so the decoder has to end the name itself. The
	// array is longer than the 160-byte body to allow the length 220.
	u8 body[220];
	memset(body, 'A', sizeof(body));
	for (u32 len : { 0u, 1u, 10u, 15u, 160u, 220u }) {
		memset(g_GameFile.name, 'z', sizeof(g_GameFile.name));
		gamefileDecode(body, len);
		EXPECT_EQ('\0', g_GameFile.name[10]) << len;
		// Lengths below ten shorten the name: 0 gives an empty one, 1 gives "A", and from 10 on it
		// is ten characters.
		EXPECT_EQ(std::string(len >= 10 ? 10 : len, 'A'), g_GameFile.name) << len;
	}
	char name[11];
	// The caller may pass null for the outputs it does not need.
	gamefileGetOverview(body, name, nullptr, nullptr, nullptr);
	EXPECT_STREQ("AAAAAAAAAA", name);
}

} // namespace
