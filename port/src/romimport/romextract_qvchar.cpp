/*
 * Head, body and character archives.
 *
 * One ".qvhead" per authored head row, one ".qvbody" per authored body row
 * and one ".qvcharacter" per multiplayer body slot. Each carries the
 * archives it depends on byte for byte (a body its mesh and hand mesh, a
 * head its mesh, a character its body and head), so the boot job runs them
 * after the meshes in the order heads, bodies, characters. A row whose
 * model file the image does not hold (the mesh exporter skipped it as a
 * missing source: an image without that file, or a table row of our own
 * naming a file the image leaves empty) has nothing to carry and is
 * skipped, as is a character over such a row; a row whose file the image
 * holds but whose mesh archive is missing fails with its line. Entries run in
 * parallel on the boot pool; each owns its buffers and its ZIP, and an
 * archive is replaced only through the ZIP writer's temporary file, so a
 * failed entry leaves the old one in place.
 *
 * Index:
 *   [SECTION] shared pieces
 *   [SECTION] one head
 *   [SECTION] one body
 *   [SECTION] one character
 *   [SECTION] the runs
 */
#include "romextract_qvchar.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "asset_archive_writer.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "loader_enum_reverse.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "romextract_qvmesh.h"
#include "system.h"

// [SECTION] shared pieces

