/*
 * The setup, pads and tiles converters on stored files built by the
 * console-format builders, read back through the stage loader's own records
 * and readers (the command-length table, the stream index, the record
 * structs, the pad unpacker).
 */
#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/pad.h"
#include "game/setup.h"
#include "log_fixture.h"
#include "preprocess.h"
#include "preprocess/filesetup_layout.h"
#include "stage_console.h"

using namespace qvtest;

namespace {

/* Runs a converter through the file layer in a buffer of the estimated size; the converted bytes. */
Bytes convert(s32 loadType, const Bytes &stored, u32 *outSize = nullptr)
{
	Bytes buf(stored);
	// The added bytes are 0xEE and not zero, so padding or an end marker the converter forgets to
	// write shows up in the comparisons.
	buf.resize(romdataFileGetEstimatedSize((u32)stored.size(), (u32)loadType) + 16, 0xEE);
	u32 size = 12345;
	romdataFilePreprocess(30, loadType, buf.data(), (u32)stored.size(), &size);
	if (outSize) {
		*outSize = size;
	}
	// A refusal reports size 0, which makes the result empty. Tests therefore check the length
	// before they read any offset.
	buf.resize(size);
	return buf;
}

// Copies the bytes out, so the offset need not be aligned for T. There is no bounds check: the
// caller makes sure that off + sizeof(T) lies within b.
template <typename T>
T at(const Bytes &b, size_t off)
{
	T v;
	memcpy(&v, b.data() + off, sizeof v);
	return v;
}

// Gives the bits of a float, so that putBE32 can store it in console order; 1.5f gives 0x3FC00000.
uint32_t f2u(float f)
{
	uint32_t v;
	memcpy(&v, &f, 4);
	return v;
}

// The native setup header is eight 8-byte slots, 64 bytes in all, which is why the object commands
// start at offset 64 in these tests. The stored header has 4-byte slots and takes 32.
u64 header(const Bytes &b, int slot)
{
	return at<u64>(b, 8 * slot);
}

} // namespace

// [SECTION] setup files

TEST(StageSetupConvert, EveryLayoutMatchesTheStoredAndTheStageLoadersLengths)
{
	int withLayout = 0;
	// The type is a single byte of the command word, so this loop covers every value a file can
	// hold, including those without a layout.
	for (u32 type = 0; type < 256; type++) {
		SCOPED_TRACE(type);
		EXPECT_EQ(consoleCommandWords(type), setupConsoleCommandWords(type));
		u32 in = 0, out = 0;
		if (!setupLayoutLengths(type, &in, &out)) {
			continue;
		}
		withLayout++;
		// A gas bottle reads the object it is; the rest of its 28 stored words is skipped.
		EXPECT_EQ(type == 36 ? 92 : 4 * consoleCommandWords(type), in) << "stored length";
		// The loader reads the type from the top byte of a native word and answers in 4-byte
		// words: a door gives 64, for 256 bytes.
		const u32 word = type << 24;
		EXPECT_EQ(4 * (u32)setupGetCmdLength(&word), out) << "the stage loader's length";
	}
	// Types without a layout are skipped above, so without this count a layout lost from the table
	// would go unnoticed.
	EXPECT_EQ(53, withLayout);
}

