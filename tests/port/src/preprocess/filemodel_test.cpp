/* Model file conversion and the model validator, on console-format models built from their records. */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "console_model.h"
#include "gbi.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "preprocess.h"
#include "romdata.h"

using namespace consolemodel;

namespace {

// Holds a conversion's buffer together with the length the converter reported. The block keeps the
// whole estimated capacity, so only the first size bytes are converted output, and a size of 0
// means the file was refused.
struct Converted {
	std::vector<u64> block; // 8-aligned for promotion
	u32 size = 0;
	u8 *bytes() { return (u8 *)block.data(); }
};

// Conversion happens in place: the console bytes go to the front of a zeroed buffer of the
// estimated size, and the converter overwrites them there.
Converted convert(const Bytes &src)
{
	Converted c;
	const u32 cap = romdataFileGetEstimatedSize((u32)src.size(), LOADTYPE_MODEL);
	// Division drops the remainder, so two extra words cover it and leave spare room: a cap of 100
	// gives 12 + 2 words, or 112 bytes.
	c.block.assign(cap / 8 + 2, 0);
	memcpy(c.bytes(), src.data(), src.size());
	preprocessModelFile(c.bytes(), (u32)src.size(), &c.size);
	return c;
}

// Reads one native 64-bit word. Before promotion, links are segment addresses, so callers mask the
// low 24 bits to get an offset in the block: 0x05000040 becomes 0x40.
u64 field(const u8 *b, u32 at)
{
	u64 v;
	memcpy(&v, b + at, 8);
	return v;
}

TEST(FileModel, ConvertedSampleValidatesAndPromotesToTheBuildersTree)
{
	const SampleModel s = sampleConsoleModel();
	Converted c = convert(s.bytes);
	ASSERT_GT(c.size, 0u);
	ASSERT_LE(c.size, romdataFileGetEstimatedSize((u32)s.bytes.size(), LOADTYPE_MODEL));
	u32 where = 0;
	EXPECT_EQ(modelValidateConvertedWhy(c.bytes(), c.size, &where), nullptr);

	modeldef *def = (modeldef *)c.bytes();
	// Promotion rewrites the block's links in place as pointers, so the tree can be walked through
	// the structs from here on. The display list address is not among them and is still decoded by
	// hand below.
	ASSERT_TRUE(modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)def, c.size));
	EXPECT_EQ(def->numparts, 2);
	EXPECT_EQ(def->nummatrices, 2);
	EXPECT_FLOAT_EQ(def->scale, 1.5f);
	ASSERT_NE(def->rootnode, nullptr);
	EXPECT_EQ(def->rootnode->type, 1);
	modelnode *pos = def->rootnode->child;
	ASSERT_NE(pos, nullptr);
	EXPECT_EQ(pos->type, 2);
	EXPECT_FLOAT_EQ(pos->rodata->position.pos.y, 20.0f);
	EXPECT_EQ(pos->rodata->position.mtxindexes[1], -1);
	// Parts sorted by number: 1 (root), 3 (position).
	EXPECT_EQ(modelGetPartNode(def, 0), def->rootnode);
	EXPECT_EQ(modelGetPartNode(def, 1), pos);
	modelnode *dl1 = pos->child, *dl2 = dl1->next;
	ASSERT_EQ(dl1->type, MODELNODETYPE_DL);
	ASSERT_EQ(dl2->type, MODELNODETYPE_DL);
	// One converted copy of the shared list, both records pointing at it, flagged.
	EXPECT_EQ((uintptr_t)dl1->rodata->dl.opagdl, (uintptr_t)dl2->rodata->dl.opagdl);
	EXPECT_EQ((uintptr_t)dl1->rodata->dl.opagdl & 1, 1u);
	// The mask drops both the segment byte and the flag in bit 0, so 0x05000101 would give offset
	// 0x100.
	const u8 *gdl = c.bytes() + ((uintptr_t)dl1->rodata->dl.opagdl & 0xFFFFFE);
	// A native command is two 8-byte words with the opcode in bits 24 to 31 of the first. Offset
	// 16 is therefore command 1, 24 is its address word, and 64 is command 4, the end of the list.
	EXPECT_EQ(field(gdl, 0) >> 24, 0xC0u);
	EXPECT_EQ(field(gdl, 16) >> 24, 0x04u);
	EXPECT_EQ(field(gdl, 24), 0x04000001u); // segment-4 vertex address, flagged
	EXPECT_EQ(field(gdl, 64) >> 24, 0xB8u);
	// Vertices swapped to native.
	const Vtx *v = dl1->rodata->dl.vertices;
	EXPECT_EQ(v[1].x, 10);
	EXPECT_EQ(v[1].y, 10);
	EXPECT_EQ(v[2].s, 64);
	// The toggle has no target; the bbox keeps its values.
	modelnode *star = dl2->next, *toggle = star->next, *bbox = toggle->next;
	EXPECT_EQ(star->type, MODELNODETYPE_STARGUNFIRE);
	EXPECT_EQ(toggle->rodata->toggle.target, nullptr);
	EXPECT_EQ(bbox->rodata->bbox.hitpart, 7);
	EXPECT_FLOAT_EQ(bbox->rodata->bbox.xmax, 20.0f);
}