namespace {

/* One member copied from disk into the archive being written. */
struct DiskMember {
	const char *name; /* member name, "mesh.qvmesh" */
	const char *path; /* full path on disk; empty when unknown */
	const char *rel;  /* the path as the log names it */
};

/* The JSON value of a number that may have an enumeration name: the name as a string, else the number. */
std::string s_jsonNameOrNumber(const char *name, u32 value)
{
	if (name && name[0]) {
		return "\"" + romExtractQvJsonText(name) + "\"";
	}
	return std::to_string(value);
}

std::string s_jsonStringOrNull(const char *text)
{
	return text && text[0] ? "\"" + romExtractQvJsonText(text) + "\"" : std::string("null");
}

/* The full path of "<data dir>/<folder>/<file name of id><ext>"; false when the id has no file name. */
bool s_archivePath(const char *folder, const char *id, const char *ext, std::string *rel, char *full, size_t fullSize)
{
	char dataDir[FS_PATH_MAX], name[160];
	if (!fsIdToFileName(id, name, sizeof(name))) {
		return false;
	}
	fsDataDir(dataDir, sizeof(dataDir));
	*rel = std::string(dataDir) + "/" + folder + "/" + name + ext;
	full[0] = '\0';
	return fsFullPath(rel->c_str(), full, fullSize) && full[0];
}

/* Whether the image holds a file: the extraction wrote it to disk, as the mesh exporter asks of a model's source
 * (read from the disk alone, as the workers read everything else here). */
bool s_fileInImage(u32 filenum)
{
	char rel[FS_PATH_MAX], full[FS_PATH_MAX + 200];
	return filenum != 0 && romExtractRelPathForFilenum((s32)filenum, rel, (s32)sizeof(rel)) > 0 &&
			fsFullPath(rel, full, sizeof(full)) && full[0] && platFileSize(full) > 0;
}

/* A head row's files all in the image (a row without a mesh needs none). */
bool s_headInImage(const head_authored_record_t *h)
{
	return h->filenum == 0 || s_fileInImage((u32)h->filenum);
}

bool s_bodyInImage(const body_authored_record_t *b)
{
	return (b->filenum == 0 || s_fileInImage((u32)b->filenum)) &&
			(b->handfilenum == 0 || s_fileInImage((u32)b->handfilenum));
}

/* Whether a mesh dependency's absence is a failure: its archive is on disk, or its source is a model the mesh
 * exporter could have converted. A file the image holds that is no model (a table row of our own naming another
 * kind of file, a text bank say) made no archive, and the mesh exporter has said so in its own line. */
bool s_meshDependencyExpected(u16 filenum, const char *hint, const char *meshFull)
{
	if (platFileSize(meshFull) > 0) {
		return true;
	}
	char rel[FS_PATH_MAX];
	if (romExtractRelPathForFilenum((s32)filenum, rel, (s32)sizeof(rel)) <= 0) {
		return true;
	}
	u8 *bytes = nullptr;
	u32 size = 0, loadType = 0;
	const s32 loaded = romExtractQvmeshLoadSource(filenum, rel, hint, &bytes, &size, &loadType);
	free(bytes);
	return loaded == 1;
}

/* The mesh archive the mesh exporter wrote for a file (no explicit id): its readable id and full path. */
bool s_meshArchive(u16 filenum, const char *hint, char *id, s32 idSize, std::string *rel, char *full, size_t fullSize)
{
	qvmesh_work_t job{};
	job.filenum = filenum;
	snprintf(job.hint, sizeof(job.hint), "%s", hint ? hint : "");
	romExtractQvmeshJobId(&job, id, idSize);
	return s_archivePath("meshes", id, ".qvmesh", rel, full, fullSize);
}

/*
 * The probe of an existing archive: a size above 0, the ZIP signature, every
 * member of the list, and a descriptor that holds none of the stale texts
 * (or, with want, holds that text).
 */
bool s_archiveIsCurrent(const char *full, const char *const *members, s32 count, const char *descName,
		const char *const *stale, const char *want)
{
	if (platFileSize(full) <= 0) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(full);
	if (!arc) {
		return false;
	}
	bool ok = true;
	for (s32 i = 0; i < count && ok; i++) {
		ok = modArchiveFindEntry(arc, members[i]) >= 0;
	}
	if (ok) {
		u32 size = 0;
		char *text = (char *)modArchiveExtractAlloc(arc, modArchiveFindEntry(arc, descName), &size);
		ok = text != nullptr;
		for (const char *const *s = stale; ok && s && *s; s++) {
			ok = memmem(text, size, *s, strlen(*s)) == nullptr;
		}
		if (ok && want) {
			ok = memmem(text, size, want, strlen(want)) != nullptr;
		}
		free(text);
	}
	modArchiveClose(arc);
	return ok;
}

/* The ZIP signature at the start of a file. */
bool s_startsWithPk(const char *full)
{
	u8 sig[2] = {0, 0};
	FILE *f = fopen(full, "rb");
	if (!f) {
		return false;
	}
	const size_t n = fread(sig, 1, 2, f);
	fclose(f);
	return n == 2 && sig[0] == 'P' && sig[1] == 'K';
}

/*
 * Writes one archive: descriptor, manifest, then the members copied from
 * disk with role "dependency". Every failure logs its line with the tag and
 * abandons the ZIP; 1 written, -1 failed.
 */
s32 s_writeArchive(const char *tag, const char *full, const char *family, const char *id, const char *tool,
		const char *sourcePath, s32 sourceIndex, const char *sourceSymbol, const char *descName, const std::string &desc,
		const std::string &manifest, const DiskMember *members, s32 count)
{
	for (s32 i = 0; i < count; i++) {
		const char *p = members[i].path;
		if (!p || !p[0] || platFileSize(p) <= 0) {
			sysLogPrintf(LOG_WARNING, "%s: required dependency %s missing for \"%s\" (rel=\"%s\")", tag, members[i].name,
					full, members[i].rel && members[i].rel[0] ? members[i].rel : "(null)");
			return -1;
		}
	}
	mod_archive_writer_t *zip = modArchiveBeginUnnamed(full);
	if (!zip) {
		sysLogPrintf(LOG_WARNING, "%s: modArchiveBegin failed for \"%s\"", tag, full);
		return -1;
	}
	// The writer's record is large: off the workers' stacks.
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	bool ok = false;
	if (!w || assetArchiveWriterInit(w, zip, family, id) != 0) {
		sysLogPrintf(LOG_WARNING, "%s: assetArchiveWriterInit failed for \"%s\"", tag, full);
	} else {
		assetArchiveWriterSetProvenance(w, tool, sourcePath, sourceIndex, sourceSymbol);
		if (assetArchiveWriterAddDescriptor(w, descName, desc.data(), (u32)desc.size()) != 0) {
			sysLogPrintf(LOG_WARNING, "%s: AddFileMem %s failed for \"%s\"", tag, descName, full);
		} else if (assetArchiveWriterAddManifestJson(w, manifest.data(), (u32)manifest.size()) != 0) {
			sysLogPrintf(LOG_WARNING, "%s: AddFileMem _meta/manifest.json failed for \"%s\"", tag, full);
		} else {
			ok = true;
			for (s32 i = 0; i < count && ok; i++) {
				if (assetArchiveWriterAddPublicDisk(w, members[i].name, members[i].path, "dependency") != 0) {
					sysLogPrintf(LOG_WARNING, "%s: AddFileDisk %s failed for \"%s\"", tag, members[i].name, full);
					ok = false;
				}
			}
			if (ok && assetArchiveWriterFinishMetadata(w) != 0) {
				sysLogPrintf(LOG_WARNING, "%s: assetArchiveWriterFinishMetadata failed for \"%s\"", tag, full);
				ok = false;
			}
		}
	}
	free(w);
	if (!ok) {
		modArchiveAbort(zip);
		return -1;
	}
	if (modArchiveFinish(zip) != 0) {
		sysLogPrintf(LOG_WARNING, "%s: modArchiveFinish failed for \"%s\"", tag, full);
		return -1;
	}
	return 1;
}

/* A text built with snprintf-like limits: false when it is longer than limit characters. */
bool s_fits(const std::string &text, size_t limit)
{
	return text.size() <= limit;
}

std::string s_fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string s_fmt(const char *fmt, ...)
{
	va_list ap, ap2;
	va_start(ap, fmt);
	va_copy(ap2, ap);
	const int n = vsnprintf(nullptr, 0, fmt, ap);
	std::string out(n > 0 ? (size_t)n : 0, '\0');
	if (n > 0) {
		vsnprintf(out.data(), (size_t)n + 1, fmt, ap2);
	}
	va_end(ap2);
	va_end(ap);
	return out;
}

const char *const k_BodyStale[] = {"bodynum", "mesh = FILE_", "hand = FILE_", nullptr};
const char *const k_HeadStale[] = {"headnum", "mesh = FILE_", nullptr};

} // namespace