TEST(StageSetupConvert, DoorThenType16ThenEndGivesTheDoorRecordAndTheEndWord)
{
	ConsoleSetup s;
	// The offsets below are those of the stored record, where pointers take 4 bytes. Natively they
	// take 8, so fields behind prop move and are read through doorobj rather than at the same
	// offsets.
	Bytes door = consoleCommand(OBJTYPE_DOOR);
	putBE16(door, 0, 0x0180);        // extrascale
	door[2] = 0x21;                  // hidden2
	putBE16(door, 4, 0x0123);        // modelnum
	putBE16(door, 6, 0xFFFE);        // pad -2
	putBE32(door, 8, 0xA1B2C3D4);    // flags
	putBE32(door, 16, 0x00000010);   // flags3
	putBE32(door, 20, 0xDEADBEEF);   // prop (widened as stored)
	putBE32(door, 28, f2u(1.5f));    // realrot[0][0]
	putBE32(door, 60, f2u(-2.0f));   // realrot[2][2]
	putBE32(door, 64, 0x00080000);   // hidden
	putBE32(door, 72, 0x12345678);   // projectile: a run-time slot
	putBE16(door, 76, 0xFFFD);       // damage -3
	door[80] = 9;                    // shadecol[0]
	door[87] = 7;                    // nextcol[3]
	putBE16(door, 88, 0xBEEF);       // floorcol
	door[90] = 0xFF;                 // geocount -1
	putBE32(door, 92, f2u(0.75f));   // maxfrac
	putBE16(door, 112, 0x0102);      // doorflags
	putBE16(door, 114, 5);           // doortype
	putBE32(door, 116, 0xCAFEF00D);  // keyflags
	door[132] = 0xFE;                // mode -2
	putBE32(door, 140, f2u(10.0f));  // startpos.x
	putBE32(door, 184, f2u(3.0f));   // mtx98[2][2]
	putBE32(door, 188, 4);           // sibling
	putBE16(door, 196, 0xFFF0);      // portalnum
	door[216] = 0x44;                // actual1
	door[219] = 0x55;                // extra2
	s.commands = { door, consoleCommand(16) };
	const Bytes out = convert(LOADTYPE_SETUP, s.build());
	ASSERT_GT(out.size(), 64u + 256u + 4u);

	EXPECT_EQ(64u, header(out, SETUP_HEADER_SLOT_PROPS));
	EXPECT_EQ(0u, header(out, 0));
	// The intro follows the header, the 256-byte door and the 4-byte end word, at 324. Any bytes
	// kept for the type 16 command would push it further.
	EXPECT_EQ(64u + 256u + 4u, header(out, SETUP_HEADER_SLOT_INTRO));
	const doorobj *d = (const doorobj *)(out.data() + 64);
	EXPECT_EQ(0x0180, d->base.extrascale);
	EXPECT_EQ(0x21, d->base.hidden2);
	EXPECT_EQ(OBJTYPE_DOOR, d->base.type);
	EXPECT_EQ(0x0123, d->base.modelnum);
	EXPECT_EQ(-2, d->base.pad);
	EXPECT_EQ(0xA1B2C3D4u, d->base.flags);
	EXPECT_EQ(0x10u, d->base.flags3);
	EXPECT_EQ(0xDEADBEEFu, (u64)(uintptr_t)d->base.prop);
	EXPECT_EQ(1.5f, d->base.realrot[0][0]);
	EXPECT_EQ(-2.0f, d->base.realrot[2][2]);
	EXPECT_EQ(0x00080000u, d->base.hidden);
	// The stored word was 0x12345678, but this slot is filled at run time, so the converter clears
	// it instead of widening it as it does prop and sibling.
	EXPECT_EQ(nullptr, d->base.projectile);
	EXPECT_EQ(-3, d->base.damage);
	EXPECT_EQ(9, d->base.shadecol[0]);
	EXPECT_EQ(7, d->base.nextcol[3]);
	EXPECT_EQ(0xBEEF, d->base.floorcol);
	EXPECT_EQ(-1, d->base.geocount);
	EXPECT_EQ(0.75f, d->maxfrac);
	EXPECT_EQ(0x0102, d->doorflags);
	EXPECT_EQ(5, d->doortype);
	EXPECT_EQ(0xCAFEF00Du, d->keyflags);
	EXPECT_EQ(-2, d->mode);
	EXPECT_EQ(10.0f, d->startpos.x);
	EXPECT_EQ(3.0f, d->mtx98[2][2]);
	EXPECT_EQ(4u, (u64)(uintptr_t)d->sibling);
	EXPECT_EQ(-16, d->portalnum);
	EXPECT_EQ(0x44, d->actual1);
	EXPECT_EQ(0x55, d->extra2);
	EXPECT_EQ(0x34000000u, at<u32>(out, 64 + 256)); // type 16 left no trace

	std::vector<u32> offsets(SETUP_MAX_COMMANDS + 1);
	Bytes block(out);
	EXPECT_EQ(1, setupIndexStream(block.data(), (u32)block.size(), (u32 *)(block.data() + 64), offsets.data(),
			SETUP_MAX_COMMANDS));
}

