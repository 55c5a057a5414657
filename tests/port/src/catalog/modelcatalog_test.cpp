/*
 * The model catalog on small installed tables: the metadata build, the
 * validated load of each refusal kind (falling back, warned again without a
 * reload), the scale clamp, 0-part bodies and heads, out-of-range numbers,
 * id validation and the thumbnail ring.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>

#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "assetprovider.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "modelcatalog.h"

namespace {

// Counts loader calls per file number, so a test can tell a remembered result from a second load.
// SetUp clears it. Indexing with [] inserts a zero entry for a number not yet present.
std::map<s32, s32> s_Loads; // file number -> loads
modeldef s_Defs[8];
modelnode s_Node;
// Only the address matters here: it gives the models a non-null skeleton pointer, and nothing in
// these tests fills in a skeleton behind it.
alignas(16) unsigned char s_SkelStore[256];
skeleton *const k_Skel = (skeleton *)s_SkelStore;

s32 s_Requests = 0, s_Frees = 0;
bool s_Ready = false;
u32 s_Tex = 0;

} // namespace

/* The loader: file numbers 0x500 + k give the model of row k; 0x5ff is refused as the file loader would. */
extern "C" struct modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t h, s32 filenum)
{
	(void)h;
	// Counted before the refusal below, so a refused file still shows as one load.
	s_Loads[filenum]++;
	if (filenum == 0x5ff) {
		// The words after "refused: " come back in the catalog's own line for body 5, so this text
		// and that expected row must change together.
		sysLogPrintf(LOG_WARNING, "MODELDEF: file %d refused: display list opcode unknown at 0x40", filenum);
		return nullptr;
	}
	// For example 0x504 gives k = 4 and the fifth model, while 0x5ff would give 255, outside the
	// eight.
	const s32 k = filenum - 0x500;
	return k >= 0 && k < 8 ? &s_Defs[k] : nullptr;
}

extern "C" s32 qvguiCharPreviewIsReady(void)
{
	return s_Ready ? 1 : 0;
}

extern "C" u32 qvguiCharPreviewBakeToTexture(void)
{
	// Zero stands for a failed bake; any other value becomes the entry's texture id.
	return s_Tex;
}

extern "C" void qvguiCharPreviewRequest(const char *headId, const char *bodyId)
{
	(void)headId;
	(void)bodyId;
	s_Requests++;
}

extern "C" void qvguiCharPreviewFreeTexture(u32 texId)
{
	(void)texId;
	s_Frees++;
}