// [SECTION] one head

s32 romExtractQvheadEmitOne(const head_authored_record_t *h, s32 forceRewrite)
{
	static const char k_Tag[] = "LOUDFAIL.EXTRACT.QVHEAD";
	if (!h || !h->catalog_id || !h->catalog_id[0]) {
		return 0;
	}
	std::string rel, meshRel;
	char full[FS_PATH_MAX + 200], meshFull[FS_PATH_MAX + 200] = "", meshId[128] = "";
	if (!s_archivePath("heads", h->catalog_id, ".qvhead", &rel, full, sizeof(full))) {
		sysLogPrintf(LOG_WARNING, "%s: fsFullPath failed for \"%s\"", k_Tag, romExtractQvIniText(h->catalog_id).c_str());
		return -1;
	}
	if (!s_headInImage(h)) {
		sysLogPrintf(LOG_VERBOSE, "romextract qvhead: \"%s\" skipped: the image holds no file 0x%04x for its mesh",
				romExtractQvIniText(h->catalog_id).c_str(), (unsigned)h->filenum);
		return 0;
	}
	const bool hasMesh = h->filenum != 0;
	if (hasMesh) {
		s_meshArchive(h->filenum, nullptr, meshId, sizeof(meshId), &meshRel, meshFull, sizeof(meshFull));
	}
	const char *probe[3] = {"head.ini", "_meta/manifest.json", "mesh.qvmesh"};
	if (!forceRewrite && s_startsWithPk(full) &&
			s_archiveIsCurrent(full, probe, hasMesh ? 3 : 2, "head.ini", k_HeadStale, nullptr)) {
		return 0;
	}
	if (hasMesh && !s_meshDependencyExpected(h->filenum, nullptr, meshFull)) {
		sysLogPrintf(LOG_VERBOSE, "romextract qvhead: \"%s\" skipped: file 0x%04x is no model",
				romExtractQvIniText(h->catalog_id).c_str(), (unsigned)h->filenum);
		return 0;
	}
	const char *typeName = loaderEnumNameForHeadbodyType(h->type);
	const char *meshSym = hasMesh ? loaderEnumNameForFileEnum(h->filenum) : nullptr;
	const std::string manifest = s_fmt(
			"{\n  \"qv_kind\": \"head\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"headnum\": %d,\n"
			"  \"ismale\": %u,\n  \"unk00_01\": %u,\n  \"type\": %s,\n  \"height\": %u,\n  \"mesh\": %s,\n"
			"  \"mesh_archive\": %s,\n  \"scale\": %.7g,\n  \"animscale\": %.7g\n}\n",
			romExtractQvJsonText(h->catalog_id).c_str(), h->headnum, h->ismale, h->unk00_01,
			s_jsonNameOrNumber(typeName, h->type).c_str(), h->height, s_jsonNameOrNumber(meshSym, h->filenum).c_str(),
			hasMesh ? "\"mesh.qvmesh\"" : "null", (double)h->scale, (double)h->animscale);
	const std::string ini = s_fmt(
			"[head]\ncatalog_id = %s\nismale = %u\nunk00_01 = %u\ntype = %s\nheight = %u\nmesh_catalog_id = %s\n"
			"mesh_archive = %s\nscale = %.7g\nanimscale = %.7g\n",
			romExtractQvIniText(h->catalog_id).c_str(), h->ismale, h->unk00_01, romExtractQvIniText(typeName).c_str(),
			h->height, romExtractQvIniText(meshId).c_str(), hasMesh ? "mesh.qvmesh" : "", (double)h->scale,
			(double)h->animscale);
	if (!s_fits(manifest, 1023)) {
		sysLogPrintf(LOG_WARNING, "%s: manifest snprintf truncated for \"%s\"", k_Tag, full);
		return -1;
	}
	if (!s_fits(ini, 1023)) {
		sysLogPrintf(LOG_WARNING, "%s: head.ini snprintf truncated for \"%s\"", k_Tag, full);
		return -1;
	}
	const DiskMember mesh = {"mesh.qvmesh", meshFull, meshRel.c_str()};
	return s_writeArchive(k_Tag, full, "head", h->catalog_id, "romextract_qvhead", "headdata_authored", h->headnum,
			meshSym ? meshSym : "", "head.ini", ini, manifest, &mesh, hasMesh ? 1 : 0);
}