TEST(StageSetupConvert, OwnFieldsLandInTheStageLoadersRecords)
{
	// One field to follow through the conversion: where it is stored, how wide it is, and where
	// the loader's struct expects it. Each case sets a single field, so a failure points at one
	// layout entry.
	struct Case {
		u8 type;
		u32 stored;  // byte offset in the stored record
		int width;   // 1, 2, 4, or 8 for a pointer (4 stored bytes)
		u32 value;
		size_t native;
	};
	// The part shared by all objects is 92 bytes stored and sizeof(defaultobj) natively, so a
	// weapon's first own field moves from 92 to this offset.
	const size_t base = sizeof(defaultobj);
	// Stored offsets are written as sums of the parts before the field. The fourth screen of a
	// multi-monitor starts after the 92 shared bytes and three screens of 116, so its field at 4
	// is at 92 + 348 + 4 = 444.
	const Case cases[] = {
		{ OBJTYPE_CHR, 14, 2, 0x0405, offsetof(packedchr, ailistnum) },
		{ OBJTYPE_CHR, 13, 1, 0xFF, offsetof(packedchr, headnum) },
		{ OBJTYPE_CHR, 40, 1, 3, offsetof(packedchr, tude) },
		{ OBJTYPE_WEAPON, 92, 1, 245, base },
		{ OBJTYPE_WEAPON, 97, 1, 0xFF, offsetof(weaponobj, dualweaponnum) },
		{ OBJTYPE_WEAPON, 100, 8, 0x11223344, offsetof(weaponobj, dualweapon) },
		{ OBJTYPE_MINE, 98, 2, 0x7FFF, offsetof(weaponobj, timer240) },
		{ OBJTYPE_CCTV, 92 + 4 + 64 + 36 - 4, 4, 0x3F800000, offsetof(cctvobj, xzero) },
		{ OBJTYPE_SINGLEMONITOR, 92 + 116 - 4, 4, 0x40000000, offsetof(singlemonitorobj, screen.colinc) },
		{ OBJTYPE_SINGLEMONITOR, 92 + 116 + 3, 1, 0x99, offsetof(singlemonitorobj, imagenum) },
		{ OBJTYPE_MULTIMONITOR, 92 + 116 * 3 + 4, 2, 0x0203, offsetof(multimonitorobj, screens[3].offset) },
		{ OBJTYPE_MULTIMONITOR, 92 + 464 + 2, 1, 0x66, offsetof(multimonitorobj, imagenums[2]) },
		{ OBJTYPE_AUTOGUN, 92 + 78, 2, 0x8001, offsetof(autogunobj, nextchrtest) },
		{ OBJTYPE_LINKLIFTDOOR, 8, 8, 0xFFFFFFFE, offsetof(linkliftdoorobj, lift) },
		{ OBJTYPE_LINKLIFTDOOR, 16, 4, 2, offsetof(linkliftdoorobj, stopnum) },
		{ OBJTYPE_MULTIAMMOCRATE, 92 + 4 * 18 + 2, 2, 0x1234, offsetof(multiammocrateobj, slots[18].quantity) },
		{ OBJTYPE_TAG, 6, 2, 0xFFFD, offsetof(tag, cmdoffset) },
		{ OBJTYPE_BEGINOBJECTIVE, 15, 1, 0x87, offsetof(objective, difficulties) },
		{ OBJECTIVETYPE_THROWINROOM, 12, 4, 0x0A0B0C0D, offsetof(criteria_throwinroom, status) },
		{ OBJECTIVETYPE_HOLOGRAPH, 8, 4, 5, offsetof(criteria_holograph, status) },
		{ OBJTYPE_RENAMEOBJ, 28, 4, 0x0102, offsetof(textoverride, pickuptext) },
		{ OBJTYPE_PADLOCKEDDOOR, 8, 8, 0xFFFFFFFF, offsetof(padlockeddoorobj, lock) },
		{ OBJTYPE_TRUCK, 92 + 40, 4, 9, offsetof(truckobj, nextstep) },
		{ OBJTYPE_HELI, 92 + 40, 8, 0x44, offsetof(heliobj, path) },
		{ OBJTYPE_GLASS, 92, 2, 0x0033, offsetof(glassobj, portalnum) },
		{ OBJTYPE_SAFEITEM, 12, 8, 0xFFFFFFFB, offsetof(safeitemobj, door) },
		{ OBJTYPE_CAMERAPOS, 24, 4, 0xFFFFFFFF, offsetof(cameraposobj, pad) },
		{ OBJTYPE_TINTEDGLASS, 92 + 8, 4, 0x00018000, offsetof(tintedglassobj, unk64) },
		{ OBJTYPE_LIFT, 92 + 8 + 12, 8, 0xFFFFFFFF, offsetof(liftobj, doors[3]) },
		{ OBJTYPE_LIFT, 92 + 8 + 16 + 16 + 1, 1, 0xFE, offsetof(liftobj, levelcur) },
		{ OBJTYPE_LIFT, 92 + 8 + 16 + 16 + 4 + 8, 4, 0x41200000, offsetof(liftobj, prevpos.z) },
		{ OBJTYPE_CONDITIONALSCENERY, 12, 8, 3, offsetof(linksceneryobj, exp) },
		{ OBJTYPE_BLOCKEDPATH, 10, 2, 0x0102, offsetof(blockedpathobj, waypoint2) },
		{ OBJTYPE_HOVERBIKE, 92 + 64 + 28 + 20, 4, 240, offsetof(hoverbikeobj, maxspeedtime240) },
		{ OBJTYPE_HOVERPROP, 92 + 60, 4, 0x77, offsetof(hoverpropobj, hov.prevgroundframe60) },
		{ OBJTYPE_FAN, 92 + 20, 1, 1, offsetof(fanobj, on) },
		{ OBJTYPE_HOVERCAR, 92 + 58, 2, 0x0060, offsetof(hovercarobj, sparkstimer60) },
		{ OBJTYPE_PADEFFECT, 8, 4, 77, offsetof(padeffectobj, pad) },
		{ OBJTYPE_CHOPPER, 92 + 136, 4, 1, offsetof(chopperobj, dead) },
		{ OBJTYPE_CHOPPER, 92 + 59, 1, 1, offsetof(chopperobj, cw) },
		{ OBJTYPE_ESCASTEP, 92 + 12, 4, 0x42000000, offsetof(escastepobj, startz) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.type) + " @" + std::to_string(c.stored));
		Bytes cmd = consoleCommand(c.type);
		// Widths 4 and 8 share the default branch because a pointer also has only 4 stored bytes;
		// the two differ when read back.
		switch (c.width) {
		case 1: cmd[c.stored] = (u8)c.value; break;
		case 2: putBE16(cmd, c.stored, (u16)c.value); break;
		default: putBE32(cmd, c.stored, c.value); break;
		}
		ConsoleSetup s;
		s.commands = { cmd };
		const Bytes out = convert(LOADTYPE_SETUP, s.build());
		ASSERT_GT(out.size(), 64 + c.native + 4);
		const u8 *rec = out.data() + 64;
		EXPECT_EQ(c.type, rec[3]);
		switch (c.width) {
		case 1: EXPECT_EQ(c.value, rec[c.native]); break;
		case 2: EXPECT_EQ(c.value, at<u16>(out, 64 + c.native)); break;
		case 4: EXPECT_EQ(c.value, at<u32>(out, 64 + c.native)); break;
		// Pointers are widened with zeros, not by sign: a stored 0xFFFFFFFE must read as
		// 0x00000000FFFFFFFE. Comparing all 64 bits catches a sign extension.
		default: EXPECT_EQ((u64)c.value, at<u64>(out, 64 + c.native)); break;
		}
		const u32 word = (u32)c.type << 24;
		// The end word must sit exactly where the loader steps to after this record, so this also
		// checks the record's converted length.
		EXPECT_EQ(0x34000000u, at<u32>(out, 64 + 4 * (u32)setupGetCmdLength(&word)));
	}
}

