/*
 * Weapon animation archives: each named list of g_AnimData as
 * "<data>/animations/base_<name>.qvanim" with "animation.ini",
 * "_meta/manifest.json" (the enveloped command document) and
 * "commands.json" (the plain one).
 *
 * The lists run in parallel on the boot pool; the table is read-only and
 * each list owns its texts and its archive. There is no fast-cache stamp:
 * the character animations share the folder, so every start checks each
 * archive against its sidecar instead (a damaged one is quarantined and
 * written again).
 *
 * Index:
 *   [SECTION] the command document
 *   [SECTION] one list
 *   [SECTION] the run
 */
#include "romextract_qvanim.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bootpool.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

// Turns the rows of g_AnimData into archives, one for each named command list. romExtractAllQvanim
// makes the folder, clears the tally and hands the row indexes to the pool; s_animItem passes each
// one to romExtractQvanimEmitOne, which keeps a vouched archive or builds both JSON documents and
// the INI text in its own locals and writes them. Results meet in the atomic counters of the run
// context and in s_Tally. Sealing comes last, after a successful write, because the next start
// judges the archive by that sidecar.
#define QVANIM_TAG "LOUDFAIL.EXTRACT.QVANIM"
/* The format its archives' sidecars carry: a change to what this file writes changes it. */
#define QVANIM_FORMAT "qvanim_commands_json_v1"