// [SECTION] one body

s32 romExtractQvbodyEmitOne(const body_authored_record_t *b, s32 forceRewrite)
{
	static const char k_Tag[] = "LOUDFAIL.EXTRACT.QVBODY";
	if (!b || !b->catalog_id || !b->catalog_id[0]) {
		return 0;
	}
	std::string rel, meshRel, handRel;
	char full[FS_PATH_MAX + 200], meshFull[FS_PATH_MAX + 200] = "", handFull[FS_PATH_MAX + 200] = "";
	char meshId[128] = "", handId[128] = "";
	if (!s_archivePath("bodies", b->catalog_id, ".qvbody", &rel, full, sizeof(full))) {
		sysLogPrintf(LOG_WARNING, "%s: fsFullPath failed for \"%s\"", k_Tag, romExtractQvIniText(b->catalog_id).c_str());
		return -1;
	}
	if (!s_bodyInImage(b)) {
		sysLogPrintf(LOG_VERBOSE, "romextract qvbody: \"%s\" skipped: the image holds no file 0x%04x or 0x%04x for its "
				"meshes", romExtractQvIniText(b->catalog_id).c_str(), (unsigned)b->filenum, (unsigned)b->handfilenum);
		return 0;
	}
	const bool hasMesh = b->filenum != 0, hasHand = b->handfilenum != 0;
	if (hasMesh) {
		s_meshArchive(b->filenum, nullptr, meshId, sizeof(meshId), &meshRel, meshFull, sizeof(meshFull));
	}
	if (hasHand) {
		s_meshArchive(b->handfilenum, "hand", handId, sizeof(handId), &handRel, handFull, sizeof(handFull));
	}
	const char *probe[4] = {"body.ini", "_meta/manifest.json"};
	s32 nprobe = 2;
	if (hasMesh) {
		probe[nprobe++] = "mesh.qvmesh";
	}
	if (hasHand) {
		probe[nprobe++] = "hand.qvmesh";
	}
	if (!forceRewrite && s_startsWithPk(full) && s_archiveIsCurrent(full, probe, nprobe, "body.ini", k_BodyStale, nullptr)) {
		return 0;
	}
	if ((hasMesh && !s_meshDependencyExpected(b->filenum, nullptr, meshFull)) ||
			(hasHand && !s_meshDependencyExpected(b->handfilenum, "hand", handFull))) {
		sysLogPrintf(LOG_VERBOSE, "romextract qvbody: \"%s\" skipped: file 0x%04x or 0x%04x is no model",
				romExtractQvIniText(b->catalog_id).c_str(), (unsigned)b->filenum, (unsigned)b->handfilenum);
		return 0;
	}
	const char *typeName = loaderEnumNameForHeadbodyType(b->type);
	const char *meshSym = hasMesh ? loaderEnumNameForFileEnum(b->filenum) : nullptr;
	const char *handSym = hasHand ? loaderEnumNameForFileEnum(b->handfilenum) : nullptr;
	const std::string hand = hasHand ? s_jsonNameOrNumber(handSym, b->handfilenum) : std::string("null");
	const std::string manifest = s_fmt(
			"{\n  \"qv_kind\": \"body\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"bodynum\": %d,\n"
			"  \"ismale\": %u,\n  \"unk00_01\": %u,\n  \"canvaryheight\": %u,\n  \"type\": %s,\n  \"height\": %u,\n"
			"  \"mesh\": %s,\n  \"mesh_archive\": %s,\n  \"scale\": %.7g,\n  \"animscale\": %.7g,\n  \"hand\": %s,\n"
			"  \"hand_archive\": %s\n}\n",
			romExtractQvJsonText(b->catalog_id).c_str(), b->bodynum, b->ismale, b->unk00_01, b->canvaryheight,
			s_jsonNameOrNumber(typeName, b->type).c_str(), b->height, s_jsonNameOrNumber(meshSym, b->filenum).c_str(),
			hasMesh ? "\"mesh.qvmesh\"" : "null", (double)b->scale, (double)b->animscale, hand.c_str(),
			hasHand ? "\"hand.qvmesh\"" : "null");
	const std::string ini = s_fmt(
			"[body]\ncatalog_id = %s\nismale = %u\nunk00_01 = %u\ncanvaryheight = %u\ntype = %s\nheight = %u\n"
			"mesh_catalog_id = %s\nmesh_archive = %s\nscale = %.7g\nanimscale = %.7g\nhand_catalog_id = %s\n"
			"hand_archive = %s\n",
			romExtractQvIniText(b->catalog_id).c_str(), b->ismale, b->unk00_01, b->canvaryheight,
			romExtractQvIniText(typeName).c_str(), b->height, romExtractQvIniText(meshId).c_str(),
			hasMesh ? "mesh.qvmesh" : "", (double)b->scale, (double)b->animscale, romExtractQvIniText(handId).c_str(),
			hasHand ? "hand.qvmesh" : "");
	if (!s_fits(manifest, 1599)) {
		sysLogPrintf(LOG_WARNING, "%s: manifest snprintf truncated for \"%s\"", k_Tag, full);
		return -1;
	}
	if (!s_fits(ini, 1599)) {
		sysLogPrintf(LOG_WARNING, "%s: body.ini snprintf truncated for \"%s\"", k_Tag, full);
		return -1;
	}
	DiskMember members[2];
	s32 count = 0;
	if (hasMesh) {
		members[count++] = {"mesh.qvmesh", meshFull, meshRel.c_str()};
	}
	if (hasHand) {
		members[count++] = {"hand.qvmesh", handFull, handRel.c_str()};
	}
	return s_writeArchive(k_Tag, full, "body", b->catalog_id, "romextract_qvbody", "bodydata_authored", b->bodynum,
			meshSym ? meshSym : "", "body.ini", ini, manifest, members, count);
}