TEST(StageSetupConvert, FirstWordOnlyAndWholeObjectTypes)
{
	struct Case {
		u8 type;
		u32 native;
	};
	// Three outcomes are covered: 4 means only the first word is kept, 112 a whole basic object,
	// and 0 that the command is dropped.
	for (const Case &c : { Case{ 24, 4 }, Case{ 31, 4 }, Case{ 34, 4 }, Case{ 41, 4 }, Case{ 36, 112 },
				 Case{ 43, 112 }, Case{ 0, 0 }, Case{ 16, 0 }, Case{ 60, 0 }, Case{ 200, 0 } }) {
		SCOPED_TRACE(c.type);
		Bytes cmd = consoleCommand(c.type);
		putBE16(cmd, 0, 0x0203);
		if (c.native == 112) {
			putBE16(cmd, 6, 42); // pad
		}
		ConsoleSetup s;
		// The basic object behind the tested command shows how much space that command took. After
		// type 24 it starts at 64 + 4 = 68, its type byte is at 71 and the end word is at 180;
		// after a dropped type it starts at 64.
		s.commands = { cmd, consoleCommand(OBJTYPE_BASIC) };
		const Bytes out = convert(LOADTYPE_SETUP, s.build());
		ASSERT_GE(out.size(), 64 + c.native + 112 + 4);
		if (c.native) {
			EXPECT_EQ(0x0203, at<u16>(out, 64));
			EXPECT_EQ(c.type, out[67]);
		}
		if (c.native == 112) {
			EXPECT_EQ(42, at<s16>(out, 64 + 6));
		}
		EXPECT_EQ(OBJTYPE_BASIC, out[64 + c.native + 3]);
		EXPECT_EQ(0x34000000u, at<u32>(out, 64 + c.native + 112));
	}
}