namespace {

// How the operand fields of a command are read and printed. Types that share a format can still
// print different keys: 3 and 9 share OPFMT_U16, and 1, 2 and 4 share OPFMT_U16_INT.
enum opfmt_e {
	OPFMT_NONE,
	OPFMT_U16,
	OPFMT_U16_INT,
	OPFMT_U16_SFX,
	OPFMT_INCLUDE,
	OPFMT_U16_ANIMNAME,
	OPFMT_REPEATFULL,
	OPFMT_PLAYANIM,
	OPFMT_SETSPEED,
};

struct opcode_meta_t {
	u8 type;
	const char *command;
	opfmt_e fmt;
};

// Indexed directly by command type, so row n must describe type n; a row out of order would
// mislabel commands without any error.
const opcode_meta_t k_Opcodes[] = {
	{0, "end", OPFMT_NONE},
	{1, "show_part", OPFMT_U16_INT},
	{2, "hide_part", OPFMT_U16_INT},
	{3, "wait_for_trigger_release", OPFMT_U16},
	{4, "wait_ticks", OPFMT_U16_INT},
	{5, "play_sound", OPFMT_U16_SFX},
	{6, "include_animation", OPFMT_INCLUDE},
	{7, "random_animation", OPFMT_U16_ANIMNAME},
	{8, "repeat_until_full", OPFMT_REPEATFULL},
	{9, "popout_sack_of_pills", OPFMT_U16},
	{10, "play_character_animation", OPFMT_PLAYANIM},
	{11, "set_sound_speed", OPFMT_SETSPEED},
};

// [SECTION] the command document

/* A JSON string with its quotes; control bytes are escaped too so the document stays valid JSON. */
void s_appendJsonString(std::string &out, const char *text)
{
	out += '"';
	out += romExtractQvJsonText(text);
	out += '"';
}

/* The id of the table list a command points to; empty when it is none of them. */
std::string s_listIdFor(intptr_t address)
{
	const s32 n = g_AnimDataCount < QVANIM_LIST_COUNT ? g_AnimDataCount : QVANIM_LIST_COUNT;
	for (s32 i = 0; g_AnimData && i < n; i++) {
		// The first match wins: when several rows share one command array, a reference to it gets
		// the name of the lowest row.
		if (g_AnimData[i].cmds && (intptr_t)g_AnimData[i].cmds == address && g_AnimData[i].name) {
			return std::string("base:") + g_AnimData[i].name;
		}
	}
	return std::string();
}

void s_emitCommandObject(std::string &out, const guncmd &c, bool last)
{
	// A type past the table (12 or more) gets no row and is written as "unknown" without operands,
	// so the command still keeps its place in the array.
	const opcode_meta_t *meta = c.type < sizeof(k_Opcodes) / sizeof(k_Opcodes[0]) ? &k_Opcodes[c.type] : nullptr;
	out += "    { \"command\": ";
	s_appendJsonString(out, meta ? meta->command : "unknown");
	const u32 low = (u32)(u64)c.unk04;
	// Two operands packed in one word: 65636, which is (1 << 16) | 100, gives hi16 = 1 and lo16 =
	// 100. Both halves come out as 0 to 65535, never negative.
	const s32 hi16 = (s32)(low >> 16), lo16 = (s32)(low & 0xFFFF);
	switch (meta ? meta->fmt : OPFMT_NONE) {
	case OPFMT_NONE:
		break;
	case OPFMT_U16:
		// Type 3 names its slot only when it is not zero; type 9, the other user of this format,
		// always prints it.
		if (c.type == 3) {
			out += ", \"trigger\": \"z\"";
			if (c.unk02 != 0) {
				romExtractQvAppendf(out, ", \"slot\": %u", (unsigned)c.unk02);
			}
		} else {
			romExtractQvAppendf(out, ", \"slot\": %u", (unsigned)c.unk02);
		}
		break;
	case OPFMT_U16_INT:
		romExtractQvAppendf(out, c.type == 4 ? ", \"slot\": %u, \"ticks\": %lld" : ", \"part\": %u, \"value\": %lld",
				(unsigned)c.unk02, (long long)c.unk04);
		break;
	case OPFMT_U16_ANIMNAME:
		romExtractQvAppendf(out, ", \"weight\": %u, \"animation\": ", (unsigned)c.unk02);
		// An address that belongs to no list is written as an empty animation name, not dropped.
		s_appendJsonString(out, s_listIdFor(c.unk04).c_str());
		break;
	case OPFMT_U16_SFX: {
		char sound[128];
		catalogReadableSoundRefId((s32)low, sound, sizeof(sound));
		romExtractQvAppendf(out, ", \"slot\": %u, \"sound\": ", (unsigned)c.unk02);
		s_appendJsonString(out, sound);
		break;
	}
	case OPFMT_PLAYANIM: {
		char anim[160];
		catalogReadableAnimationId((s32)c.unk02, "character", anim, sizeof(anim));
		out += ", \"animation\": ";
		s_appendJsonString(out, anim);
		romExtractQvAppendf(out, ", \"direction\": %d, \"speed\": %d", hi16, lo16);
		break;
	}
	case OPFMT_REPEATFULL:
		romExtractQvAppendf(out, ", \"slot\": %u, \"dont_loop\": %d, \"goto_trigger\": %d", (unsigned)c.unk02, hi16, lo16);
		break;
	case OPFMT_INCLUDE:
		// The slot comes from unk01 here, while the other formats with a slot read unk02.
		romExtractQvAppendf(out, ", \"slot\": %u, \"animation\": ", (unsigned)c.unk01);
		s_appendJsonString(out, s_listIdFor(c.unk04).c_str());
		break;
	case OPFMT_SETSPEED:
		romExtractQvAppendf(out, ", \"slot\": %u, \"speed\": %lld", (unsigned)c.unk02, (long long)c.unk04);
		break;
	}
	// JSON allows no comma after the last array element.
	out += last ? " }\n" : " },\n";
}

} // namespace

s32 romExtractQvanimCommandCount(const guncmd *cmds)
{
	if (!cmds) {
		return 0;
	}
	// The "end" command is counted too, so a list holding nothing but "end" gives 1, and 0 is left
	// to mean a null list. A list shorter than the limit must have its "end", or the walk reads
	// past it.
	for (s32 i = 0; i < QVANIM_MAX_COMMANDS; i++) {
		if (cmds[i].type == 0) {
			return i + 1;
		}
	}
	return QVANIM_MAX_COMMANDS;
}