// [SECTION] one character

void romExtractQvcharacterId(const char *bodyId, char *out, size_t outSize)
{
	const char *colon = bodyId ? strchr(bodyId, ':') : nullptr;
	snprintf(out, outSize, "base:character_%s", colon ? colon + 1 : bodyId ? bodyId : "");
}

s32 romExtractQvcharacterEmitOne(s32 slot, s32 forceRewrite)
{
	static const char k_Tag[] = "LOUDFAIL.EXTRACT.QVCHARACTER";
	if (slot < 0 || slot >= NUM_MPBODIES) {
		return 0;
	}
	const mpbody &mp = g_MpBodies[slot];
	const body_authored_record_t *b = bodyDataLookupByBodynum(mp.bodynum);
	if (!b || !b->catalog_id || !b->catalog_id[0]) {
		return 0;
	}
	// Two slots with one body would write one archive from two workers at once: the first slot owns it.
	for (s32 i = 0; i < slot; i++) {
		const body_authored_record_t *other = bodyDataLookupByBodynum(g_MpBodies[i].bodynum);
		if (other && other->catalog_id && strcmp(other->catalog_id, b->catalog_id) == 0) {
			return 0;
		}
	}
	const head_authored_record_t *h = headDataLookupByHeadnum(mp.headnum);
	const bool hasHead = h && h->catalog_id && h->catalog_id[0];
	// A body or head skipped for its files skips the character it closes over.
	if (!s_bodyInImage(b) || (hasHead && !s_headInImage(h))) {
		sysLogPrintf(LOG_VERBOSE, "romextract qvcharacter: slot %d skipped: the image holds no model for its body \"%s\" "
				"or head", slot, romExtractQvIniText(b->catalog_id).c_str());
		return 0;
	}
	char id[160];
	romExtractQvcharacterId(b->catalog_id, id, sizeof(id));
	std::string rel, bodyRel, headRel;
	char full[FS_PATH_MAX + 200], bodyFull[FS_PATH_MAX + 200] = "", headFull[FS_PATH_MAX + 200] = "";
	if (!s_archivePath("characters", id, ".qvcharacter", &rel, full, sizeof(full))) {
		sysLogPrintf(LOG_WARNING, "%s: fsFullPath failed for \"%s\"", k_Tag, romExtractQvIniText(id).c_str());
		return -1;
	}
	s_archivePath("bodies", b->catalog_id, ".qvbody", &bodyRel, bodyFull, sizeof(bodyFull));
	if (hasHead) {
		s_archivePath("heads", h->catalog_id, ".qvhead", &headRel, headFull, sizeof(headFull));
	}
	const char *probe[4] = {"character.ini", "_meta/manifest.json", "body.qvbody", "head.qvhead"};
	if (!forceRewrite &&
			s_archiveIsCurrent(full, probe, hasHead ? 4 : 3, "character.ini", nullptr, "dependency_closure = embedded.v2")) {
		return 0;
	}
	const char *headId = hasHead ? h->catalog_id : "";
	const std::string manifest = s_fmt(
			"{\n  \"qv_kind\": \"character\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n"
			"  \"dependency_closure\": \"embedded.v2\",\n  \"body\": \"%s\",\n  \"head\": %s,\n  \"mp_body_index\": %d,\n"
			"  \"body_archive\": \"body.qvbody\",\n  \"head_archive\": %s\n}\n",
			romExtractQvJsonText(id).c_str(), romExtractQvJsonText(b->catalog_id).c_str(),
			s_jsonStringOrNull(headId).c_str(), slot, hasHead ? "\"head.qvhead\"" : "null");
	const std::string ini = s_fmt(
			"[character]\ncatalog_id = %s\nschema = character.v1\ndependency_closure = embedded.v2\nbody_asset = %s\n"
			"head_asset = %s\nbodyfile = body.qvbody\nheadfile = %s\nmp_body_index = %d\nmp_bodynum = %d\n"
			"mp_headnum = %d\nrequirefeature = %u\n",
			romExtractQvIniText(id).c_str(), romExtractQvIniText(b->catalog_id).c_str(),
			romExtractQvIniText(headId).c_str(), hasHead ? "head.qvhead" : "", slot, mp.bodynum, mp.headnum,
			mp.requirefeature);
	if (!s_fits(manifest, 1023)) {
		sysLogPrintf(LOG_WARNING, "%s: manifest.json snprintf truncated for \"%s\"", k_Tag, full);
		return -1;
	}
	if (!s_fits(ini, 1023)) {
		sysLogPrintf(LOG_WARNING, "%s: character.ini snprintf truncated for \"%s\"", k_Tag, full);
		return -1;
	}
	const DiskMember members[2] = {{"body.qvbody", bodyFull, bodyRel.c_str()}, {"head.qvhead", headFull, headRel.c_str()}};
	return s_writeArchive(k_Tag, full, "character", id, "romextract_qvcharacter", "g_MpBodies", slot, b->catalog_id,
			"character.ini", ini, manifest, members, hasHead ? 2 : 1);
}