TEST(FileModel, EdgeCasesOfTheLayout)
{
	const SampleModel s = sampleConsoleModel();
	Converted c = convert(s.bytes);
	ASSERT_GT(c.size, 0u);
	const u8 *b = c.bytes();
	// Texture configurations: the embedded one relinked to segment 5, the number kept in the low 32 bits.
	const u32 tex = (u32)field(b, 40) & 0xFFFFFF;
	// Entries are 16 bytes apart. Shifting the full 64-bit word also proves that nothing was left
	// in its upper half.
	EXPECT_EQ(field(b, tex) >> 24, 5u);
	EXPECT_EQ(field(b, tex + 16), 5u);
	// A node type without data (the star's toggle has data; the model definition's skeleton stays the id).
	EXPECT_EQ(field(b, 8), 0u);
	// The star gunfire's vertex block ends off a multiple of 8: its colours follow at the next one.
	modeldef *def = (modeldef *)c.bytes();
	ASSERT_TRUE(modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)def, c.size));
	// Follows the sample's links: root, position node, first display list, second display list,
	// star gunfire.
	modelnode *star = def->rootnode->child->child->next->next;
	ASSERT_EQ(star->type, MODELNODETYPE_STARGUNFIRE);
	EXPECT_EQ(star->rodata->stargunfire.unk00, 1);
	EXPECT_EQ(star->rodata->stargunfire.vertices[3].y, 12);
	EXPECT_GT(preprocessModelMarkerCount(), 20);

	// A node kind without data (11) keeps a data pointer of 0.
	Builder m;
	const uint32_t d = m.reserve(28, 16);
	const uint32_t root = m.node(11);
	const uint32_t junk = m.reserve(16);
	m.ptr(d, root);
	// The node is given a data address on purpose, so the 0 expected below shows that the
	// converter dropped it and did not merely copy a zero.
	m.link(root, junk, 0, 0, 0, 0);
	m.reserve(64, 8);
	Converted k = convert(m.b);
	ASSERT_GT(k.size, 0u);
	const u32 node = (u32)field(k.bytes(), 0) & 0xFFFFFF;
	EXPECT_EQ(field(k.bytes(), node) & 0xFFFF, 11u);
	EXPECT_EQ(field(k.bytes(), node + 8), 0u);
}

// Builds a definition, a part table and one all-zero 24-byte node per part. Each part takes 6
// table bytes, a 4-byte pointer and a 2-byte number, with the pointers first, so part 3 has its
// pointer at table + 12 and its node at nodes + 72.
Bytes s_zeroNodeModel(int parts, bool pastEnd)
{
	Builder m;
	const uint32_t def = m.reserve(28, 16);
	const uint32_t table = m.reserve((uint32_t)parts * 6);
	const uint32_t nodes = m.reserve((uint32_t)parts * 24);
	for (int i = 0; i < parts; i++) {
		m.ptr(table + 4 * (uint32_t)i, nodes + 24 * (uint32_t)i);
	}
	if (pastEnd) {
		// Replaces the first part's pointer with an offset 64 bytes beyond the last byte built.
		m.ptr(table, (uint32_t)m.b.size() + 64);
	}
	m.ptr(def, nodes);
	m.ptr(def + 8, table);
	m.u16(def + 12, (uint16_t)parts);
	return m.b;
}

TEST(FileModel, RefusesWhatCannotBeConverted)
{
	const SampleModel s = sampleConsoleModel();
	// A model of one long display list grows past the 1.7x estimate.
	Builder big;
	const uint32_t def = big.reserve(28, 16);
	const uint32_t node = big.node(24);
	const uint32_t data = big.reserve(24);
	// Commands double from 8 to 16 bytes, so these 2,001 take 16,008 bytes stored and 32,016
	// converted, more than the estimate allows.
	std::vector<std::pair<uint32_t, uint32_t>> cmds(2000, {0xE7000000u, 0});
	cmds.push_back({0xB8000000u, 0});
	const uint32_t gdl = big.append(buildConsoleGdl(cmds), 8);
	big.ptr(def, node);
	big.link(node, data, 0, 0, 0, 0);
	big.ptr(data, gdl);
	struct Case {
		const char *name;
		Bytes bytes;
		const char *line;
	} cases[] = {
		{"marker limit", s_zeroNodeModel(1100, false), "marker limit exceeded"},
		{"pointer past the file", s_zeroNodeModel(4, true), "item past the end of the file"},
		{"size past the estimate", big.b, "overflow when trying to preprocess model"},
		{"shorter than a definition", Bytes(20, 0), "refused"},
	};
	for (const Case &c : cases) {
		// Made before the conversion and anew for each case, so the count covers this case's lines
		// alone.
		LogMark log;
		Converted out = convert(c.bytes);
		EXPECT_EQ(out.size, 0u) << c.name;
		EXPECT_GE(log.count(c.line), 1u) << c.name;
	}
}

