// The player record against records packed by the python golden writer, the
// counters' saturation, the control mode and the pak body's short piece.
#include <gtest/gtest.h>

#include "game/challenge.h"
#include "gamesettings.h"
#include "mprecord_fixture.h"

using MpPlayerFile = mprecord::Fresh;

// Compares the player record with bytes from mprecord::golden, which packs a JSON description of
// the same fields. Saving goes from g_PlayerConfigsArray through a savebuffer to bytes. Loading
// puts golden bytes into a savebuffer and reads them back into a player's entry. The tests cover
// the counters' upper limits, the control mode, the head and body, and a read cut short at a bit
// limit.
TEST_F(MpPlayerFile, PlayerRecordMatchesTheGoldenAndSaturatesItsCounters)
{
	mpplayerconfig &p = g_PlayerConfigsArray[1];
	snprintf(p.base.name, sizeof(p.base.name), "Vell\n");
	p.time = 0x1FFFFFFF; // past 28 bits
	p.base.mpheadnum = 3;
	p.base.mpbodynum = 4;
	p.base.displayoptions = 0x5A;
	// The limits checked below are the largest values of 20 bits for kills, 10 for accuracy, 30
	// for ammoused and 16 for survivormedals.
	p.kills = 2000000;
	p.deaths = 12;
	p.accuracy = 5000;
	p.ammoused = 0xFFFFFFFF;
	p.survivormedals = 70000;
	// Control mode 8 is not stored as such: the golden record has 0 in its place.
	p.controlmode = 8;
	p.options = 0xABC;
	// The sixth value has no place in the record, which lists five bytes for the gun functions.
	const u8 gunfuncs[6] = {0x81, 0x42, 0x24, 0x18, 0x07, 0};
	memcpy(p.gunfuncs, gunfuncs, sizeof(gunfuncs));
	// Player 1 completes challenge 0 with one player, and below challenge 29 with four: the pairs
	// [0,1] and [29,4] of the golden record.
	challengeSetCompletedByPlayerWithNumPlayers(1, 0, 1, 1);
	challengeSetCompletedByPlayerWithNumPlayers(1, 29, 4, 1);

	savebuffer b;
	savebufferClear(&b);
	mpplayerfileSaveWad(1, &b);
	EXPECT_EQ((u32)MPPLAYERFILE_BITS, b.bitpos);
	// Saving also writes the clamped values back into the configuration, so memory and record
	// agree.
	EXPECT_EQ(1048575u, p.kills) << "the counter keeps its saturated value";
	EXPECT_EQ(268435455u, p.time);
	EXPECT_EQ(1023u, p.accuracy);
	EXPECT_EQ(1073741823u, p.ammoused);
	EXPECT_EQ(65535u, p.survivormedals);
	const auto want = mprecord::golden("player",
		"{\"name\":\"Vell\",\"time\":268435455,\"head\":3,\"body\":4,\"displayoptions\":90,\"kills\":1048575,"
		"\"deaths\":12,\"accuracy\":1023,\"ammoused\":1073741823,\"survivormedals\":65535,\"controlmode\":0,"
		"\"options\":2748,\"challenges\":[[0,1],[29,4]],\"gunfuncs\":[129,66,36,24,7],\"len\":93}");
	ASSERT_EQ(93u, want.size());
	EXPECT_EQ(mprecord::hexOf(want), mprecord::bytesOf(b, 93));
}

