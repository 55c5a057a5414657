/*
 * Weapon dependencies: the animation lists and sounds a weapon uses,
 * collected from its definition; each resolved to an archive the mesh,
 * animation and sound exporters already wrote inside the data directory,
 * copied into the weapon archive under "dependencies/assets/", and named
 * by the two binding files.
 *
 * Command lists refer to each other (types 6 and 7); a walk visits every
 * list once, so a list reached twice is recorded once and a cycle ends.
 * The walk keeps its own stack: outside tables may chain lists deeply.
 *
 * Index:
 *   [SECTION] collection
 *   [SECTION] resolution
 *   [SECTION] copying in
 *   [SECTION] binding files
 */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "assetcatalog_svc.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract_qvanim.h"
#include "romextract_qvweapon_internal.h"
#include "system.h"

namespace qvweapon {

// [SECTION] collection

const char *s_animNameForCmds(const guncmd *cmds)
{
	// Without an animation table no list can be named, but s_enterList still lets such a list be
	// walked for its sounds.
	if (!cmds || !g_AnimData) {
		return nullptr;
	}
	// Both limits hold, so the scan stays within the installed table and within QVANIM_LIST_COUNT
	// rows, whichever is smaller.
	const s32 n = g_AnimDataCount < QVANIM_LIST_COUNT ? g_AnimDataCount : QVANIM_LIST_COUNT;
	for (s32 i = 0; i < n; i++) {
		// Lists are matched by address, not by content. A matching row without a name is passed
		// over, so a later row with the same address can still supply one.
		if (g_AnimData[i].cmds == cmds && g_AnimData[i].name && g_AnimData[i].name[0]) {
			return g_AnimData[i].name;
		}
	}
	return nullptr;
}

// Counts the commands up to and including the type 0 terminator: types 5, 6, 0 give 3. A list with
// no terminator stops at QVWEAPON_MAX_GUNCMDS, which bounds the walk below; a null list gives 0.
s32 s_countGuncmdsBounded(const guncmd *cmds)
{
	if (!cmds) {
		return 0;
	}
	s32 n = 0;
	while (n < QVWEAPON_MAX_GUNCMDS) {
		if (cmds[n++].type == 0) {
			break;
		}
	}
	return n;
}

// Keeps the sounds as a small ordered set: first use decides the position, and repeats, values of
// zero or less and sounds beyond the capacity are left out. The raw number is stored, so the
// 0x8000 bit survives for s_audioDependencyInfoForSfx.
void s_addAudioDep(qvweapon_audio_deps_t *deps, s32 sfx)
{
	if (sfx <= 0 || deps->count >= QVWEAPON_MAX_AUDIO_DEPS) {
		return;
	}
	for (s32 i = 0; i < deps->count; i++) {
		if (deps->sfx[i] == sfx) {
			return;
		}
	}
	deps->sfx[deps->count++] = sfx;
}

namespace {

/* Enters a list: false when it is missing or was walked already; records it when named. */
bool s_enterList(qvweapon_anim_deps_t *anim, const guncmd *cmds)
{
	// Visiting is marked before the name lookup, so an unnamed list is also walked once and
	// contributes its sounds and sub-lists although it gets no entry of its own.
	if (!cmds || !anim->visited.insert(cmds).second) {
		return false;
	}
	const char *name = s_animNameForCmds(cmds);
	if (name && anim->count < QVWEAPON_MAX_ANIM_DEPS) {
		anim->cmds[anim->count] = cmds;
		snprintf(anim->names[anim->count], sizeof(anim->names[0]), "%s", name);
		anim->count++;
	}
	return true;
}

} // namespace

// Walks depth first from one list, adding to what earlier calls collected. Example: A holds a
// sound, a type 6 link to B and the terminator; B links back to A. A is entered, its sound added,
// B pushed; the link to A is refused because A is visited, B ends, and A resumes at its
// terminator.
void s_collectAnimDepsFromCmds(qvweapon_anim_deps_t *anim, qvweapon_audio_deps_t *audio, const guncmd *cmds)
{
	struct Frame {
		const guncmd *cmds;
		s32 count;
		s32 at;
	};
	if (!s_enterList(anim, cmds)) {
		return;
	}
	std::vector<Frame> stack;
	stack.push_back({ cmds, s_countGuncmdsBounded(cmds), 0 });
	while (!stack.empty()) {
		Frame &f = stack.back();
		if (f.at >= f.count) {
			stack.pop_back();
			continue;
		}
		// The position moves on before the command is handled, so when a pushed sub-list has
		// finished, its parent resumes after the link and does not follow it again.
		const guncmd &c = f.cmds[f.at++];
		if (c.type == 0) {
			f.at = f.count;
		} else if (c.type == 5) {
			// For type 5 the pointer-sized field carries a sound number, not an address. The cast
			// through uintptr_t keeps the low 32 bits without dereferencing it.
			s_addAudioDep(audio, (s32)(u32)(uintptr_t)c.unk04);
		} else if (c.type == 6 || c.type == 7) {
			const guncmd *sub = (const guncmd *)c.unk04;
			if (s_enterList(anim, sub)) {
				// f is not used after this: the push may move the stack.
				stack.push_back({ sub, s_countGuncmdsBounded(sub), 0 });
			}
		}
	}
}

// The type value decides which record the base pointer really belongs to, so a cast is made only
// after its type was tested. Types 257 and 513 extend the shoot record, which is why all three
// share the first cast; type 513 then adds a second sound of its own.
void s_collectWeaponFuncDeps(const weaponfunc *f, qvweapon_anim_deps_t *anim, qvweapon_audio_deps_t *audio)
{
	if (!f) {
		return;
	}
	s_collectAnimDepsFromCmds(anim, audio, f->fire_animation);
	if (f->type == 1 || f->type == 257 || f->type == 513) {
		s_addAudioDep(audio, ((const weaponfunc_shoot *)f)->shootsound);
	}
	if (f->type == 513) {
		s_addAudioDep(audio, ((const weaponfunc_shootprojectile *)f)->soundnum);
	} else if (f->type == 4) {
		s_addAudioDep(audio, ((const weaponfunc_special *)f)->soundnum);
	}
}

// Starts by emptying both collections, so the caller can reuse them from weapon to weapon, and a
// null weapon yields empty ones. The visited set then spans the whole weapon: if equip and unequip
// share a list, it is recorded once. The order of collection becomes the order in the binding
// files.
void s_collectWeaponDependencies(const weapon *wpn, qvweapon_anim_deps_t *anim, qvweapon_audio_deps_t *audio)
{
	anim->count = 0;
	anim->visited.clear();
	audio->count = 0;
	if (!wpn) {
		return;
	}
	for (const guncmd *list : { wpn->equip_animation, wpn->unequip_animation, wpn->pritosec_animation,
				 wpn->sectopri_animation }) {
		s_collectAnimDepsFromCmds(anim, audio, list);
	}
	for (s32 i = 0; i < 2; i++) {
		s_collectWeaponFuncDeps(wpn->functions[i], anim, audio);
		if (wpn->ammos[i]) {
			s_collectAnimDepsFromCmds(anim, audio, wpn->ammos[i]->reload_animation);
		}
	}
}

// [SECTION] resolution

bool s_dataFullPath(const char *rel, char *out, size_t outSize)
{
	char dataRel[FS_PATH_MAX];
	fsDataPathFor(rel, dataRel, sizeof(dataRel));
	return fsFullPath(dataRel, out, outSize) && out[0];
}

namespace {

// Gives -1 when the path cannot be resolved. Callers test for a size above zero, so an empty
// archive counts as absent too.
s64 s_dataFileSize(const char *rel)
{
	char full[FS_PATH_MAX];
	return s_dataFullPath(rel, full, sizeof(full)) ? platFileSize(full) : -1;
}

/* The file-name form of an id (the one rule of every writer); false when it has none. */
bool s_slug(const char *id, char *out, size_t outSize)
{
	return id && id[0] && fsIdToFileName(id, out, outSize);
}

} // namespace

// Leaves an empty string when the file is missing, empty or cannot be hashed; otherwise 64
// lowercase hex digits.
void s_dataFileSha256(const char *rel, char out[65])
{
	out[0] = '\0';
	char full[FS_PATH_MAX];
	u8 digest[32];
	if (!s_dataFullPath(rel, full, sizeof(full)) || platFileSize(full) <= 0 || modArchiveSha256(full, digest) != 0) {
		return;
	}
	for (s32 i = 0; i < 32; i++) {
		// Each step writes two digits and a terminator that the next step overwrites. The last one
		// starts at offset 62 and ends the text at out[64], which is why the buffer needs 65
		// bytes.
		snprintf(out + i * 2, 3, "%02x", digest[i]);
	}
}

// Derives both the catalog id and the data-relative path of a mesh. File number 0 means no mesh
// and leaves both texts empty. The path is built from the id's file-name form, so it must follow
// the same rule as the writer of the meshes.
bool s_meshRelForFilenum(s32 filenum, const char *hint, char *rel, size_t relSize, char *id, size_t idSize)
{
	rel[0] = id[0] = '\0';
	if (filenum == 0) {
		return false;
	}
	catalogReadableModelIdForFile(filenum, hint, "mesh", id, (s32)idSize);
	char slug[128];
	if (!s_slug(id, slug, sizeof(slug))) {
		return false;
	}
	snprintf(rel, relSize, "meshes/%s.qvmesh", slug);
	return true;
}

// Out-of-range model numbers give file number 0, which the mesh functions take as no mesh, so the
// caller needs no range check of its own.
s32 s_meshFilenumForModelnum(s32 modelnum)
{
	return modelnum >= 0 && modelnum <= 440 && modelnum < NUM_MODELSTATES ? g_ModelStates[modelnum].fileid : 0;
}

// Reduces a sound number to a plain index of 0 to 0x7FF. With the 0x8000 bit set, the low 15 bits
// pick a mapping row whose soundnum is used: 0x8003 reads row 3. Without the bit or a matching
// row, the upper bits are simply cut: 0x1805 becomes 5.
s32 s_normalizeSfxCatalogIndex(s32 sfx)
{
	if ((sfx & 0x8000) && g_AudioHaldoMappings && (sfx & 0x7FFF) < g_NumAudioHaldoMappings) {
		return (u16)g_AudioHaldoMappings[sfx & 0x7FFF].soundnum & 0x7FF;
	}
	return sfx & 0x7FF;
}

// Finds the archive for a sound in three tries: a mapped reference under its own id, the plain
// effect, then a voice. On 1 the source path, archive entry and both ids are filled; 0 means there
// is nothing to embed. The copying and the audio binding both rely on this one answer, which keeps
// them in agreement.
s32 s_audioDependencyInfoForSfx(s32 sfx, qvweapon_audio_dep_info_t *out)
{
	memset(out, 0, sizeof(*out));
	if (sfx <= 0 || !catalogReadableSoundRefId(sfx, out->catalog_id, sizeof(out->catalog_id))) {
		return 0;
	}
	char slug[128];
	// A reference with the 0x8000 bit may have an archive of its own, and that one wins. If it is
	// not on disk, the search goes on with the sample it maps to.
	if ((sfx & 0x8000) && s_slug(out->catalog_id, slug, sizeof(slug))) {
		snprintf(out->src_rel, sizeof(out->src_rel), "audio/sfx/%s.qvsfx", slug);
		if (s_dataFileSize(out->src_rel) > 0) {
			snprintf(out->entry, sizeof(out->entry), QVWEAPON_AUDIO_DIR "/%s.qvsfx", slug);
			snprintf(out->sample_id, sizeof(out->sample_id), "%s", out->catalog_id);
			return 1;
		}
	}
	const s32 n = s_normalizeSfxCatalogIndex(sfx);
	char ref[64] = "", physical[64] = "";
	const char *ext = nullptr;
	if (catalogReadableSoundRefId(n, ref, sizeof(ref)) && s_slug(ref, slug, sizeof(slug))) {
		snprintf(out->src_rel, sizeof(out->src_rel), "audio/sfx/%s.qvsfx", slug);
		if (s_dataFileSize(out->src_rel) > 0) {
			// The file was found by its reference id, but the entry is named after the physical
			// id. References reduced to the same index therefore end at the same entry, while
			// catalog_id keeps the reference that was asked for.
			catalogReadableSfxId(n, physical, sizeof(physical));
			ext = ".qvsfx";
		}
	}
	if (!ext && catalogReadableVoiceId(n, physical, sizeof(physical)) && s_slug(physical, slug, sizeof(slug))) {
		snprintf(out->src_rel, sizeof(out->src_rel), "audio/voice/%s.qvvoice", slug);
		if (s_dataFileSize(out->src_rel) > 0) {
			ext = ".qvvoice";
		}
	}
	if (!ext || !s_slug(physical, slug, sizeof(slug))) {
		// Clears the id and the path left by the failed tries, so a 0 result carries no
		// half-filled record.
		memset(out, 0, sizeof(*out));
		return 0;
	}
	snprintf(out->entry, sizeof(out->entry), QVWEAPON_AUDIO_DIR "/%s%s", slug, ext);
	snprintf(out->sample_id, sizeof(out->sample_id), "%s", physical);
	return 1;
}

// [SECTION] copying in

FILE *s_openScratchWrite(const char *rel)
{
	char full[FS_PATH_MAX];
	if (!rel || !fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		return nullptr;
	}
	const int fd = platOpenTruncate(full);
	// fdopen does not truncate, so the descriptor must already come from a truncating open. On
	// success the stream owns the descriptor; on failure it is still ours and is closed here.
	FILE *fp = fd >= 0 ? fdopen(fd, "wb") : nullptr;
	if (!fp && fd >= 0) {
		platClose(fd);
	}
	return fp;
}

// Copies a file, given relative to the data directory, into the archive under construction. A
// missing or empty source is logged and reported as -1; whether that ends the export is left to
// the caller.
s32 s_addArchiveFileDiskRel(asset_archive_writer *w, const char *entry, const char *src_rel, const char *context,
		const char *role)
{
	char dataRel[FS_PATH_MAX], full[FS_PATH_MAX];
	fsDataPathFor(src_rel, dataRel, sizeof(dataRel));
	if (!fsFullPath(dataRel, full, sizeof(full)) || !full[0] || platFileSize(full) <= 0) {
		sysLogPrintf(LOG_WARNING, "romextract qvweapon: missing dependency %s for %s (rel=\"%s\")", entry,
				context ? context : "", dataRel);
		return -1;
	}
	return assetArchiveWriterAddPublicDisk(w, entry, full, role && role[0] ? role : "dependency") == 0 ? 0 : -1;
}

s32 s_addWeaponMeshDependency(asset_archive_writer *w, const char *catalog_id, s32 filenum, const char *hint,
		const char *entry)
{
	// No mesh is a valid state and counts as success, unlike a mesh whose id has no file-name
	// form.
	if (filenum == 0) {
		return 0;
	}
	char rel[320], id[128];
	if (!s_meshRelForFilenum(filenum, hint, rel, sizeof(rel), id, sizeof(id))) {
		return -1;
	}
	return s_addArchiveFileDiskRel(w, entry, rel, catalog_id, "model");
}

s32 s_addWeaponAnimationDependency(asset_archive_writer *w, const char *catalog_id, const char *anim_name)
{
	char id[160], slug[160], rel[320], entry[256];
	snprintf(id, sizeof(id), "base:%s", anim_name);
	if (!s_slug(id, slug, sizeof(slug))) {
		return -1;
	}
	snprintf(rel, sizeof(rel), "animations/%s.qvanim", slug);
	// The source path uses the file-name form of the id, but the entry keeps the bare animation
	// name. s_buildAnimationBindingsJson writes the same pattern, so the two must change together.
	snprintf(entry, sizeof(entry), QVWEAPON_ANIMS_DIR "/%s.qvanim", anim_name);
	return s_addArchiveFileDiskRel(w, entry, rel, catalog_id, "animation");
}

s32 s_addWeaponAudioDependency(asset_archive_writer *w, const char *catalog_id, s32 sfx,
		std::unordered_set<std::string> *embedded)
{
	qvweapon_audio_dep_info_t info;
	if (!s_audioDependencyInfoForSfx(sfx, &info)) {
		// A sound without an archive is skipped, not failed; the audio binding leaves it out as
		// well.
		return 0;
	}
	// Different numbers can share one sample: 0x0805 and 0x0005 both reduce to 5. The set is keyed
	// by entry name, so the second is not written again; a null set turns this check off.
	if (embedded && !embedded->insert(info.entry).second) {
		return 0;
	}
	return s_addArchiveFileDiskRel(w, info.entry, info.src_rel, catalog_id, "audio");
}

s32 s_addProjectileModelDependency(asset_archive_writer *w, const char *catalog_id, s32 modelnum, const char *entry)
{
	// a projectile's model is a mesh file like the weapon's own, found by model number and without a name hint
	return s_addWeaponMeshDependency(w, catalog_id, s_meshFilenumForModelnum(modelnum), nullptr, entry);
}

// [SECTION] binding files

namespace {

/* Appends to a fixed buffer; false once the text would not fit. */
struct Text {
	char *out;
	size_t cap;
	size_t len;
	bool ok;
	void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
	{
		// The first failure sticks: later additions do nothing, so builders can chain calls and
		// test ok once at the end.
		if (!ok) {
			return;
		}
		va_list ap;
		va_start(ap, fmt);
		const int n = vsnprintf(out + len, cap - len, fmt, ap);
		va_end(ap);
		// vsnprintf returns the length it wanted, without the terminator. With 10 bytes left, 9
		// characters fit and 10 do not. On failure the terminator goes back to the old end, which
		// removes the partial piece.
		if (n < 0 || (size_t)n >= cap - len) {
			ok = false;
			out[len] = '\0';
			return;
		}
		len += (size_t)n;
	}
};

} // namespace

s32 s_buildAnimationBindingsJson(const qvweapon_anim_deps_t *anim, char *out, size_t cap)
{
	// A zero capacity starts in the failed state, since even a terminator would not fit. The
	// length returned excludes the terminator; -1 means the text did not fit.
	Text t{ out, cap, 0, cap > 0 };
	t.add("{\n  \"animations\": [\n");
	for (s32 i = 0; i < anim->count; i++) {
		const char *n = anim->names[i];
		t.add("    {\n      \"name\": \"%s\",\n      \"archive_entry\": \"" QVWEAPON_ANIMS_DIR
			  "/%s.qvanim\",\n      \"catalog_id\": \"base:%s\"\n    }%s\n",
				n, n, n, i + 1 < anim->count ? "," : "");
	}
	t.add("  ]\n}\n");
	return t.ok ? (s32)t.len : -1;
}

s32 s_buildAudioBindingsJson(const qvweapon_audio_deps_t *audio, char *out, size_t cap)
{
	Text t{ out, cap, 0, cap > 0 };
	t.add("{\n  \"audio\": [\n");
	s32 written = 0;
	for (s32 i = 0; i < audio->count; i++) {
		qvweapon_audio_dep_info_t info;
		if (!s_audioDependencyInfoForSfx(audio->sfx[i], &info)) {
			continue;
		}
		// The comma goes before an entry because skipped sounds make the last one unknown in
		// advance. If the middle of three sounds has no archive, two entries with one comma
		// remain.
		if (written++ > 0) {
			t.add(",\n");
		}
		t.add("    {\n      \"catalog_id\": \"%s\",\n      \"archive_entry\": \"%s\",\n      \"sample_catalog_id\": "
			  "\"%s\"\n    }\n",
				info.catalog_id, info.entry, info.sample_id);
	}
	t.add("  ]\n}\n");
	return t.ok ? (s32)t.len : -1;
}

// Both files are added even for a weapon without dependencies, as an empty list is still a text of
// positive length. A text that does not fit the buffer fails the call instead of being stored cut
// short.
s32 s_addDependencyManifests(asset_archive_writer *w, const qvweapon_anim_deps_t *anim,
		const qvweapon_audio_deps_t *audio)
{
	std::vector<char> buf(8192);
	s32 n = s_buildAnimationBindingsJson(anim, buf.data(), buf.size());
	if (n <= 0 || assetArchiveWriterAddPublicMem(w, "bindings/animations.json", buf.data(), (u32)n, "binding") != 0) {
		return -1;
	}
	n = s_buildAudioBindingsJson(audio, buf.data(), buf.size());
	if (n <= 0 || assetArchiveWriterAddPublicMem(w, "bindings/audio.json", buf.data(), (u32)n, "binding") != 0) {
		return -1;
	}
	return 0;
}

} // namespace qvweapon