TEST(StageSetupConvert, IntroAiListsSharedByOffsetAndPathsEndWithMinusOne)
{
	ConsoleSetup s;
	// The two commands take 3 and 8 words. With the end word, 12, that makes 12 words, so the
	// lists' code starts 48 bytes after the intro.
	s.intro = { { 0, 5, 6 }, { 3, 1, 2, 3, 4, 5, 6, 0xFFFFFFFF } };
	// The text inside the command runs to its own zero byte, and the list ends only at the 0x00
	// 0x04 after it. A converter that misjudged the text's length would miss that end.
	const Bytes printList = { 0x00, 0xB5, 'h', 'i', 0x00, 0x00, 0x04 };
	const Bytes endOnly = { 0x00, 0x04 };
	s.lists = { printList, endOnly };
	// The first and third entries name the same list under different ids, so both must point at
	// one converted copy.
	s.ailists = { { 0, 0x401 }, { 1, 0x402 }, { 0, 0x403 } };
	s.paths = { { { 0, 5, 9, -1 }, 1, 2, 3 }, { { 3, -2 }, 7, 0, 1 } };
	const Bytes out = convert(LOADTYPE_SETUP, s.build());
	ASSERT_FALSE(out.empty());

	const u64 intro = header(out, SETUP_HEADER_SLOT_INTRO);
	EXPECT_EQ(64u + 4u, intro);
	const u32 introWords[] = { 0, 5, 6, 3, 1, 2, 3, 4, 5, 6, 0xFFFFFFFF, 12 };
	for (size_t i = 0; i < 12; i++) {
		EXPECT_EQ(introWords[i], at<u32>(out, intro + 4 * i)) << i;
	}
	const u64 code = intro + 48;
	EXPECT_EQ(0, memcmp(out.data() + code, printList.data(), printList.size()));
	EXPECT_EQ(0, memcmp(out.data() + code + 8, endOnly.data(), endOnly.size()));
	const u64 table = header(out, SETUP_HEADER_SLOT_AILISTS);
	// The code starts at 68 + 48 = 116. The first list's 7 bytes are padded to 8, which puts the
	// second at 124; it ends at 126, and the table follows at 128, a multiple of 8 as its pointers
	// need.
	EXPECT_EQ(code + 12, table);
	const u64 lists[] = { code, code + 8, code };
	const s32 ids[] = { 0x401, 0x402, 0x403 };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(lists[i], at<u64>(out, table + 16 * i)) << i;
		EXPECT_EQ(ids[i], at<s32>(out, table + 16 * i + 8)) << i;
	}
	// The table ends with a single zero pointer, not a full 16-byte row, hence the 48 + 8 bytes up
	// to the paths.
	EXPECT_EQ(0u, at<u64>(out, table + 48));

	const u64 paths = header(out, SETUP_HEADER_SLOT_PATHS);
	EXPECT_EQ(table + 48 + 8, paths);
	const u64 first = at<u64>(out, paths), second = at<u64>(out, paths + 16);
	// Two 16-byte rows and a zero pointer come before the pad lists: with the paths at 184, the
	// first list is at 224, the second at 240 and the file ends at 248.
	EXPECT_EQ(paths + 32 + 8, first);
	EXPECT_EQ(1, out[paths + 8]);
	EXPECT_EQ(2, out[paths + 9]);
	EXPECT_EQ(3, at<u16>(out, paths + 10));
	EXPECT_EQ(7, out[paths + 16 + 8]);
	EXPECT_EQ(0u, at<u64>(out, paths + 32));
	// Any negative pad ends a stored list, and the end is written as -1: the second path was
	// stored with -2.
	const s32 want1[] = { 0, 5, 9, -1 }, want2[] = { 3, -1 };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(want1[i], at<s32>(out, first + 4 * i)) << i; // pad 0 is a pad
	}
	EXPECT_EQ(first + 16, second);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(want2[i], at<s32>(out, second + 4 * i)) << i;
	}
	EXPECT_EQ(second + 8, out.size());
}

TEST(StageSetupConvert, EmptyTablesStillEnd)
{
	ConsoleSetup s;
	const Bytes out = convert(LOADTYPE_SETUP, s.build());
	// Even with nothing in it, a setup keeps the end of each table: the 64-byte header, the object
	// end word, the intro end word, and a zero pointer each for AI lists and paths, 88 bytes in
	// all.
	ASSERT_EQ(64u + 4 + 4 + 8 + 8, out.size());
	EXPECT_EQ(0x34000000u, at<u32>(out, 64));
	EXPECT_EQ(12u, at<u32>(out, 68));
	EXPECT_EQ(72u, header(out, SETUP_HEADER_SLOT_AILISTS));
	EXPECT_EQ(80u, header(out, SETUP_HEADER_SLOT_PATHS));
}

// [SECTION] refusals

