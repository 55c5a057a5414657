/*
 * Drives the pak file layer on a 2048-byte EEPROM image through saves, reads, deletes, repair and
 * recreation. restart() stands for a program start, and results are read back through the pak
 * calls and often also through list(), the Python tool's view of the image file. damage() edits
 * that file, so the image has to be loaded again before the change is seen; repairFromFile does
 * this and stops after the repair, while restart() also refills missing slots. Many offsets rely
 * on the fresh layout, with five 176-byte game slots from 1104 and the terminator at 1984.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/bossfile.h"
#include "game/pak.h"
#include "pak_fixture.h"

namespace {

using pakfix::at;
using pakfix::PakTest;

// Lists the ids in the order of the walk, so on a fresh image the first one belongs to the lowest
// slot of its kind. The pak call ends its list with 0, which therefore cannot be a file id. EXPECT
// is used because ASSERT does not compile in a function that returns a value.
std::vector<u32> idsOf(u32 mask)
{
	u32 ids[PAK_MAX_FILEIDS];
	EXPECT_EQ(pakGetFileIdsByType(PAK_EEPROM, mask, ids), PAKERR_OK);
	std::vector<u32> out;
	for (s32 i = 0; ids[i]; i++) {
		out.push_back(ids[i]);
	}
	return out;
}

// Looks the id up on each call, since a save moves it to another offset. The offset is
// PAK_OFFSET_NONE when the walk meets no slot with that id.
pakfileheader headerOf(u32 id, s32 *offset = nullptr)
{
	pakfileheader h = {};
	const s32 o = pakFindFile(PAK_EEPROM, id, &h);
	if (offset) {
		*offset = o;
	}
	return h;
}

// 160 bytes are what a 176-byte game slot holds after its 16-byte header. Seed 3 gives 3, 10, 17
// and so on, wrapping at 256; another seed shifts the bytes, so two bodies are easy to tell apart.
std::vector<u8> gameBody(u8 seed)
{
	std::vector<u8> body(160);
	for (size_t i = 0; i < body.size(); i++) {
		body[i] = (u8)(seed + i * 7);
	}
	return body;
}

class Pak : public PakTest {};

TEST_F(Pak, FreshStartLaysOutTheInitialSlots)
{
	restart();
	ASSERT_EQ(image().size(), 2048u);
	const auto listing = list();
	pakfix::expectFreshLayout(listing, 6842); // serial 0x1ABA
	EXPECT_EQ(pakGetSerial(PAK_EEPROM), 0x1ABA);
	u32 len = 0;
	EXPECT_EQ(pakGetFilesystemLength(PAK_EEPROM, &len), 0);
	// The terminator at 1984 counts with its nominal length of 256: 1984 + 256 = 2240, more than
	// the 2048 bytes of the image.
	EXPECT_EQ(len, 2240u);
	EXPECT_TRUE(mempakIsReady(PAK_EEPROM));
}

// Follows one id from 1104 to 1104 + 176 = 1280 and back. A save puts the new copy into a free
// slot and hands that slot's id to the old one, so the number of slots of the kind stays the same.
TEST_F(Pak, SaveMovesDataToTheFirstFreeSlotAndIdsTradePlaces)
{
	restart();
	const std::vector<u32> game = idsOf(PAKFILETYPE_GAM);
	ASSERT_EQ(game.size(), 5u);
	const u32 id = game[0];
	const u32 swapid = game[1];
	const pakfileheader before = headerOf(id);

	const std::vector<u8> body = gameBody(3);
	s32 outid = 0;
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_GAM, body.data(), &outid, nullptr), PAKERR_OK);
	EXPECT_EQ(outid, (s32)id);
	s32 offset = 0;
	pakfileheader saved = headerOf(id, &offset);
	EXPECT_EQ(offset, 1280) << "the data went to the first free slot after its own";
	EXPECT_EQ(saved.generation, before.generation + 1);
	EXPECT_TRUE(saved.occupied);
	const pakfileheader freed = headerOf(swapid, &offset);
	EXPECT_EQ(offset, 1104) << "the old slot took the free slot's id";
	EXPECT_FALSE(freed.occupied);
	EXPECT_EQ(freed.generation, before.generation);

	u8 back[220] = {};
	ASSERT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, back, 0, sizeof(back)), PAKERR_OK);
	EXPECT_EQ(memcmp(back, body.data(), body.size()), 0);

	// Saved again it moves to the first free slot of the kind: back to 1104.
	const std::vector<u8> body2 = gameBody(90);
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_GAM, body2.data(), nullptr, nullptr), PAKERR_OK);
	saved = headerOf(id, &offset);
	EXPECT_EQ(offset, 1104);
	EXPECT_EQ(saved.generation, before.generation + 2);
	s32 carriers = 0;
	for (u32 i : idsOf(PAKFILETYPE_ALL)) {
		carriers += i == id;
	}
	EXPECT_EQ(carriers, 1) << "exactly one slot carries the id";

	// The python lister reads the same body from the file.
	const std::string line = at(list(), 1104);
	std::string hex;
	for (u8 b : body2) {
		char h[3];
		snprintf(h, sizeof(h), "%02x", b);
		hex += h;
	}
	EXPECT_NE(line.find("bodysum=ok body=" + hex), std::string::npos) << line;
}

// The type has to match the slot in both directions, and an id that no slot carries, 125, ends as
// a bad offset. Comparing the whole image shows that a refusal leaves no half-done change.
TEST_F(Pak, RefusedOperationsWriteNothing)
{
	restart();
	const std::string before = image();
	const std::vector<u8> body = gameBody(1);
	const u32 gam = idsOf(PAKFILETYPE_GAM)[0];
	const u32 mpp = idsOf(PAKFILETYPE_MPP)[0];
	EXPECT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)gam, PAKFILETYPE_MPP, body.data(), nullptr, nullptr), PAKERR_WRONGTYPE);
	EXPECT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)mpp, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_WRONGTYPE);
	EXPECT_EQ(pakSaveAtGuid(PAK_EEPROM, 125, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_BADOFFSET);
	EXPECT_EQ(pakDeleteFile(PAK_EEPROM, 125), PAKERR_BADOFFSET);
	EXPECT_EQ(image(), before);
}

// A save needs a free slot besides the one that carries the id. With four of five game slots
// filled, the last free one carries the id being saved, so there is nowhere to write. A slot that
// holds data can still move into it and frees its own.
TEST_F(Pak, SaveWithoutAFreeSlotOfItsKindIsRefused)
{
	restart();
	const std::vector<u32> game = idsOf(PAKFILETYPE_GAM);
	const std::vector<u8> body = gameBody(5);
	// Each save of another free slot's id fills one more slot; four leave one free.
	for (s32 n = 0; n < 4; n++) {
		u32 freeid = 0;
		// The list is read again for each save because ids trade places.
		for (u32 id : idsOf(PAKFILETYPE_GAM)) {
			if (!headerOf(id).occupied) {
				freeid = id;
				break;
			}
		}
		ASSERT_NE(freeid, 0u);
		ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)freeid, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_OK);
	}
	u32 last = 0;
	for (u32 id : idsOf(PAKFILETYPE_GAM)) {
		if (!headerOf(id).occupied) {
			last = id;
		}
	}
	ASSERT_NE(last, 0u);
	const std::string before = image();
	EXPECT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)last, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_NOROOM);
	EXPECT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)game[0], PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_OK)
		<< "a file that holds data still saves into the one free slot";
	EXPECT_NE(image(), before);
}

// The length argument picks the mode: 0 checks the body checksum and delivers nothing for a free
// slot, -1 hands out the whole content although the result is still PAKERR_NODATA, and a positive
// value reads that many bytes without the checksum.
TEST_F(Pak, ReadResults)
{
	restart();
	const u32 id = idsOf(PAKFILETYPE_GAM)[0];
	u8 buf[240];
	memset(buf, 0, sizeof(buf));
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, buf, 0, sizeof(buf)), PAKERR_NODATA);
	EXPECT_EQ(buf[0], 0) << "nothing delivered for a free slot";
	memset(buf, 0xEE, sizeof(buf));
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, buf, -1, sizeof(buf)), PAKERR_NODATA);
	s32 slot = 0;
	headerOf(id, &slot);
	EXPECT_EQ(std::string((char *)buf, 160), image().substr(slot + 16, 160)) << "the whole content is delivered";
	EXPECT_EQ(buf[160], 0xEE);
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, 126, buf, 0, sizeof(buf)), PAKERR_BADOFFSET);

	const std::vector<u8> body = gameBody(40);
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_OK);
	u8 small[8];
	memset(small, 0xEE, sizeof(small));
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, small, 0, 4), PAKERR_OK) << "copies stop at the buffer";
	EXPECT_EQ(memcmp(small, body.data(), 4), 0);
	EXPECT_EQ(small[4], 0xEE);

	// A changed body byte fails the body checksum; a positive length reads without it.
	s32 offset = 0;
	headerOf(id, &offset);
	std::string img = image();
	// Body byte 100 lies beyond the 20 bytes read further down, so that read still matches the
	// saved body while the full one fails.
	img[offset + 16 + 100] ^= 0x01;
	pakfix::writeFile(imagePath(), img);
	useArgs({});
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, buf, 0, sizeof(buf)), PAKERR_BODYCRC);
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, buf, 20, sizeof(buf)), PAKERR_OK);
	EXPECT_EQ(memcmp(buf, body.data(), 20), 0);
}

// Deleting keeps the slot at its offset and in its kind, but clears the occupied flag, raises the
// generation and assigns a new id. That id is not known here, so the loop finds the slot by its
// offset.
TEST_F(Pak, DeleteFreesTheSlotUnderAFreshId)
{
	restart();
	const u32 id = idsOf(PAKFILETYPE_MPG)[2];
	const std::vector<u8> body(49, 0x11);
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_MPG, body.data(), nullptr, nullptr), PAKERR_OK);
	s32 offset = 0;
	const pakfileheader saved = headerOf(id, &offset);
	ASSERT_EQ(pakDeleteFile(PAK_EEPROM, (s32)id), PAKERR_OK);
	EXPECT_EQ(pakFindFile(PAK_EEPROM, id, nullptr), PAK_OFFSET_NONE);
	pakfileheader h;
	u32 ids[PAK_MAX_FILEIDS];
	pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_MPG, ids);
	bool found = false;
	for (s32 i = 0; ids[i]; i++) {
		if (pakFindFile(PAK_EEPROM, ids[i], &h) == offset) {
			found = true;
			EXPECT_FALSE(h.occupied);
			EXPECT_EQ(h.generation, saved.generation + 1);
			EXPECT_NE(h.fileid, 0u);
		}
	}
	EXPECT_TRUE(found);
}

TEST_F(Pak, FreshIdsSkipZeroAndIdsInUse)
{
	restart();
	g_Paks[PAK_EEPROM].maxfileid = 127;
	const std::vector<u32> used = idsOf(PAKFILETYPE_ALL);
	g_Paks[PAK_EEPROM].maxfileid = 127 + used.front() - 1;
	const u32 id = idsOf(PAKFILETYPE_MPP)[0];
	ASSERT_EQ(pakDeleteFile(PAK_EEPROM, (s32)id), PAKERR_OK);
	for (u32 i : idsOf(PAKFILETYPE_ALL)) {
		EXPECT_NE(i, 0u);
	}
	// An id of 0 would end the list early and hide the slots behind it, so the unchanged count
	// shows that the walk still reaches them.
	EXPECT_EQ(idsOf(PAKFILETYPE_ALL).size(), used.size()) << "no listed id was hidden or doubled";
}

TEST_F(Pak, ForceVersionFilesReadAsVersionMismatchInANormalRun)
{
	restart();
	const u32 id = idsOf(PAKFILETYPE_GAM)[0];
	useArgs({ "-forceversion" });
	const std::vector<u8> body = gameBody(9);
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_OK);
	u8 buf[240];
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, buf, 0, sizeof(buf)), PAKERR_OK);

	useArgs({});
	// Headers read under -forceversion may still be cached; emptying the cache makes the walk
	// judge the stored ones again.
	pakEmptyHeaderCache(PAK_EEPROM);
	s32 offset = 0;
	headerOf(id, &offset);
	EXPECT_EQ(offset, PAK_OFFSET_NONE) << "the walk stops at the first foreign-version header";
	pakfileheader h;
	EXPECT_EQ(pakReadHeaderAtOffset(PAK_EEPROM, 1280, &h), PAKERR_VERSION);

	// A normal start cannot repair it: the file system is recreated, the old image kept beside it.
	restart();
	EXPECT_EQ(pakGetSerial(PAK_EEPROM), 2986);
	EXPECT_NE(at(list(), 1984).find("type=4"), std::string::npos);
	s32 backups = 0;
	platDirList(
		dir.c_str(),
		[](const char *name, s32, void *user) -> s32 {
			*(s32 *)user += strncmp(name, "eeprom.bin.bak-", 15) == 0;
			return 0;
		},
		&backups);
	EXPECT_EQ(backups, 1);
}

TEST_F(Pak, ScrubRecreatesWithSerial2986AndKeepsABackup)
{
	restart();
	const std::string first = image();
	restart({ "-scrub" });
	EXPECT_EQ(pakGetSerial(PAK_EEPROM), 2986);
	const auto listing = list();
	EXPECT_NE(at(listing, 0).find("serial=2986"), std::string::npos) << at(listing, 0);
	EXPECT_NE(at(listing, 1984).find("type=4"), std::string::npos);
	std::string backup;
	platDirList(
		dir.c_str(),
		[](const char *name, s32, void *user) -> s32 {
			if (strncmp(name, "eeprom.bin.bak-", 15) == 0) {
				*(std::string *)user = name;
			}
			return 0;
		},
		&backup);
	ASSERT_FALSE(backup.empty());
	EXPECT_EQ(pakfix::readFile(dir + "/" + backup), first);
	// The sample name serves for its length: 15 characters of prefix and 16 of time stamp. The
	// year starts at position 15, and four-digit years compare correctly as strings.
	EXPECT_EQ(backup.size(), strlen("eeprom.bin.bak-20261217T224000Z"));
	EXPECT_GE(backup.substr(15, 4), std::string("2025")) << "a calendar time";
}

/* Loads the image file again and repairs it, as a start does before refilling the slots. */
s32 repairFromFile(PakTest *t)
{
	(void)t;
	// Clearing the array and the loaded flag forces a fresh load; otherwise the repair would work
	// on the copy from before the damage. The result is 0 for a repaired image and -1 when the
	// repair gave up.
	memset(eeprom, 0, sizeof(eeprom));
	eepromLoaded = 0;
	return pakRepairFilesystem(PAK_EEPROM);
}