// [SECTION] the runs

namespace {

struct KindDesc {
	const char *word;   /* "qvbody" */
	const char *tag;    /* "LOUDFAIL.EXTRACT.QVBODY" */
	const char *folder; /* "bodies" */
	const char *schema; /* fast-cache schema tag */
	const char *ext;
	s32 (*emit)(s32 index, s32 force);
};

struct RunCtx {
	const KindDesc *kind;
	s32 force;
	QvFanoutCounters n;
};

s32 s_emitHeadAt(s32 i, s32 force)
{
	return i < g_HeadDataCount ? romExtractQvheadEmitOne(&g_HeadData[i], force) : 0;
}

s32 s_emitBodyAt(s32 i, s32 force)
{
	return i < g_BodyDataCount ? romExtractQvbodyEmitOne(&g_BodyData[i], force) : 0;
}

void s_runItem(s32 index, void *arg)
{
	RunCtx *ctx = (RunCtx *)arg;
	const s32 done = ctx->n.record(ctx->kind->emit(index, ctx->force));
	if (done % 8 == 0 || done == ctx->n.count) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

s32 s_runKind(const KindDesc &k, s32 count, s32 forceRewrite)
{
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_WARNING, "%s: fsDataDirEnsure failed; cannot create output dir", k.tag);
		return -1;
	}
	char dataDir[FS_PATH_MAX], rel[FS_PATH_MAX + 32], full[FS_PATH_MAX + 32];
	fsDataDir(dataDir, sizeof(dataDir));
	snprintf(rel, sizeof(rel), "%s/%s", dataDir, k.folder);
	if (!fsCreateDir(rel)) {
		sysLogPrintf(LOG_WARNING, "%s: fsCreateDir(\"%s\") failed", k.tag, rel);
		return -1;
	}
	fsFullPath(rel, full, sizeof(full));
	if (romExtractQvFastCacheCanSkip(k.schema, full, k.ext, forceRewrite)) {
		bootProgressUpdate(count, count);
		sysLogPrintf(LOG_NOTE, "romextract %s: written=0 skipped=%d failed=0 total=%d (fast-cache)", k.word, count, count);
		return 0;
	}
	RunCtx ctx;
	ctx.kind = &k;
	ctx.force = forceRewrite;
	ctx.n.count = count;
	bootProgressUpdate(0, count);
	bootPoolForRangeBlocking(0, count, s_runItem, &ctx);
	bootProgressUpdate(count, count);
	const s32 written = ctx.n.written.load(), failed = ctx.n.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract %s: written=%d skipped=%d failed=%d total=%d", k.word, written,
			ctx.n.skipped.load(), failed, count);
	if (failed == 0) {
		romExtractQvFastCacheWrite(k.schema, full, k.ext);
	}
	return written;
}