TEST(StageFilesConvert, DamagedFilesAreRefusedWithALogLineAndTheirBytesKept)
{
	// Each case pairs one damaged file with the log text that names its damage, so a refusal for
	// some other reason does not pass.
	struct Case {
		const char *name;
		s32 loadType;
		Bytes stored;
		const char *log;
	};
	std::vector<Case> cases;
	{
		ConsoleSetup s;
		s.intro = { { 13 } };
		cases.push_back({ "intro type 13", LOADTYPE_SETUP, s.build(), "intro command outside 0..12" });
	}
	{
		ConsoleSetup s;
		s.ailists = { { 0x7FFFFFF0, 1 } };
		cases.push_back({ "list offset past the file", LOADTYPE_SETUP, s.build(), "AI list outside the file" });
	}
	{
		ConsoleSetup s;
		s.lists = { { 0x00, 0x02, 0x05 } }; // a label, then the table's zero words are no end
		s.ailists = { { 0, 1 } };
		Bytes b = s.build();
		b.resize(s.ailistsAt + 8); // the table's own end cut off too
		cases.push_back({ "list without its end", LOADTYPE_SETUP, b, "AI list outside the file or without its end" });
	}
	{
		ConsoleSetup s;
		s.commands = { consoleCommand(OBJTYPE_DOOR) };
		Bytes b = s.build();
		// Keeps the 32-byte stored header and the first 100 bytes of the door, whose stored record
		// has fields beyond byte 200.
		b.resize(32 + 100);
		cases.push_back({ "record past the file", LOADTYPE_SETUP, b, "object record past the file" });
	}
	{
		ConsoleSetup s;
		s.paths = { { { 1, 2 }, 0, 0, 0 } };
		Bytes b = s.build();
		putBE32(b, s.pathsAt, (uint32_t)b.size() - 4); // the list runs into the file's end
		cases.push_back({ "path list without its end", LOADTYPE_SETUP, b, "path pad list without its end" });
	}
	cases.push_back({ "setup header cut", LOADTYPE_SETUP, Bytes(20, 0), "file shorter than its header" });
	{
		ConsoleSetup s;
		// Without the builder's minimum size the empty setup is 56 bytes. Its converted form needs
		// 88, as in the empty-tables test, and the estimate for so short a file is smaller than
		// that.
		s.minSize = 0;
		cases.push_back({ "setup past the estimate", LOADTYPE_SETUP, s.build(),
				"overflow when trying to preprocess a setup file, size 56" });
	}
	{
		ConsolePads p;
		// A pad with a box takes 4 + 12 + 12 + 12 + 24 = 64 bytes, so 1,100 of them need 70,400.
		// Pad offsets are 16-bit and cannot reach past 65,535.
		p.pads.resize(1100);
		for (ConsolePad &pad : p.pads) {
			pad.header = 1u << 23;
		}
		cases.push_back({ "pad area reaching 65,536 bytes", LOADTYPE_PADS, p.build(), "pad area reaching 65,536 bytes" });
	}
	{
		Bytes b(24, 0);
		putBE32(b, 0, 0x40000000);
		cases.push_back({ "pad count past the file", LOADTYPE_PADS, b, "pad or cover count outside the file" });
	}
	{
		ConsolePads p;
		p.waypoints = { { 1, { 2 }, 0 } };
		Bytes b = p.build();
		b.resize(b.size() - 16); // the end row is missing
		cases.push_back({ "waypoints without their end", LOADTYPE_PADS, b, "waypoints without their end" });
	}
	{
		ConsoleTiles t;
		t.rooms = { { ConsoleTile{ 0, 0, 0, 0, {}, { 1, 2, 3, 4, 5, 6 } } } };
		Bytes b = t.build();
		// The count is at byte 0, room 0's start at 4 and its end at 8, so this shortens the room
		// without touching the tile.
		putBE32(b, 8, (uint32_t)b.size() - 2); // the room ends inside its tile
		cases.push_back({ "tile past its room", LOADTYPE_TILES, b, "tile past its room's end" });
	}
	{
		Bytes b(12, 0);
		putBE32(b, 0, 0x10000000);
		cases.push_back({ "room count past the file", LOADTYPE_TILES, b, "room table outside the file" });
	}
	{
		ConsoleTiles t;
		// One room without tiles is a count and two offsets, 12 bytes. Rounding the result up to
		// 16 is enough to exceed the estimate.
		t.rooms = { {} };
		cases.push_back({ "result past the estimate", LOADTYPE_TILES, t.build(),
				"overflow when trying to preprocess a tiles file, size 12 newsize 16" });
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		LogMark mark;
		Bytes buf(c.stored);
		buf.resize(romdataFileGetEstimatedSize((u32)c.stored.size(), (u32)c.loadType) + 4, 0);
		// Taken after the buffer has grown, so the final comparison also covers the space behind
		// the stored bytes. A converter has to find the damage before it writes anything back.
		const Bytes before(buf);
		u32 size = 99;
		romdataFilePreprocess(30, c.loadType, buf.data(), (u32)c.stored.size(), &size);
		EXPECT_EQ(0u, size);
		// On a failure the last logged line is printed, which tells which check refused the file
		// instead.
		EXPECT_EQ(1u, mark.count(c.log)) << (mark.lines().empty() ? "" : mark.lines().back());
		EXPECT_EQ(before, buf);
	}
}