// Two stages are checked apart. The repair turns the damaged slot into a blank (type 2) of the
// same length, 176 for a game slot and 96 for a player slot; the next start fills that blank with
// a new slot of the lost kind. The unchanged serial shows that the file system was not recreated.
TEST_F(Pak, DamagedFilesBecomeBlanksAndTheSlotsAreRefilled)
{
	// Each case damages a fresh image with the python tool, repairs it, then starts again.
	const struct {
		const char *what;
		int offset;
		const char *fields;
		int blankLen;
		int type;
	} cases[] = {
		{ "header checksum", 1280, "badsum=1", 176, 128 },
		{ "write not completed", 1456, "complete=0", 176, 128 },
		{ "foreign serial", 320, "serial=77", 96, 32 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		platRemove(imagePath().c_str());
		restart();
		const std::string before = at(list(), c.offset);
		damage(c.offset, c.fields);
		ASSERT_EQ(repairFromFile(this), 0);
		const std::string line = at(list(), c.offset);
		EXPECT_NE(line.find(" type=2 "), std::string::npos) << line;
		EXPECT_NE(line.find(" filelen=" + std::to_string(c.blankLen) + " "), std::string::npos) << line;
		EXPECT_EQ(pakGetSerial(PAK_EEPROM), 0x1ABA);

		restart();
		const std::string refilled = at(list(), c.offset);
		EXPECT_NE(refilled.find(" type=" + std::to_string(c.type) + " "), std::string::npos) << refilled;
		EXPECT_NE(refilled.find(" serial=6842 "), std::string::npos) << refilled;
		EXPECT_NE(refilled, before) << "a new slot under a new id";
		EXPECT_EQ(idsOf((u32)c.type).size(), 5u);
	}
}

// Generation 5 beats 3 at either offset, so position decides only between equals, where the later
// slot wins. The loser becomes a blank of its full 176 bytes, not a free game slot.
TEST_F(Pak, RepairKeepsTheHigherGenerationOfTwoCopies)
{
	const struct {
		int gen1280, gen1456;
		int survivor;
	} cases[] = {
		{ 5, 3, 1280 },
		{ 3, 5, 1456 },
		{ 4, 4, 1456 }, // equal: the later one in the walk
	};
	for (const auto &c : cases) {
		platRemove(imagePath().c_str());
		restart();
		const u32 id = idsOf(PAKFILETYPE_GAM)[1];
		// Two complete copies of one id, as a save stopped before freeing its old slot leaves them.
		damage(1280, "gen=" + std::to_string(c.gen1280));
		damage(1456, "id=" + std::to_string(id) + " gen=" + std::to_string(c.gen1456));
		ASSERT_EQ(repairFromFile(this), 0);
		const auto listing = list();
		const int loser = c.survivor == 1280 ? 1456 : 1280;
		EXPECT_NE(at(listing, c.survivor).find(" id=" + std::to_string(id) + " "), std::string::npos)
			<< at(listing, c.survivor);
		EXPECT_NE(at(listing, loser).find(" type=2 "), std::string::npos) << at(listing, loser);
		EXPECT_NE(at(listing, loser).find(" filelen=176 "), std::string::npos) << at(listing, loser);
	}
}

// A wrong checksum costs one slot, but here the type or a length itself cannot be used. The repair
// returns -1 and the start has to recreate everything. Offset 704 is the first MPG slot.
TEST_F(Pak, BadLengthsAreBadHeadersAndForceRecreation)
{
	for (const char *fields : { "bodylen=5", "filelen=0", "filelen=512", "type=3" }) {
		SCOPED_TRACE(fields);
		platRemove(imagePath().c_str());
		restart();
		damage(704, fields);
		useArgs({});
		pakEmptyHeaderCache(PAK_EEPROM);
		pakfileheader h;
		EXPECT_EQ(pakReadHeaderAtOffset(PAK_EEPROM, 704, &h), PAKERR_BADHEADER);
		EXPECT_EQ(pakRepairFilesystem(PAK_EEPROM), -1);
		restart();
		EXPECT_EQ(pakGetSerial(PAK_EEPROM), 2986) << "recreated";
		EXPECT_EQ(idsOf(PAKFILETYPE_MPG).size(), 5u);
	}
}

TEST_F(Pak, AllocatorPassesOverABlankTooShortForTheFile)
{
	restart();
	// The free boss slot at 112 becomes two blanks of 48 and 64 bytes; a new
	// boss slot (112 bytes) taken at 112 would run into the player slot at 224.
	damage(112, "type=2 filelen=48 bodylen=32 occupied=0");
	// These bytes were body content of the old slot, so a complete header has to be given. 112 +
	// 48 = 160 and 160 + 64 = 224: the two blanks fill the old slot exactly and the walk still
	// arrives at the player slot.
	damage(160, "type=2 filelen=64 bodylen=48 occupied=0 id=100 gen=1 serial=6842 complete=1 version=0");
	restart();
	const auto listing = list();
	EXPECT_NE(at(listing, 112).find(" type=2 "), std::string::npos) << at(listing, 112);
	EXPECT_NE(at(listing, 112).find(" filelen=48 "), std::string::npos) << at(listing, 112);
	EXPECT_NE(at(listing, 224).find(" type=32 "), std::string::npos) << at(listing, 224);
	EXPECT_EQ(idsOf(PAKFILETYPE_MPP).size(), 5u);
	EXPECT_EQ(idsOf(PAKFILETYPE_BOS).size(), 1u) << "no room left for the second boss slot";
	EXPECT_TRUE(mempakIsReady(PAK_EEPROM));
}

TEST_F(Pak, RepairLooksPastBlanks)
{
	restart();
	// This blank comes before 1632 in the walk, so a repair that stopped at blanks would leave the
	// incomplete file as it is.
	damage(1280, "type=2 bodylen=160 occupied=0");
	damage(1632, "complete=0");
	ASSERT_EQ(repairFromFile(this), 0);
	const std::string line = at(list(), 1632);
	EXPECT_NE(line.find(" type=2 "), std::string::npos) << "the incomplete file after the blank is blanked too: " << line;
}

// 528 bytes are three game slots, so the refill puts headers at 1104, 1280 and 1456, right where
// the old header lies. If splitting the blank left that header readable, the id of game[3] would
// be carried twice.
TEST_F(Pak, SplitBlankNeverBringsBackAnOldHeader)
{
	restart();
	const std::vector<u32> game = idsOf(PAKFILETYPE_GAM);
	// 1104-1631 becomes one blank; inside it the old header at 1456 is made
	// to carry the id of the live file at 1632.
	damage(1456, "id=" + std::to_string(game[3]));
	damage(1104, "type=2 filelen=528 bodylen=512 occupied=0");
	restart();
	const std::vector<u32> after = idsOf(PAKFILETYPE_GAM);
	ASSERT_EQ(after.size(), 5u);
	for (u32 id : after) {
		s32 copies = 0;
		for (u32 other : idsOf(PAKFILETYPE_ALL)) {
			copies += other == id;
		}
		EXPECT_EQ(copies, 1) << "id " << id;
	}
	EXPECT_EQ(at(list(), 1456).find(" id=" + std::to_string(game[3]) + " "), std::string::npos) << at(list(), 1456);
}

// With the terminator moved up to 112, the start finds one boss slot and no other kind. It adds
// what each kind lacks, so the layout equals a fresh one while the boss file keeps its id and
// content.
TEST_F(Pak, InitialSlotsAreAddedToWhatIsThere)
{
	restart();
	const std::string boss = at(list(), 0);
	// Only the boss file is left, the terminator right after it.
	damage(112, "type=4 bodylen=240 filelen=256 occupied=0");
	restart();
	pakfix::expectFreshLayout(list(), 6842);
	EXPECT_EQ(at(list(), 0), boss) << "the boss file is kept; one more boss slot and the full other kinds follow";
}

TEST_F(Pak, MoreHeadersThanTheCacheHoldsStillRead)
{
	restart();
	// The game slots give way to 55 blanks of 16 bytes before the terminator.
	pakfix::tool(QV_PYTHON3, "blanks '" + imagePath() + "' '" + imagePath() + "' 1104 55 16");
	restart();
	EXPECT_TRUE(mempakIsReady(PAK_EEPROM));
	// 55 * 16 = 880 bytes reach from 1104 exactly to the terminator at 1984. With the 12 slots
	// before them and the terminator that makes 68 headers, more than the cache takes, and the
	// length and id lists below must still come out right.
	EXPECT_EQ(g_Paks[PAK_EEPROM].headercachecount, PAK_HEADERCACHE_MAX - 1) << "the cache is full";
	u32 len = 0;
	EXPECT_EQ(pakGetFilesystemLength(PAK_EEPROM, &len), 0);
	EXPECT_EQ(len, 2240u);
	EXPECT_EQ(idsOf(PAKFILETYPE_BLANK).size(), 55u) << "every header is walked with the cache full";
	EXPECT_EQ(idsOf(PAKFILETYPE_MPP).size(), 5u);
}

TEST_F(Pak, UnwritableSaveFolderGives130AndMemoryEqualsTheFile)
{
	restart();
	const u32 id = idsOf(PAKFILETYPE_GAM)[0];
	const std::string before = image();
	// Root writes anywhere: the check runs under another effective user.
	const bool root = geteuid() == 0;
	if (root) {
		ASSERT_EQ(seteuid(65534), 0);
	} else {
		chmod(dir.c_str(), 0555);
	}
	const std::vector<u8> body = gameBody(77);
	// The result is kept and checked once the rights are back, since a failed ASSERT in between
	// would leave later tests with the other user or a locked folder.
	const s32 r = pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_GAM, body.data(), nullptr, nullptr);
	if (root) {
		ASSERT_EQ(seteuid(0), 0);
	} else {
		chmod(dir.c_str(), 0755);
	}
	EXPECT_EQ(r, PAKERR_EEPROMWRITE);
	EXPECT_EQ(image(), before);
	// Memory must not run ahead of the file, or the read below would deliver a save that the next
	// start could not find.
	EXPECT_EQ(std::string((const char *)eeprom, sizeof(eeprom)), before);
	u8 buf[240];
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, buf, 0, sizeof(buf)), PAKERR_NODATA) << "no save reported";
}

