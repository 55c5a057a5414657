/*
 * Model definitions of setup objects: numbers outside the table and
 * catalog misses are skipped with their warning, a non-public handle under
 * the source-only policy ends the program, and a definition whose nodes
 * lack their read-only data stays loaded with its PARTIAL line.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vector>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/setup_modeldef.h"
#include "lib/model.h"
#include "log_fixture.h"

namespace {

TEST(SetupModeldef, NumbersOutsideTheTableAndCatalogMissesAreSkipped)
{
	assetCatalogInit();
	for (s32 modelnum : {-1, 473, 5}) {
		SCOPED_TRACE(modelnum);
		LogMark mark;
		EXPECT_EQ(setupLoadModeldef(modelnum), 0);
		const std::string line = "FIX-B.2: modelnum " + std::to_string(modelnum) + " missing catalog entry -- entity skipped";
		EXPECT_EQ(mark.count(line.c_str()), 1u);
	}
	EXPECT_EQ(g_ModelStates[5].modeldef, nullptr);
}

TEST(SetupModeldefDeathTest, SourceOnlyPolicyRefusesANonPublicHandle)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				assetSourceDebugSetOnlyType(ASSET_MODEL);
				asset_data_handle_t rom = {};
				setupModelHandlePassesSourceOnlyCheck(7, "base:crate", rom);
				exit(0);
			},
			[](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
			"ASSET.SOURCE_ONLY: Model 'base:crate' setup modeldef");
}

/* A definition block: the modeldef, its nodes, and the read-only data of some of them inside the block. */
struct Block {
	alignas(16) u8 bytes[1024] = {};
	modeldef *def = (modeldef *)bytes;

	modelnode *node(int i)
	{
		return (modelnode *)(bytes + 64 + 64 * i);
	}
};

TEST(SetupModeldef, NodesWithoutReadOnlyDataGiveThePartialLine)
{
	Block b;
	b.def->blocklen = sizeof(b.bytes);
	// root (type 1) -> [distance without data, reorder inside, toggle past the block, dl] ; the reorder has a bbox child.
	modelnode *root = b.node(0), *dist = b.node(1), *reorder = b.node(2), *toggle = b.node(3), *dl = b.node(4),
			*bbox = b.node(5);
	root->type = 1;
	dist->type = 8;
	reorder->type = 9;
	reorder->rodata = (modelrodata *)(b.bytes + 512);
	toggle->type = 18;
	toggle->rodata = (modelrodata *)(b.bytes + sizeof(b.bytes) - 8); // 16 bytes needed, 8 left
	dl->type = 24;
	bbox->type = 10;
	bbox->rodata = (modelrodata *)(b.bytes + 600);
	root->child = dist;
	for (modelnode *n : {dist, reorder, toggle, dl}) {
		n->parent = root;
	}
	dist->next = reorder;
	reorder->next = toggle;
	toggle->next = dl;
	reorder->child = bbox;
	bbox->parent = reorder;
	b.def->rootnode = root;

	LogMark mark;
	setupValidateModeldefRodata(12, b.def, 0x1a2, nullptr);
	EXPECT_EQ(mark.count("MODEL.RODATA.LOAD: PARTIAL modelnum=12 fileid=0x01a2 id=<unknown> nodes=6 bad=2 reorder=1 "
						 "distance=1 toggle=1 bbox=1 dl=1 -- ticks of this model will skip bad nodes"),
			1u);
	EXPECT_EQ(mark.count("MODEL.RODATA.MISS: site=LoadValidate"), 2u);
	EXPECT_EQ(mark.count("reason=NULL"), 1u);
	EXPECT_EQ(mark.count("reason=page-unmapped"), 1u);

	// All data in place: no line.
	dist->rodata = (modelrodata *)(b.bytes + 700);
	toggle->rodata = (modelrodata *)(b.bytes + 800);
	LogMark clean;
	setupValidateModeldefRodata(12, b.def, 0x1a2, "base:crate");
	EXPECT_EQ(clean.count("MODEL.RODATA"), 0u);
}

} // namespace