/* The converted sample with one change applied, and the check that must refuse it. */
TEST(FileModel, ValidatorRefusesEachBrokenRule)
{
	const SampleModel s = sampleConsoleModel();
	// This copy is never promoted: its links stay segment addresses, which the offsets below are
	// read from and the cases overwrite.
	const Converted good = convert(s.bytes);
	ASSERT_GT(good.size, 0u);
	const u8 *gb = (const u8 *)good.block.data();
	// Locate the first display-list node's data and its list.
	const u32 root = (u32)field(gb, 0) & 0xFFFFFF;
	const u32 pos = (u32)field(gb, root + 40) & 0xFFFFFF;
	const u32 dl1 = (u32)field(gb, pos + 40) & 0xFFFFFF;
	const u32 r = (u32)field(gb, dl1 + 8) & 0xFFFFFF;
	const u32 list = (u32)field(gb, r) & 0xFFFFFE;
	const u32 vtx = (u32)field(gb, r + 24) & 0xFFFFFF;
	auto put = [](std::vector<u8> &b, u32 at, u64 v) { memcpy(b.data() + at, &v, 8); };
	struct Case {
		const char *check;
		// A plain function pointer accepts only lambdas without captures, so the offsets and the
		// writer are passed as arguments.
		void (*apply)(std::vector<u8> &b, u32 list, u32 vtx, u32 r, u32 root, decltype(put) put);
	} cases[] = {
		{"unknown opcode", [](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) { p(b, l, 0x02000000); }},
		{"address in a segment models do not use",
				[](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) { p(b, l + 24, 0x09000001); }},
		{"vertex load past the vertex cache",
				[](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) { p(b, l + 16, 0x040F0000u | 60 * 12); }},
		{"vertex load outside the node's vertices",
				[](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) { p(b, l + 24, 0x04000001u + 12); }},
		{"vertex colour index past the colour table",
				[](std::vector<u8> &b, u32, u32 v, u32, u32, decltype(put)) { b[v + 7] = 0xFC; }},
		{"sub-list calls form a cycle",
				[](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) {
					// The first command becomes a sub-list call whose address is the start of the
					// same list, the shortest possible cycle.
					p(b, l, 0x06000000);
					p(b, l + 8, 0x05000001u | l);
				}},
		{"sub-list outside the block",
				[](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) {
					p(b, l, 0x06000000);
					p(b, l + 8, 0x05FFFFF1u);
				}},
		{"display list without an end in the block",
				[](std::vector<u8> &b, u32 l, u32, u32, u32, decltype(put) p) {
					for (u32 at = l; at + 16 <= b.size(); at += 16) {
						p(b, at, 0xE7000000);
						p(b, at + 8, 0);
					}
				}},
		{"record outside the block",
				[](std::vector<u8> &b, u32, u32, u32 rr, u32, decltype(put) p) { p(b, rr + 24, 0x05FFFFF0u); }},
		{"pointer outside segment 5", [](std::vector<u8> &b, u32, u32, u32, u32, decltype(put) p) { p(b, 0, 0x06000040u); }},
		{"node reached twice", [](std::vector<u8> &b, u32, u32, u32, u32 ro, decltype(put) p) {
			p(b, ro + 24, 0x05000000u | ro); // the root is its own next sibling
		}},
	};
	for (const Case &c : cases) {
		// Each case damages its own copy, cut to the converted size so that the end of the block
		// is the real one.
		std::vector<u8> b(gb, gb + good.size);
		c.apply(b, list, vtx, r, root, put);
		LogMark log;
		EXPECT_EQ(modelValidateConverted(b.data(), (u32)b.size(), 1234), 0) << c.check;
		EXPECT_EQ(log.count("MODELDEF: file 1234 refused: "), 1u) << c.check;
		// Matching the reason as well shows that the intended rule refused the block, not another
		// one the damage happened to break.
		EXPECT_EQ(log.count(c.check), 1u) << c.check;
	}
}

} // namespace