namespace {

const head_authored_record_t k_Heads[] = {
	{"base:h0", 0, 0, 1, 1, 13, 0x503, 1.0f, 1.0f}, // no parts, scale -2: clamped, still usable
};
// The second value is the catalog index the tests use, 4 to 9 here. The fifth value (1, 2 or 9) is
// what sets the bodies apart in the compatibility checks. Body 4 has to stay valid, because it is
// also the fallback for the others.
const body_authored_record_t k_Bodies[] = {
	{"base:b4", 4, 1, 0, 1, 1, 170, 0x500, 1.0f, 1.0f, 0},  // valid
	{"base:b5", 5, 1, 0, 1, 2, 170, 0x5ff, 1.0f, 1.0f, 0},  // refused by the loader
	{"base:b6", 6, 1, 0, 1, 1, 170, 0x501, 1.0f, 1.0f, 0},  // no parts
	{"base:b7", 7, 1, 0, 1, 1, 170, 0x5f0, 1.0f, 1.0f, 0},  // no handle
	{"base:b8", 8, 1, 0, 1, 1, 170, 0x502, 1.0f, 1.0f, 0},  // no skeleton
	{"base:b9", 9, 1, 0, 1, 9, 170, 0x504, 1.0f, 1.0f, 0},  // 600 parts
};

class ModelCatalog : public ::testing::Test {
protected:
	// Order matters: the authored tables and models are in place first, then the asset entries are
	// registered, and catalogInit runs last over all of it.
	void SetUp() override
	{
		m_heads = g_HeadData;
		m_headCount = g_HeadDataCount;
		m_bodies = g_BodyData;
		m_bodyCount = g_BodyDataCount;
		g_HeadData = k_Heads;
		g_HeadDataCount = 1;
		g_BodyData = k_Bodies;
		// Must equal the number of rows in k_Bodies. The registration loop below walks the array
		// itself, so a new row without a new count would be registered but left out of the table.
		g_BodyDataCount = 6;
		s_Loads.clear();
		memset(s_Defs, 0, sizeof(s_Defs));
		// Every model starts out acceptable; the lines after the loop then spoil one property
		// each. The index is the file number minus 0x500, so s_Defs[1] belongs to body 6, [2] to
		// body 8, [3] to the head and [4] to body 9.
		for (modeldef &d : s_Defs) {
			d.skel = k_Skel;
			d.rootnode = &s_Node;
			d.numparts = 3;
			d.scale = 0.5f;
		}
		s_Defs[1].numparts = 0;
		s_Defs[2].skel = nullptr;
		s_Defs[3].numparts = 0;
		s_Defs[3].scale = -2.0f;
		s_Defs[4].numparts = 600;

		assetCatalogInit();
		// Each test runs in a process of its own, side by side: one file each, never rewritten under a reader.
		m_file = ::testing::TempDir() + "modelcatalog_model_" + std::to_string(getpid()) + ".bin";
		FILE *f = fopen(m_file.c_str(), "wb");
		// A fatal failure here skips the test body, but TearDown still runs and puts the tables
		// back.
		ASSERT_NE(f, nullptr);
		// The content is arbitrary, since the loader above ignores the handle it is given.
		fputs("model bytes", f);
		fclose(f);
		for (const body_authored_record_t &b : k_Bodies) {
			// Body 7 is left unregistered, so it has no handle and ends as MISSING rather than
			// INVALID.
			if (b.filenum == 0x5f0) {
				continue;
			}
			asset_entry *e = assetCatalogRegisterBody(b.catalog_id, b.bodynum, 0, 0, 0);
			e->source_filenum = b.filenum;
			e->source.primary = fileProviderHandle(m_file.c_str());
		}
		asset_entry *e = assetCatalogRegisterHead("base:h0", 0, 0);
		e->source_filenum = 0x503;
		e->source.primary = fileProviderHandle(m_file.c_str());
		catalogInit();
	}
	void TearDown() override
	{
		remove(m_file.c_str());
		g_HeadData = m_heads;
		g_HeadDataCount = m_headCount;
		g_BodyData = m_bodies;
		g_BodyDataCount = m_bodyCount;
	}
	const head_authored_record_t *m_heads = nullptr;
	s32 m_headCount = 0;
	const body_authored_record_t *m_bodies = nullptr;
	s32 m_bodyCount = 0;
	std::string m_file;
};

TEST_F(ModelCatalog, MetadataFromTheAuthoredTablesWithoutLoading)
{
	// Indexes run to the highest body number, 9, so the count is 10 although only seven rows
	// exist.
	EXPECT_EQ(catalogGetCount(), 10);
	EXPECT_TRUE(s_Loads.empty());
	const modelcatalog_entry_t *h = catalogGetEntry(0);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(h->filenum, 0x503);
	EXPECT_EQ(h->status, MODELCAT_STATUS_UNCHECKED);
	const modelcatalog_entry_t *b = catalogGetEntry(4);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->category, 1);
	EXPECT_EQ(b->canvaryheight, 1);
	EXPECT_STREQ(catalogGetName(4), "Model 4");
	EXPECT_STREQ(catalogGetName(10), "Unknown");
	EXPECT_EQ(catalogGetEntry(10), nullptr);
	// Types equal or both in 1..2.
	EXPECT_EQ(catalogIsHeadBodyCompatible(0, 4), 1);
	EXPECT_EQ(catalogIsHeadBodyCompatible(0, 5), 1);
	EXPECT_EQ(catalogIsHeadBodyCompatible(0, 9), 0);
	EXPECT_EQ(catalogIsHeadBodyCompatible(0, 300), 0);
}

TEST_F(ModelCatalog, EachRefusalKindFallsBackAndIsWarnedAgainWithoutAReload)
{
	struct Row {
		s32 body;
		u8 status;
		const char *line;
	} rows[] = {
		{4, MODELCAT_STATUS_VALID, "CATALOG: [  4] file 0x0500 -- OK (scale=0.50, parts=3)"},
		{5, MODELCAT_STATUS_INVALID,
				"CATALOG: model index 5 (file 0x05ff) refused: display list opcode unknown at 0x40 \xE2\x80\x94 marking "
				"INVALID. This is likely a corrupt mod model."},
		{6, MODELCAT_STATUS_INVALID,
				"CATALOG: [  6] file 0x0501 \xE2\x80\x94 body numparts=0 (INVALID, bodies require skeletal parts)"},
		{7, MODELCAT_STATUS_MISSING, "CATALOG: [  7] file 0x05f0 -- not in ROM data (MISSING)"},
		{8, MODELCAT_STATUS_INVALID, "CATALOG: [  8] file 0x0502 \xE2\x80\x94 skel is NULL (INVALID)"},
		{9, MODELCAT_STATUS_INVALID, "CATALOG: [  9] file 0x0504 \xE2\x80\x94 numparts=600 out of range (INVALID)"},
	};
	// The valid row comes first, so body 4 has already been checked when the later rows fall back
	// on it.
	for (const Row &r : rows) {
		LogMark mark;
		const s32 want = r.status == MODELCAT_STATUS_VALID ? r.body : MODELCAT_FALLBACK_BODY;
		EXPECT_EQ(catalogGetSafeBody(r.body), want) << r.body;
		EXPECT_EQ(catalogGetEntry(r.body)->status, r.status) << r.body;
		EXPECT_EQ(mark.matching(r.line).size(), 1u) << r.line;
		if (r.status != MODELCAT_STATUS_VALID) {
			const std::string fb = std::string("CATALOG: FALLBACK: body ") + std::to_string(r.body) + " is " +
					(r.status == MODELCAT_STATUS_MISSING ? "MISSING" : "INVALID") + ", using basegame body 4";
			EXPECT_EQ(mark.matching(fb.c_str()).size(), 1u) << fb;
			// Again: warned again, not loaded again.
			const std::map<s32, s32> before = s_Loads;
			LogMark again;
			EXPECT_EQ(catalogGetSafeBody(r.body), 4);
			EXPECT_EQ(again.matching(fb.c_str()).size(), 1u);
			// Comparing the whole map also catches a reload of the fallback body, not just of the
			// refused one.
			EXPECT_EQ(s_Loads, before);
		}
	}
	EXPECT_EQ(s_Loads[0x5ff], 1);
	// Uses count() because [] would insert the very entry whose absence is being checked.
	EXPECT_EQ(s_Loads.count(0x5f0), 0u);
}