TEST_F(Pak, DeviceAnswers)
{
	restart();
	EXPECT_EQ(pakGetBlockSize(PAK_EEPROM), 16);
	EXPECT_EQ(pakGetQvNumBlocks(PAK_EEPROM), 128);
	EXPECT_EQ(pakGetQvNumPages(PAK_EEPROM), 8);
	// 91 bytes plus the 16-byte header are 107, rounded up to 112 on the EEPROM with its 16-byte
	// blocks and to 128 on a controller slot.
	EXPECT_EQ(pakGetAlignedFileLenByBodyLen(PAK_EEPROM, 91), 112u);
	EXPECT_EQ(pakGetAlignedFileLenByBodyLen(0, 91), 128u);
	EXPECT_EQ(pak0f1167d8(0), PAKERR_NOPAK) << "controller slots hold no memory pak";
	EXPECT_EQ(pakCanFitCameraFileInPak(PAK_EEPROM), 0);

	paknotestate note = {};
	EXPECT_EQ(pakQueryNoteState(PAK_EEPROM, 0, &note), PAKERR_OK);
	EXPECT_EQ(note.file_size, 2048u);
	EXPECT_EQ(pakQueryNoteState(PAK_EEPROM, 1, &note), PAKERR_NONOTE);
	u8 rw[16];
	EXPECT_EQ(pakReadWriteBlock(PAK_EEPROM, nullptr, 0, 2, 0, 16, rw), PAKERR_EEPROMFLAG);

	// Device 1 poses as a ready memory pak with the same serial, and the search still answers with
	// the EEPROM.
	g_Paks[1].type = PAKTYPE_MEMORY;
	g_Paks[1].state = PAKSTATE_READY;
	g_Paks[1].serial = g_Paks[PAK_EEPROM].serial;
	EXPECT_EQ(pakFindBySerial((s32)g_Paks[PAK_EEPROM].serial), PAK_EEPROM);
	g_Paks[1].type = PAKTYPE_NONE;
	EXPECT_EQ(pakFindBySerial(999), -1);

	g_PakHasEeprom = 0;
	EXPECT_EQ(pakQueryNoteState(PAK_EEPROM, 0, &note), PAKERR_NOEEPROM);
	EXPECT_EQ(pakReadWriteBlock(PAK_EEPROM, nullptr, 0, 0, 0, 16, rw), PAKERR_NOEEPROM);
	g_PakHasEeprom = 1;
}