// [SECTION] pads files

TEST(StagePadsConvert, PadsWaypointsWaygroupsAndCoversReadBackThroughThePadReader)
{
	ConsolePads p;
	ConsolePad shortPos;
	// This header bit selects the short position form, three 16-bit integers instead of floats, so
	// only whole numbers fit.
	shortPos.header = 0x4000;
	shortPos.pos[0] = -100;
	shortPos.pos[1] = 200;
	shortPos.pos[2] = 32000;
	shortPos.up[0] = 0.5f;
	shortPos.look[2] = -1;
	ConsolePad full;
	full.header = (1u << 23) | (0x123u << 4) | 3; // box, room 0x123, lift 3
	full.pos[0] = 1.25f;
	for (int i = 0; i < 6; i++) {
		full.bbox[i] = (float)(i + 1);
	}
	ConsolePad axes;
	axes.header = (1u << 16) | (1u << 21); // up along y, look along z: neither stored
	axes.pos[1] = -7.5f;
	p.pads = { shortPos, full, axes };
	// Each waypoint gives its pad, its neighbours and its group. The second has no neighbours,
	// which must still produce a list holding just its end.
	p.waypoints = { { 1, { 2, 0 }, 0 }, { 2, {}, 1 } };
	p.waygroups = { { { 1 }, { 0 } }, { { 0 }, { 1 } } };
	p.covers = { { { 1, 2, 3 }, { 0, 0, 1 }, 0x0102 } };
	u32 size = 0;
	Bytes out = convert(LOADTYPE_PADS, p.build(), &size);
	ASSERT_NE(0u, size);

	const padsfileheader *h = (const padsfileheader *)out.data();
	EXPECT_EQ(3, h->numpads);
	EXPECT_EQ(1, h->numcovers);
	// The 0x4000 pad: header word, three s16 and 2 padding bytes, then up and look, no box.
	const u16 first = h->padoffsets[0];
	EXPECT_EQ(0x4000u, at<u32>(out, first));
	EXPECT_EQ(-100, at<s16>(out, first + 4));
	EXPECT_EQ(32000, at<s16>(out, first + 8));
	EXPECT_EQ(0, at<u16>(out, first + 10));
	EXPECT_EQ(0.5f, at<f32>(out, first + 12));
	EXPECT_EQ(-1.0f, at<f32>(out, first + 32));
	// The short pad adds up to 4 + 6 + 2 + 12 + 12 = 36 bytes. The two padding bytes keep the
	// float vectors on a multiple of 4.
	EXPECT_EQ(first + 36u, h->padoffsets[1]);

	// The reader works on one current file, and the calls below pass only a pad number, so the
	// file has to be set first.
	padsSetFile(out.data(), size);
	pad got;
	padUnpack(0, PADFIELD_POS | PADFIELD_UP | PADFIELD_LOOK, &got);
	EXPECT_EQ(200.0f, got.pos.y);
	EXPECT_EQ(0.5f, got.up.x);
	padUnpack(1, PADFIELD_POS | PADFIELD_BBOX | PADFIELD_ROOM | PADFIELD_LIFT, &got);
	EXPECT_EQ(1.25f, got.pos.x);
	EXPECT_EQ(0x123, got.room);
	EXPECT_EQ(3, got.liftnum);
	EXPECT_TRUE(padHasBboxData(1));
	// The record holds neither vector for this pad. The reader has to make (0, 1, 0) and (0, 0, 1)
	// from the two header flags.
	padUnpack(2, PADFIELD_POS | PADFIELD_UP | PADFIELD_LOOK, &got);
	EXPECT_EQ(-7.5f, got.pos.y);
	EXPECT_EQ(1.0f, got.up.y);
	EXPECT_EQ(1.0f, got.look.z);
	// The reader's file is shared state and out is freed when the test ends, so the pointer is
	// taken back here.
	padsSetFile(nullptr, 0);
	const coverdefinition *cov = (const coverdefinition *)(out.data() + h->coversoffset);
	EXPECT_EQ(3.0f, cov->pos.z);
	EXPECT_EQ(1.0f, cov->look.z);
	EXPECT_EQ(0x0102, cov->flags);

	const u64 wp = h->waypointsoffset, wg = h->waygroupsoffset;
	ASSERT_NE(0u, wp);
	EXPECT_EQ(0u, wp % 8);
	EXPECT_EQ(1, at<s32>(out, wp));
	EXPECT_EQ(1, at<s32>(out, wp + 24 + 16)); // groupnum
	EXPECT_EQ(-1, at<s32>(out, wp + 48));      // the end row
	const u64 n0 = at<u64>(out, wp + 8), n1 = at<u64>(out, wp + 24 + 8);
	// Native waypoint rows are 24 bytes: pad at 0, neighbour pointer at 8, group at 16. Two rows
	// and the end row take 72, so the first list starts there. Its 2, 0 and -1 take 12 bytes, and
	// the second list follows directly.
	EXPECT_EQ(wp + 72, n0);
	EXPECT_EQ(2, at<s32>(out, n0));
	EXPECT_EQ(0, at<s32>(out, n0 + 4));
	EXPECT_EQ(-1, at<s32>(out, n0 + 8));
	EXPECT_EQ(n0 + 12, n1);
	EXPECT_EQ(-1, at<s32>(out, n1));
	// Groups: rows, a zero row, every group's waypoints, then every group's neighbours.
	ASSERT_NE(0u, wg);
	// In a group row the neighbour pointer is at 0 and the waypoint pointer at 8. Each list here
	// is one number and -1, 8 bytes, so after the 72 bytes of rows the four lists start at 72, 80,
	// 88 and 96.
	const u64 g0w = at<u64>(out, wg + 8), g1w = at<u64>(out, wg + 24 + 8);
	const u64 g0n = at<u64>(out, wg), g1n = at<u64>(out, wg + 24);
	EXPECT_EQ(wg + 72, g0w);
	EXPECT_EQ(g0w + 8, g1w);
	EXPECT_EQ(g1w + 8, g0n);
	EXPECT_EQ(g0n + 8, g1n);
	EXPECT_EQ(1, at<s32>(out, g1w));
	EXPECT_EQ(0u, at<u64>(out, wg + 48));
	// The covers come last, and the one record of 28 bytes ends the file.
	EXPECT_EQ(size, h->coversoffset + 28);
}