TEST_F(ModelCatalog, HeadScaleClampedZeroPartsAllowedAndOutOfRange)
{
	LogMark mark;
	EXPECT_EQ(catalogGetSafeHead(0), 0);
	const modelcatalog_entry_t *h = catalogGetEntry(0);
	EXPECT_EQ(h->status, MODELCAT_STATUS_CLAMPED);
	EXPECT_FLOAT_EQ(h->correctedScale, 1.0f);
	// The correction is written into the loaded model as well as the catalog entry.
	EXPECT_FLOAT_EQ(s_Defs[3].scale, 1.0f);
	EXPECT_EQ(mark.matching("CATALOG: [  0] file 0x0503 \xE2\x80\x94 degenerate scale -2.0000, setting to 1.0").size(), 1u);
	EXPECT_EQ(catalogGetSafeHead(300), 3);
	EXPECT_EQ(mark.matching("CATALOG: FALLBACK: head 300 out of range [0,10), using basegame head 3").size(), 1u);
	EXPECT_EQ(catalogGetSafeBody(-1), 4);
}

TEST_F(ModelCatalog, IdsFallBackToTheBaseGamePair)
{
	const char *ok = "base:b4";
	// Compares pointers: an accepted id comes back as the caller's own string. The fallbacks below
	// are compared by text.
	EXPECT_EQ(catalogValidateBodyId(ok), ok);
	// The list covers null, empty, unregistered, a head given as a body, and a registered body
	// whose model is refused. The cast lets the list deduce one element type.
	for (const char *bad : {(const char *)nullptr, "", "base:unknown", "base:h0", "base:b5"}) {
		EXPECT_STREQ(catalogValidateBodyId(bad), "base:vantis_combat") << (bad ? bad : "(null)");
	}
	EXPECT_STREQ(catalogValidateHeadId("base:b4"), "base:head_vantis_combat");
	const char *h0 = "base:h0";
	EXPECT_EQ(catalogValidateHeadId(h0), h0);
	char head[8];
	const char *body = catalogValidateBodyIdPaired("base:b5", head, sizeof(head));
	ASSERT_NE(body, nullptr);
	// A length below 8 means the terminator lies inside the buffer.
	EXPECT_LT(strlen(head), sizeof(head)); // cut to the capacity
}

TEST_F(ModelCatalog, ThumbnailRingHoldsAtMost255)
{
	// SetUp does not reset these counters.
	s_Requests = s_Frees = 0;
	s_Ready = true;
	s_Tex = 0; // bakes fail: every queued number is rendered once
	for (s32 i = 0; i < 256; i++) {
		// The same index can be queued repeatedly because its texture id stays 0 while bakes fail.
		catalogRequestThumbnail(0);
	}
	catalogRequestThumbnail(4); // no multiplayer index: not queued
	// At two polls per request, 255 requests need 510 polls; 600 leaves a margin.
	for (s32 i = 0; i < 600; i++) {
		catalogPollThumbnails();
	}
	EXPECT_EQ(s_Requests, 255);

	// Two polls for one request: the render starts, then bakes once the preview is ready.
	s_Requests = 0;
	s_Ready = false;
	s_Tex = 77;
	catalogRequestThumbnail(0);
	catalogPollThumbnails();
	EXPECT_EQ(s_Requests, 1);
	catalogPollThumbnails();
	// The preview is not ready yet, so this poll leaves the entry without a texture and the
	// request pending.
	EXPECT_EQ(catalogGetThumbnailTexId(0), 0u);
	s_Ready = true;
	catalogPollThumbnails();
	EXPECT_EQ(catalogGetThumbnailTexId(0), 77u);
	catalogRequestThumbnail(0); // baked already: not queued
	catalogPollThumbnails();
	EXPECT_EQ(s_Requests, 1);
	catalogFlushThumbnailQueue();
	// Counted from the start of the test, so the 255 failed bakes freed nothing and the flush
	// released just texture 77.
	EXPECT_EQ(s_Frees, 1);
	EXPECT_EQ(catalogGetThumbnailTexId(0), 0u);
}

} // namespace
