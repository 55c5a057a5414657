/*
 * The stage setup over arbitrary compiled blocks: the header resolved, the
 * stream indexed, AI lists and paths walked, then both passes of prop
 * creation (and, in a match on a solo-lift stage, the overlay over the same
 * block) with the recording fakes in place of the services. The first four
 * bytes choose the mode, the stage and the difficulty; the rest is the
 * block. Nothing may read or write outside the block.
 */
#include <stdint.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "fuzz_seeds.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/setup.h"
#include "lang_fixture.h"
#include "launchsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "pad_fixture.h"
#include "setup_block.h"
#include "stage/setup_fakes.h"

// Declared by hand with C linkage, so the name and signature here must match the definition or the
// link fails.
extern "C" void setupFakesSetDifficulty(s32 d);

namespace {

// Backs the stage memory pool with 48 MiB, allocated once and handed out again from its start for
// each input.
std::vector<u8> s_Pool(48u << 20);
// These live across inputs and are not cleared here; the second is reachable only when the input
// selects a match.
player s_Players[2];

// Builds five pads, 0 to 4, spaced 100 units apart along x. The seed records name pads in this
// range, while fuzzed blocks may name others.
std::vector<u8> padsFile()
{
	qvtest::PadFileBuilder pads;
	for (int i = 0; i < 5; i++) {
		qvtest::PadRecord p;
		p.header = (1u << 4) | (1u << 23);
		p.pos = {100.0f * i, 0, 0};
		p.bbox = {-50, 50, 0, 100, -50, 50};
		pads.pads.push_back(p);
	}
	return pads.build();
}

// Puts the control word before the block in native byte order, mirroring the memcpy that reads it
// back in LLVMFuzzerTestOneInput.
std::vector<u8> withControl(u32 ctl, const std::vector<u8> &block)
{
	std::vector<u8> out(4);
	memcpy(out.data(), &ctl, 4);
	out.insert(out.end(), block.begin(), block.end());
	return out;
}

void writeSeeds(void)
{
	qvtest::SetupBlockBuilder b;
	b.intro = {4, 1, 12};
	b.add("door_scale", {{"scale", 0x18000}});
	const int door = b.add("door", {{"modelnum", 20}, {"pad", 4}, {"flags", 0x10000000}, {"sibling", 0}});
	const int obj = b.add("prop", {{"modelnum", 21}, {"pad", 1}, {"flags", 0xe0}});
	b.add("weapon_pickup", {{"weaponnum", 243}, {"modelnum", 3}, {"pad", 2}});
	b.add("multi_ammo_crate", {{"modelnum", 9}, {"pad", 3}});
	// References between records are relative: target index minus the record's own index. This tag
	// is record 5 and the prop is record 2, so the offset is -3; the lift at index 6 reaches the
	// door at index 1 with -5. The literals are the records' own positions, so inserting or
	// removing a record above means renumbering those below it.
	b.add("tag", {{"tagnum", 1}, {"cmdoffset", obj - 5}});
	b.add("lift", {{"modelnum", 25}, {"pad", 3}, {"door0", door - 6}});
	b.add("lift_door_link", {{"door", door - 7}, {"lift", -1}});
	b.add("conditional_scenery", {{"trigger", obj - 8}, {"exp", door - 8}});
	b.add("blocked_path", {{"blocker", obj - 9}});
	b.add("character_spawn", {{"chrnum", 3}, {"padnum", 0}});
	b.add("camera_position", {{"x", 100}});
	b.ailists = {{5, "ab"}, {4, "c"}};
	b.paths = {{1, 0, {1, 2}}};
	const std::vector<u8> block = b.build();
	// Control 0 is solo on stage 0x20 at difficulty 0; 3 sets the match bit and the bit for stage
	// 0x26; 8 is solo with difficulty (8 >> 2) & 3 = 2.
	fuzzseeds::writeSeed("solo", withControl(0, block));
	fuzzseeds::writeSeed("match", withControl(3, block));
	fuzzseeds::writeSeed("hard", withControl(8, block));
	// An AI list table laid over the prop stream, whose tag records are linked in place after the table was read.
	fuzzseeds::writeSeed("ailists_under_tags", fuzzseeds::fromHex(
		"0300000000000003000000000000000000000000000000000000000040000000000000004c00000000000000d0040000"
		"000000009004000000000000000000000000000004000000010000000c00000000000002008001000000000114000400"
		"000000100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001"
		"000000000000000000000000000000008200000000000000000000000000000000000000000000000000000000000000"
		"0000000000000000000000000000000000000000000000000000000000000000160100fdff0000000000000000000000"
		"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		"000000000000000000000000000000000000000000000000160100fdff00000000000000007a00000000000000000000"
		"311900030000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		"0000000000ffff54e66e8913b00000000000000000fbffffff0000000000000000000000000000000000000000000000"
		"000000000000000000000000000000000000000000000000000000000000004d495353494f4e2e47524150483afaffff"
		"ff00000000fffffdf9000000000000000000000000000000000000000000000031000000003800000000000000000000"
		"0000000000f9ffffff0000000000000000000000000000003200000000f9ffffff000000000000000000000000000000"
		"000000000000000009000000000300000000000000000000000000000000000000000000000000000000000055e66e89"
		"163400002e64000000000000000000000000000000000000000000000000000034c00400000000000000000000000000"
		"0000000000000000000000000000000000000000000000000000000000000000000000160100fdff0000000000000000"
		"7a0000000000000000000031190003000000000000000000000000000000000000000000000000000000000000000000"
		"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		"00000000000000000000000000000000ffff54e66e8913b00000000000000000fbffffff000000000000000000000000"
		"0000000000000000000000000000000000000000000000000000000000000000000000000000000000004d495353494f"
		"4e2e47524150483afaffffff00000000fffffdf900000000000000000000000000000000000000000000000009000000"
		"000300000000000000000000000000000000000000000000000000000000000055e66e89163400002e64000000000000"
		"000000000000000000000000000000000000000034c00400000000000000000000000000000000000000000000000000"
		"0000000000000055e66e89163400002e64000000000000000000000000000000000000000000000000000034c00400"));
}

// Must be a writable array, because mkdtemp replaces the trailing X characters in place;
// removeLangDir later reads the resulting path.
char s_LangDir[] = "/tmp/qv_setup_fuzz_langXXXXXX";

void removeLangDir(void)
{
	// The error_code overload reports a failed removal without throwing, since an exception
	// leaving an exit handler would end the process through std::terminate.
	std::error_code ec;
	std::filesystem::remove_all(s_LangDir, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	// The text banks are read while the target runs; the folder goes at exit.
	if (mkdtemp(s_LangDir)) {
		// Registered only once the folder exists. If mkdtemp fails, no banks are registered and
		// seeding still goes ahead.
		atexit(removeLangDir);
		for (int bank = 1; bank <= 68; bank++) {
			qvtest::registerTextBank(s_LangDir, bank, 1);
		}
	}
	return fuzzseeds::initialize(argc, argv, "setup", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// Four control bytes plus at least one byte, so the block is never empty.
	if (size < 5) {
		return 0;
	}
	u32 ctl;
	memcpy(&ctl, data, 4);
	const std::vector<u8> block(data + 4, data + size);

	// The fakes outlive an input, so the reset has to come before this input's values are stored
	// in them.
	setupFakesReset();
	setupFakes().setupBlock = block;
	setupFakes().padsFile = padsFile();
	// Models 21 and 20 are the ones the seeds use for the prop and the door; the door's box has no
	// extent along x.
	setupFakes().boxes[21] = {0, -50, 50, 0, 100, -50, 50};
	setupFakes().boxes[20] = {0, 0, 0, 0, 100, -50, 50};
	mpweapon w = {};
	w.weaponnum = 5;
	// Control bits 8-15 and 16-23 also matter: they become signed ammo types, so a byte of 0xff
	// arrives as -1.
	w.priammotype = (s8)(ctl >> 8);
	w.priammoqty = 30;
	w.secammotype = (s8)(ctl >> 16);
	w.hasweapon = 1;
	setupFakes().locations[3] = w;
	const bool match = ctl & 1;
	if (match) {
		setupFakes().soloBlock = block;
	}
	// Bits 2 and 3 give a difficulty from 0 to 3.
	setupFakesSetDifficulty((s32)(ctl >> 2) & 3);
	g_Vars.players[0] = &s_Players[0];
	g_Vars.players[1] = match ? &s_Players[1] : nullptr;
	g_Vars.normmplayerisrunning = match;
	g_Vars.mplayerisrunning = match;
	// Bit 4 is independent of the match bit, so co-op can be set in either mode.
	g_MissionConfig.iscoop = (ctl >> 4) & 1;
	g_MpSetup = {};
	g_MatchConfig = {};
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], s_Pool.data(), (u32)s_Pool.size());
	// Rewinds the pool, so allocations of earlier inputs do not use up the space.
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = s_Pool.data();

	const s32 stagenum = (ctl & 2) ? 0x26 : 0x20;
	g_Vars.stagenum = stagenum;
	// Loading comes first because prop creation works from the setup it leaves behind.
	setupLoadFiles(stagenum);
	propsReset();
	setupCreateProps(stagenum);

	// Drops the global references to this input's pads and setup, so the next run cannot pick up
	// stale ones.
	padsSetFile(nullptr, 0);
	g_StageSetup = {};
	return 0;
}