s32 romExtractQvanimBuildCommandJson(const char *id, const char *name, const guncmd *cmds, s32 count,
		bool withEnvelope, std::string &out)
{
	out.clear();
	// Null cmds is accepted with a count of 0, which gives an empty "commands" array. out is
	// already cleared, so a rejected call leaves it empty.
	if (!id || !name || (!cmds && count > 0) || count < 0) {
		return -1;
	}
	out.reserve(1024);
	out += "{\n";
	// The envelope only adds keys at the top; everything below is the same in the manifest and in
	// commands.json.
	if (withEnvelope) {
		out += "  \"qv_kind\": \"animation\",\n";
		out += "  \"qv_schema_version\": 2,\n";
		out += "  \"id\": ";
		s_appendJsonString(out, id);
		out += ",\n";
		out += "  \"category\": \"weapon_animation\",\n";
		out += "  \"command_source\": \"commands.json\",\n";
	}
	out += "  \"source_format\": \"weapon_animation_commands\",\n";
	out += "  \"name\": ";
	s_appendJsonString(out, name);
	out += ",\n";
	romExtractQvAppendf(out, "  \"command_count\": %d,\n", count);
	out += "  \"commands\": [\n";
	for (s32 i = 0; i < count; i++) {
		s_emitCommandObject(out, cmds[i], i == count - 1);
	}
	out += "  ]\n";
	out += "}\n";
	return 0;
}

// [SECTION] one list

namespace {

/* Current: a ZIP with all three members whose commands name no bare "invanim_" list. */
bool s_archiveIsCurrent(const char *fullPath)
{
	if (platFileSize(fullPath) <= 0) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(fullPath);
	if (!arc) {
		return false;
	}
	bool ok = modArchiveFindEntry(arc, "animation.ini") >= 0 && modArchiveFindEntry(arc, "_meta/manifest.json") >= 0;
	const s32 cmdIdx = modArchiveFindEntry(arc, "commands.json");
	if (ok && cmdIdx >= 0) {
		u32 size = 0;
		char *text = (char *)modArchiveExtractAlloc(arc, cmdIdx, &size);
		static const char k_Bare[] = "\"animation\": \"invanim_";
		// Searches by length, so the text needs no terminator. References are now written as
		// "base:invanim_...", so a match for the bare form marks an archive that must be written
		// again.
		ok = text && memmem(text, size, k_Bare, sizeof(k_Bare) - 1) == nullptr;
		free(text);
	} else {
		ok = false;
	}
	modArchiveClose(arc);
	return ok;
}

// At file scope because the workers reach it through romExtractQvanimEmitOne, which takes no run
// context; its counters are atomic. romExtractAllQvanim resets it, so a direct call adds to
// whatever is there.
QvArchiveTally s_Tally;

} // namespace