TEST(PakNames, FontCodesAndBitflags)
{
	// The first two rows differ only in len: code 53 yields two apostrophes, and a len of 4 cuts
	// the text after the first. In the third row code 0 ends the text, so the 30 behind it is not
	// converted.
	const struct {
		std::vector<u8> codes;
		s32 len;
		const char *text;
	} cases[] = {
		{ { 15, 16, 26, 53 }, 4, " 0A'" },
		{ { 15, 16, 26, 53 }, 5, " 0A''" },
		{ { 42, 40, 43, 47, 0, 30 }, 6, "QORV" },
		{ { 66, 200, 1 }, 3, "***" },
		{ { 65, 64 }, 2, "@?" },
	};
	for (const auto &c : cases) {
		char text[16];
		// The filler exposes a missing terminator: the comparison would run on into the #
		// characters.
		memset(text, '#', sizeof(text));
		pakTovanFontCodeToAscii(c.codes.data(), text, c.len);
		EXPECT_STREQ(text, c.text);
	}

	u8 flags[10];
	// Byte 9 holds flags 72 to 79. Flag 79 is outside the range and keeps its 1, which leaves
	// 0x80. Flag 10 is bit 2 of byte 1, so setting it gives 0x04.
	memset(flags, 0xFF, sizeof(flags));
	pakClearAllBitflags(flags);
	EXPECT_EQ(flags[0], 0);
	EXPECT_EQ(flags[9], 0x80) << "flags 0-78 only";
	pakSetBitflag(10, flags, 1);
	EXPECT_EQ(flags[1], 0x04);
	EXPECT_EQ(pakHasBitflag(10, flags), 1);
	pakSetBitflag(10, flags, 0);
	EXPECT_EQ(pakHasBitflag(10, flags), 0);
}

} // namespace

namespace {

// The generation has 9 bits, so 511 + 1 becomes 0. The old slot gives up the id in the same save,
// so the next start finds a single carrier and has no 0 to weigh against 511, a comparison the new
// data would lose.
TEST_F(Pak, SaveAtTheLastGenerationWrapsAndStaysReadable)
{
	restart();
	const u32 id = idsOf(PAKFILETYPE_GAM)[0];
	damage(1104, "gen=511");
	restart();
	const std::vector<u8> body = gameBody(21);
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)id, PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_OK);
	EXPECT_EQ(headerOf(id).generation, 0u) << "9 bits";
	restart();
	EXPECT_EQ(pakGetSerial(PAK_EEPROM), 0x1ABA);
	EXPECT_EQ(idsOf(PAKFILETYPE_GAM).size(), 5u);
	u8 back[220];
	ASSERT_EQ(pakReadBodyAtGuid(PAK_EEPROM, (s32)id, back, 0, sizeof(back)), PAKERR_OK);
	EXPECT_EQ(memcmp(back, body.data(), body.size()), 0);
}

} // namespace