// [SECTION] tiles files

TEST(StageTilesConvert, RoomsWithoutTilesShareTheNextOffsetAndValuesAreSwapped)
{
	ConsoleTiles t;
	ConsoleTile a{ 0, 0x0102, 0x0304, 0x0506, { 1, 2, 3, 4, 5, 6 }, { -1, 2, 300, 4, 5, 6, 7, 8, 9 } };
	ConsoleTile b{ 0, 0x8000, 0, 0, {}, { 10, 20, 30 } };
	// Rooms 3 and 4 are empty and lie between filled ones, so their offsets must repeat instead of
	// being skipped or zeroed.
	t.rooms = { { a }, { b, a }, { b }, {}, {}, { a } };
	const Bytes stored = t.build();
	u32 size = 0;
	const Bytes out = convert(LOADTYPE_TILES, stored, &size);
	ASSERT_NE(0u, size);
	EXPECT_EQ(0u, size % 16);
	EXPECT_EQ(6u, at<u32>(out, 0));
	std::vector<u32> rooms;
	// Six rooms have seven offsets; the last one marks the end of room 5.
	for (int r = 0; r <= 6; r++) {
		rooms.push_back(at<u32>(out, 4 + 4 * r));
		// Tiles are the same size in both formats, so the room offsets change only in byte order.
		EXPECT_EQ(getBE32(stored, 4 + 4 * r), rooms.back()) << r;
	}
	EXPECT_EQ(rooms[3], rooms[4]);
	EXPECT_EQ(rooms[4], rooms[5]);
	const u32 t0 = rooms[0];
	EXPECT_EQ(0x0102, at<u16>(out, t0 + 2));
	EXPECT_EQ(0x0304, at<u16>(out, t0 + 4));
	// Bytes 6 to 11 of a tile are single bytes and must keep their order, while the 16-bit values
	// on both sides are swapped.
	EXPECT_EQ(6, out[t0 + 11]);
	EXPECT_EQ(0x0506, at<u16>(out, t0 + 12));
	EXPECT_EQ(-1, at<s16>(out, t0 + 14));
	EXPECT_EQ(300, at<s16>(out, t0 + 18));
	EXPECT_EQ(0x8000, at<u16>(out, rooms[1] + 2));
	// A tile's vertices start at byte 14, so byte 18 is the third 16-bit value, the z of the first
	// vertex.
	EXPECT_EQ(30, at<s16>(out, rooms[2] + 18));
}