s32 romExtractQvanimEmitOne(s32 index, const char *outDir, s32 forceRewrite)
{
	const s32 n = g_AnimDataCount < QVANIM_LIST_COUNT ? g_AnimDataCount : QVANIM_LIST_COUNT;
	// A row beyond a short table counts as skipped, not failed, so the run can always walk
	// QVANIM_LIST_COUNT indexes.
	if (!g_AnimData || index < 0 || index >= n || !outDir) {
		return 0;
	}
	const animdata_record_t &rec = g_AnimData[index];
	const s32 count = romExtractQvanimCommandCount(rec.cmds);
	if (!rec.name || !rec.name[0] || count == 0) {
		return 0;
	}
	char id[160];
	snprintf(id, sizeof(id), "base:%s", rec.name);
	// The one id-to-file-name rule of every writer: "base:x" becomes "base_x", nothing leaves the folder.
	char fileName[160];
	if (!fsIdToFileName(id, fileName, sizeof(fileName))) {
		sysLogPrintf(LOG_WARNING, QVANIM_TAG ": fsFullPath failed for \"%s\"", id);
		return -1;
	}
	char full[FS_PATH_MAX + 180];
	snprintf(full, sizeof(full), "%s/%s.qvanim", outDir, fileName);
	// A forced run does not check the old archive at all, so it adds nothing to the tally.
	if (!forceRewrite && romExtractQvArchiveVouched(full, QVANIM_FORMAT, &s_Tally, s_archiveIsCurrent)) {
		return 0;
	}
	std::string manifest, commands;
	if (romExtractQvanimBuildCommandJson(id, rec.name, rec.cmds, count, true, manifest) != 0 ||
			romExtractQvanimBuildCommandJson(id, rec.name, rec.cmds, count, false, commands) != 0) {
		sysLogPrintf(LOG_WARNING, QVANIM_TAG ": JSON build failed for \"%s\"", full);
		return -1;
	}
	char ini[512];
	const int in = snprintf(ini, sizeof(ini),
			"[animation]\ncatalog_id = %s\ncategory = weapon_animation\nsource_format = weapon_animation_commands\n"
			"commands_file = commands.json\nmanifest_file = _meta/manifest.json\ncommand_count = %d\nsource_index = %d\n",
			romExtractQvIniText(id).c_str(), count, index);
	// snprintf returns the length it wanted to write, so a value of sizeof(ini) or more means the
	// text was cut; it fails here instead of being archived incomplete.
	if (in < 0 || (size_t)in >= sizeof(ini)) {
		sysLogPrintf(LOG_WARNING, QVANIM_TAG ": animation.ini snprintf truncated for \"%s\"", full);
		return -1;
	}
	const QvArchiveMember members[] = {
		{"commands.json", commands.data(), (u32)commands.size(), "commands"},
	};
	char who[200];
	snprintf(who, sizeof(who), "animation=\"%s\"", rec.name);
	const s32 r = romExtractQvWriteArchive(QVANIM_TAG, full, "animation", id, "romextract_qvanim", "animdata_authored",
			index, rec.name, "animation.ini", ini, (u32)in, manifest.data(), (u32)manifest.size(), members, 1, who);
	// Seal only what was fully written; on -1 the sidecar is left alone.
	if (r > 0) {
		romExtractArchiveSeal(full, QVANIM_FORMAT);
	}
	return r;
}

// [SECTION] the run

namespace {

// Lives on the stack of romExtractAllQvanim, which is sound because the pool call blocks until the
// items are done. Items only read the folder and the flag; the counters are what they change.
struct qvanim_fanout_ctx_t {
	char full_dir[FS_PATH_MAX];
	s32 force_rewrite = 0;
	QvFanoutCounters n;
};

void s_animItem(s32 index, void *arg)
{
	qvanim_fanout_ctx_t *ctx = (qvanim_fanout_ctx_t *)arg;
	const s32 done = ctx->n.record(romExtractQvanimEmitOne(index, ctx->full_dir, ctx->force_rewrite));
	// record gives each item its own number, so with 110 items progress is reported at 8, 16, up
	// to 104, and then at 110.
	if (done % 8 == 0 || done == ctx->n.count) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

} // namespace

s32 romExtractAllQvanim(s32 forceRewrite)
{
	qvanim_fanout_ctx_t ctx;
	ctx.force_rewrite = forceRewrite;
	// Set before the pool starts, since each item compares its number with it to detect the last
	// one.
	ctx.n.count = QVANIM_LIST_COUNT;
	char rel[FS_PATH_MAX];
	if (!romExtractQvOutputDir(QVANIM_TAG, "animations", rel, sizeof(rel), ctx.full_dir, sizeof(ctx.full_dir))) {
		return -1;
	}
	bootProgressUpdate(0, QVANIM_LIST_COUNT);
	s_Tally.reset();
	bootPoolForRangeBlocking(0, QVANIM_LIST_COUNT, s_animItem, &ctx);
	romExtractQvArchiveTallyLog("qvanim", s_Tally);
	bootProgressUpdate(QVANIM_LIST_COUNT, QVANIM_LIST_COUNT);
	const s32 written = ctx.n.written.load();
	sysLogPrintf(LOG_NOTE, "romextract qvanim: written=%d skipped=%d failed=%d total=%d", written, ctx.n.skipped.load(),
			ctx.n.failed.load(), QVANIM_LIST_COUNT);
	// Failed lists show only in the log line; the return value is -1 just when the folder could
	// not be made.
	return written;
}
