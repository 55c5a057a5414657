// Heads and bodies of the setup over the base lists (no mods): numbers of
// list indexes with their out-of-range answers, and a body's default head.
#include <gtest/gtest.h>

#include <string.h>

#include "assetcatalog_svc.h"
#include "game/mplayer.h"
#include "lib/model.h"
#include "lib/rng.h"

namespace {
/* A head number whose model definition the catalog answers with s_HeadDef (-1: the catalog's own answer). */
s32 s_HeadWithDef = -1;
modeldef s_HeadDef{};
} // namespace

extern "C" {
struct modeldef *__real_catalogGetHeadModeldef(s32 headnum);
struct modeldef *__wrap_catalogGetHeadModeldef(s32 headnum)
{
	if (s_HeadWithDef >= 0) {
		return headnum == s_HeadWithDef ? &s_HeadDef : nullptr;
	}
	return __real_catalogGetHeadModeldef(headnum);
}
}

namespace {

struct Heads : ::testing::Test {
	mpbody bodies[NUM_MPBODIES];
	mphead heads[NUM_MPHEADS];
	void SetUp() override
	{
		memcpy(bodies, g_MpBodies, sizeof(bodies));
		memcpy(heads, g_MpHeads, sizeof(heads));
		memset(g_MpBodies, 0, sizeof(bodies));
		memset(g_MpHeads, 0, sizeof(heads));
		g_MpBodies[3] = {44, 0, 77, 12};
		g_MpBodies[4] = {45, 0, 99, 0}; // a head number the list lacks
		g_MpHeads[5] = {77, 9};
	}
	void TearDown() override
	{
		memcpy(g_MpBodies, bodies, sizeof(bodies));
		memcpy(g_MpHeads, heads, sizeof(heads));
	}
};

} // namespace

TEST_F(Heads, ListIndexesGiveNumbersAndOutOfRangeReadsAsTheFallbacks)
{
	struct Case {
		s32 index, body, head, bodyfeature;
	};
	for (const Case c : {Case{3, 44, 0, 12}, Case{5, 0, 77, 0}, Case{NUM_MPBODIES, 86, 0, 0}, Case{-1, 86, 0, 0}}) {
		SCOPED_TRACE(c.index);
		EXPECT_EQ(c.body, mpGetBodyId(c.index));
		EXPECT_EQ(c.head, mpGetHeadId(c.index));
		EXPECT_EQ(c.bodyfeature, mpGetBodyRequiredFeature(c.index));
	}
	EXPECT_EQ(9, mpGetHeadRequiredFeature(5));
	EXPECT_EQ(3, mpGetMpbodynumByBodynum(44));
	EXPECT_EQ(0, mpGetMpbodynumByBodynum(999));
	EXPECT_EQ(5, mpGetNumKelnHeads());
	EXPECT_EQ(52, mpGetKelnHeadId(4));
	EXPECT_EQ(43, mpGetKelnHeadId(9));
	EXPECT_STREQ("", mpGetBodyName(500)) << "body 0's text, absent here";
}

TEST_F(Heads, ABodysDefaultHeadIsFoundInTheHeadList)
{
	EXPECT_EQ(5, mpDefaultHeadForBody(3));
	EXPECT_EQ(0, mpDefaultHeadForBody(4));
	EXPECT_EQ(0, mpDefaultHeadForBody(-2));

	mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	rngSetSeed(11);
	u8 head = 255, body = 255;
	mpFindUnusedHeadAndBody(&head, &body);
	EXPECT_LT(head, mpGetNumHeads());
	EXPECT_LT(body, mpGetNumBodies());
	mpParticipantPoolFree();
}

TEST_F(Heads, ARandomOrCustomHeadIsAnEntryOfTheHeadListWithItsModel)
{
	s_HeadWithDef = 77;
	struct Case {
		s32 index;
		bool found;
		s32 headnum;
	};
	// Entry 5 holds head 77, whose model the catalog has; entry 3 holds head 0, which it lacks.
	for (const Case c : {Case{5, true, 77}, Case{3, false, -1}, Case{NUM_MPHEADS + 3, false, -1}, Case{-1, false, -1}}) {
		SCOPED_TRACE(c.index);
		s32 headnum = 1234;
		EXPECT_EQ(c.found ? &s_HeadDef : nullptr, func0f18e57c(c.index, &headnum));
		EXPECT_EQ(c.headnum, headnum);
	}
	EXPECT_EQ(&s_HeadDef, func0f18e57c(5, nullptr)) << "the head number is optional";
	s_HeadWithDef = -1;
}