TEST_F(MpPlayerFile, PlayerRecordReadsBackAndControlModeEightNeedsExtendedControls)
{
	const auto rec = mprecord::golden("player",
		"{\"name\":\"Vell\",\"time\":1234,\"head\":2,\"body\":1,\"kills\":1048575,\"controlmode\":3,"
		"\"options\":7,\"challenges\":[[5,2]],\"gunfuncs\":[1,2,3,4,5]}");
	struct Case {
		s32 player;
		s32 ext;
		u8 mode;
	};
	// The record holds mode 3 in all three cases. Extended controls turn it into 8 for player 0,
	// while player 5 keeps 3.
	for (const Case c : {Case{0, 0, 3}, Case{0, 1, 8}, Case{5, 1, 3}}) {
		SCOPED_TRACE(c.player * 10 + c.ext);
		// Only players below 4 have their setting changed and restored. Player 5 reads entry 0
		// just to have a valid index.
		const s32 keep = g_PlayerExtCfg[c.player < 4 ? c.player : 0].extcontrols;
		if (c.player < 4) {
			g_PlayerExtCfg[c.player].extcontrols = c.ext;
		}
		savebuffer b;
		mprecord::loadInto(&b, rec);
		mpplayerfileLoadWad(c.player, &b, 1);
		const mpplayerconfig &p = g_PlayerConfigsArray[c.player];
		EXPECT_STREQ("Vell\n", p.base.name);
		EXPECT_EQ(1234u, p.time);
		EXPECT_EQ(2, p.base.mpheadnum);
		EXPECT_EQ(1048575u, p.kills);
		EXPECT_EQ(c.mode, p.controlmode);
		EXPECT_EQ(7, p.options);
		EXPECT_EQ(5, p.gunfuncs[4]);
		if (c.player < 4) {
			EXPECT_EQ(1, challengeIsCompletedByPlayerWithNumPlayers(c.player, 5, 2));
			g_PlayerExtCfg[c.player].extcontrols = keep;
		}
	}
}

TEST_F(MpPlayerFile, HeadAndBodyAreIgnoredUnlessTheReadIsFull)
{
	g_PlayerConfigsArray[2].base.mpheadnum = 9;
	const auto rec = mprecord::golden("player", "{\"name\":\"A\",\"head\":1,\"body\":1,\"kills\":5}");
	savebuffer b;
	mprecord::loadInto(&b, rec);
	// The last argument 0 asks for a partial read: the kills are taken, but head 9 survives the
	// record's head 1.
	mpplayerfileLoadWad(2, &b, 0);
	EXPECT_EQ(9, g_PlayerConfigsArray[2].base.mpheadnum);
	EXPECT_EQ(5u, g_PlayerConfigsArray[2].kills);
}

TEST_F(MpPlayerFile, ACapturedHeadWithoutItsFileBecomesHeadZero)
{
	// Past the last head that exists, so the number can only stand for a captured head, whose file
	// the test does not provide.
	const s32 beyond = mpGetNumHeads() + 3;
	ASSERT_LT(beyond, 128);
	const auto rec = mprecord::golden("player",
		"{\"name\":\"A\",\"head\":" + std::to_string(beyond) + ",\"guidfile\":5,\"guidserial\":77}");
	savebuffer b;
	mprecord::loadInto(&b, rec);
	mpplayerfileLoadWad(3, &b, 1);
	EXPECT_EQ(0, g_PlayerConfigsArray[3].base.mpheadnum);
}

TEST_F(MpPlayerFile, ThePakBodysShortPieceLeavesLaterFieldsAsTheyWere)
{
	// The pak keeps 78 bytes: the challenges past bit 624 and the gun functions are not in it.
	g_PlayerConfigsArray[0].gunfuncs[0] = 0x33;
	const auto rec = mprecord::golden("player", "{\"name\":\"A\",\"kills\":9,\"gunfuncs\":[255,255,255,255,7],\"len\":78}");
	savebuffer b;
	mprecord::loadInto(&b, rec);
	// The limit is in bits: 78 bytes are 624 bits. The kills lie before it, the gun functions
	// after it.
	mpplayerfileLoadWadLimited(0, &b, 1, 78 * 8);
	EXPECT_EQ(9u, g_PlayerConfigsArray[0].kills);
	EXPECT_EQ(0x33, g_PlayerConfigsArray[0].gunfuncs[0]);

	char name[16];
	// Starts at 1 so that the 0 expected below shows the call wrote it.
	u32 time = 1;
	mpplayerfileGetOverview(rec.data(), (u32)rec.size(), name, sizeof(name), &time);
	EXPECT_STREQ("A\n", name);
	EXPECT_EQ(0u, time);
}