const KindDesc k_Head = {"qvhead", "LOUDFAIL.EXTRACT.QVHEAD", "heads", "qvhead_clean_public_v2", ".qvhead", s_emitHeadAt};
const KindDesc k_Body = {"qvbody", "LOUDFAIL.EXTRACT.QVBODY", "bodies", "qvbody_clean_public_v2", ".qvbody", s_emitBodyAt};
const KindDesc k_Character = {"qvcharacter", "LOUDFAIL.EXTRACT.QVCHARACTER", "characters", "qvcharacter", ".qvcharacter",
		romExtractQvcharacterEmitOne};

s32 s_tableCount(s32 have, s32 limit)
{
	return have < 0 ? 0 : have < limit ? have : limit;
}

} // namespace

s32 romExtractAllQvhead(s32 forceRewrite)
{
	return s_runKind(k_Head, s_tableCount(g_HeadData ? g_HeadDataCount : 0, QVCHAR_HEAD_COUNT), forceRewrite);
}

s32 romExtractAllQvbody(s32 forceRewrite)
{
	return s_runKind(k_Body, s_tableCount(g_BodyData ? g_BodyDataCount : 0, QVCHAR_BODY_COUNT), forceRewrite);
}

s32 romExtractAllQvcharacter(s32 forceRewrite)
{
	return s_runKind(k_Character, NUM_MPBODIES, forceRewrite);
}
