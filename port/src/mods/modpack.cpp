/*
 * Component packs ("QVPK"). A pack is a header (magic, version 1, the
 * number of requested components, a manifest text) followed by one record
 * per exported component: id, category and version as length-prefixed
 * zero-terminated texts, the raw and stored sizes, a compression flag and
 * the component archive ("QVCA": a file count, then per file a name and its
 * bytes). All integers are little-endian.
 *
 * Packs come from other installations, so they are outside data: every
 * size is checked against a cap and against the bytes left before anything
 * is allocated, ids and categories must be plain folder names, archive entry
 * names pass the shared outside-name check, and nothing is written outside
 * the component folder (no symbolic link is written through). A bad record
 * counts an error and import goes on with the next one.
 *
 * Index: [SECTION] bytes, component archives, export, reading, import.
 */
#include "modpack.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "assetcatalog.h"
#include "fs.h"
#include "modfiles_internal.h"
#include "modini.h"
#include "platform.h"
#include "system.h"

// Both magics go to disk as four bare bytes without a terminator, which is why readers compare
// them with memcmp over 4 bytes rather than as strings.
#define MODPACK_MAGIC "QVPK"
#define MODPACK_CA_MAGIC "QVCA"
#define MODPACK_VERSION 1u

// [SECTION] bytes

static void s_put16(std::string *b, u32 v)
{
	// Low byte first, whatever the host's byte order: 0x1234 is appended as 34 12. Bits above the
	// low 16 are dropped, so callers keep the value within 0xFFFF.
	b->push_back((char)(v & 0xff));
	b->push_back((char)((v >> 8) & 0xff));
}

static void s_put32(std::string *b, u32 v)
{
	for (int i = 0; i < 4; i++) {
		b->push_back((char)((v >> (8 * i)) & 0xff));
	}
}

static u32 s_get16(const u8 *p)
{
	return (u32)p[0] | ((u32)p[1] << 8);
}

static u32 s_get32(const u8 *p)
{
	// Each byte is widened to u32 before its shift; a plain int shifted by 24 would overflow for a
	// top byte of 0x80 or more. Reading by bytes also means p needs no alignment.
	return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

/* A reader over a pack file that knows how many bytes are left. */
namespace {
// The rule kept here is pos <= size, so size - pos never wraps. The struct has no destructor:
// whoever opened the pack closes fp. A failed read leaves pos unchanged although the file's own
// cursor may have moved, so callers stop reading after one.
struct PackReader {
	FILE *fp = nullptr;
	u64 size = 0;
	u64 pos = 0;

	bool read(void *dst, u64 n)
	{
		// The length is compared with the bytes left, not added to pos, so a huge n cannot
		// overflow the sum. A zero-length read succeeds without touching the file.
		if (n > size - pos || (n && fread(dst, 1, (size_t)n, fp) != n)) {
			return false;
		}
		pos += n;
		return true;
	}
	bool skip(u64 n)
	{
		// fseek alone would accept a target beyond the end of the file, so the bounds test is what
		// detects a truncated pack.
		if (n > size - pos || fseek(fp, (long)n, SEEK_CUR) != 0) {
			return false;
		}
		pos += n;
		return true;
	}
	bool u32le(u32 *v)
	{
		u8 b[4];
		if (!read(b, 4)) {
			return false;
		}
		*v = s_get32(b);
		return true;
	}
	/* A u16-prefixed text whose length counts its zero; refused above cap or without the zero at its end. */
	bool text(char *dst, u32 cap)
	{
		u8 b[2];
		if (!read(b, 2)) {
			return false;
		}
		u32 len = s_get16(b);
		// The order of these tests matters: the length is held to the buffer's size before the
		// read fills it, and the last byte is looked at only after that. "abc" is stored as 04 00
		// 61 62 63 00, so len is 4 and dst[3] must be zero.
		if (len == 0 || len > cap || !read(dst, len) || dst[len - 1] != '\0') {
			return false;
		}
		return true;
	}
};

struct PackHeader {
	u32 count = 0;
	u32 manifestLen = 0;
};
} // namespace

// Indexed by asset type, so the order must follow the type enum exactly. A type added to the end
// of the enum without a name here gets a null entry, which callers must expect.
static const char *s_IniByType[ASSET_TYPE_COUNT] = {
	nullptr, "map.ini", "character.ini", "skin.ini", "bot.ini", "weapon.ini", "textures.ini", "sfx.ini", "music.ini",
	"prop.ini", "vehicle.ini", "mission.ini", "ui.ini", "tool.ini", "arena.ini", "body.ini", "head.ini",
	"animation.ini", "texture.ini", "gamemode.ini", "audio.ini", "hud.ini", "effect.ini", "mesh.ini", "lang.ini",
	"botprofile.ini", "projectile.ini", "entity.ini", "material.ini", "font.ini", "scenario.ini", "theme.ini",
};

const char *modpackIniFilenameForType(s32 type)
{
	// Null for type 0 and for values outside the enum; the exporter then leaves the component's
	// version at its default.
	return type > 0 && type < ASSET_TYPE_COUNT ? s_IniByType[type] : nullptr;
}

// Tried in this order by s_hotRegister, which stops at the first one that parses, so when a folder
// holds several the earlier name supplies the settings. It also accepts names absent from the type
// table, such as model.ini, sound.ini and voice.ini.
static const char *s_HotRegisterNames[] = { "map.ini", "character.ini", "bot.ini", "textures.ini", "skin.ini",
	"weapon.ini", "projectile.ini", "entity.ini", "arena.ini", "body.ini", "head.ini", "mesh.ini", "model.ini",
	"animation.ini", "material.ini", "texture.ini", "effect.ini", "sfx.ini", "music.ini", "audio.ini", "sound.ini",
	"voice.ini", "prop.ini", "vehicle.ini", "mission.ini", "gamemode.ini", "botprofile.ini", "scenario.ini", "hud.ini",
	"ui.ini", "font.ini", "lang.ini", "theme.ini", "tool.ini" };

// fmt may hold one %s or none, since printf ignores a surplus argument. A null arg prints as empty
// text, and a null or zero-sized buffer is left alone.
static void s_setError(char *out, s32 cap, const char *fmt, const char *arg = nullptr)
{
	if (out && cap > 0) {
		snprintf(out, (size_t)cap, fmt, arg ? arg : "");
	}
}

// [SECTION] component archives

static void s_collectFiles(const std::string &dir, const std::string &rel, s32 depth, const char *tag,
	std::vector<std::string> *out)
{
	// The component folder itself is depth 0, so folders down to the maximum depth are listed and
	// those one level further are dropped with a warning.
	if (depth > MODFILES_WALK_DEPTH_MAX) {
		sysLogPrintf(LOG_WARNING, "%s: %s is nested too deep -- not walked", tag, dir.c_str());
		return;
	}
	std::vector<ModDirEntry> entries;
	if (modDirListSorted(dir.c_str(), &entries) != 0) {
		return;
	}
	for (const ModDirEntry &e : entries) {
		// Dot names are left out, files and whole folders alike, so hidden content never enters an
		// archive.
		if (e.name[0] == '.') {
			continue;
		}
		// Names are kept relative to the component folder with forward slashes, for example
		// "textures/a.png". The empty rel at the top level avoids a leading slash.
		std::string childRel = rel.empty() ? e.name : rel + "/" + e.name;
		if (e.type == PLAT_PATH_LINK) {
			// Links are not followed, so the walk cannot leave the component folder or circle
			// through a link to a parent.
			sysLogPrintf(LOG_WARNING, "%s: skipping symbolic link %s/%s", tag, dir.c_str(), e.name.c_str());
		} else if (e.type == PLAT_PATH_DIR) {
			s_collectFiles(dir + "/" + e.name, childRel, depth + 1, tag, out);
		} else if (e.type == PLAT_PATH_FILE) {
			out->push_back(childRel);
		}
	}
}

/*
 * The component archive of a folder. With a file cap (a sender's build), a
 * larger file is left out with a warning and a record that would take the
 * archive past its cap stops the walk with *wanted set to the size it would
 * have reached; without one (a pack's build) a file the reader refuses stops
 * the walk as an allocation failure. The count of files added.
 */
static u32 s_buildArchive(const std::string &folder, const char *tag, u32 fileCap, u32 archiveCap, std::string *out,
	u64 *wanted)
{
	std::vector<std::string> files;
	s_collectFiles(folder, "", 0, tag, &files);
	out->assign(MODPACK_CA_MAGIC);
	// A placeholder for the file count in bytes 4 and 5. It is overwritten after the loop, because
	// files may be left out along the way.
	s_put16(out, 0);
	u32 added = 0;
	for (const std::string &rel : files) {
		// The count field has 16 bits, so 65535 files is the most an archive can describe.
		if (added == 0xFFFF) {
			break;
		}
		std::string path = folder + "/" + rel;
		char *data = nullptr;
		u64 size = 0;
		// Without a file cap a single file may be as large as the whole archive; the running total
		// below then decides whether it fits.
		s32 rc = modFileReadAll(path.c_str(), fileCap ? fileCap : archiveCap, &data, &size);
		if (rc == MODREAD_MISSING) {
			sysLogPrintf(LOG_WARNING, "%s: can't open %s", tag, path.c_str());
			continue;
		}
		if (rc == MODREAD_SHORT) {
			sysLogPrintf(LOG_WARNING, "%s: short read %s", tag, path.c_str());
			continue;
		}
		if (fileCap && rc == MODREAD_TOO_LARGE) {
			sysLogPrintf(LOG_WARNING, "%s: skipping oversized file %s (%u bytes)", tag, path.c_str(),
				size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)size);
			continue;
		}
		// The record adds 2 bytes of name length, 4 of data size, the name with its zero, and the
		// data. "map.ini" with 100 bytes adds 6 + 7 + 1 + 100 = 114, taking an empty 6-byte
		// archive to 120. The sum is 64-bit so that it cannot wrap before the cap test.
		const u64 next = (u64)out->size() + 6 + rel.size() + 1 + size;
		if (rc == MODREAD_OK && next > archiveCap && fileCap) {
			free(data);
			if (wanted) {
				*wanted = next;
			}
			break;
		}
		// The importer refuses components above the cap, so the archive stops before it.
		if (rc != MODREAD_OK || next > archiveCap) {
			free(data);
			if (fileCap) {
				sysLogPrintf(LOG_ERROR, "%s: OOM building archive (cap=%u)", tag, archiveCap);
			} else {
				sysLogPrintf(LOG_ERROR, "%s: OOM building archive", tag);
			}
			break;
		}
		// The stored length counts the terminating zero, and the append copies it too; the
		// extractor refuses names that lack it.
		s_put16(out, (u32)rel.size() + 1);
		out->append(rel.c_str(), rel.size() + 1);
		s_put32(out, (u32)size);
		out->append(data, (size_t)size);
		free(data);
		added++;
	}
	(*out)[4] = (char)(added & 0xff);
	(*out)[5] = (char)(added >> 8);
	return added;
}

/* The component archive of a folder; false when nothing could be added. */
static bool s_buildComponentArchive(const std::string &folder, std::string *out)
{
	const u32 added = s_buildArchive(folder, "MODPACK", 0, MODPACK_SIZE_CAP, out, nullptr);
	sysLogPrintf(LOG_NOTE, "MODPACK: archive %u files, %u bytes raw", added, (u32)out->size());
	return added > 0;
}

// Returns a malloc block that the caller frees. An empty or unreadable folder still gives a valid
// 6-byte archive with count 0, so callers tell "nothing added" from outFiles, not from a null
// result. outWanted stays 0 unless a file would have passed the archive cap.
u8 *modpackBuildComponentArchive(const char *folder, const char *tag, u32 fileCap, u32 archiveCap, u32 *outSize,
	u32 *outFiles, u64 *outWanted)
{
	std::string archive;
	u64 wanted = 0;
	// A zero fileCap is replaced by the archive cap, which keeps s_buildArchive in its sender
	// mode: oversized files are skipped and the wanted size is reported.
	const u32 added = s_buildArchive(folder ? folder : "", tag ? tag : "MODPACK", fileCap ? fileCap : archiveCap,
		archiveCap, &archive, &wanted);
	if (outFiles) {
		*outFiles = added;
	}
	if (outWanted) {
		*outWanted = wanted;
	}
	if (outSize) {
		*outSize = (u32)archive.size();
	}
	u8 *buf = (u8 *)malloc(archive.size());
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "%s: OOM building archive (cap=%u)", tag ? tag : "MODPACK", archiveCap);
		if (outSize) {
			*outSize = 0;
		}
		return nullptr;
	}
	memcpy(buf, archive.data(), archive.size());
	return buf;
}

/* No symbolic link anywhere between the component folder and the file. */
static bool s_pathFreeOfLinks(const std::string &folder, const std::string &rel)
{
	// For "a/b.png" this tests folder/a and then folder/a/b.png. The folder itself is not tested
	// here, so the importer does that before extracting. A part that does not exist yet is not a
	// link and passes.
	std::string p = folder;
	size_t start = 0;
	while (start <= rel.size()) {
		size_t slash = rel.find('/', start);
		std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
		p += "/" + part;
		if (platPathType(p.c_str()) == PLAT_PATH_LINK) {
			return false;
		}
		if (slash == std::string::npos) {
			break;
		}
		start = slash + 1;
	}
	return true;
}

s32 modpackExtractComponentArchive(const u8 *data, u32 size, const char *folder)
{
	// Six bytes are the least an archive can have: the magic and the file count. This is the one
	// case that returns -1.
	if (!data || size <= 5 || memcmp(data, MODPACK_CA_MAGIC, 4) != 0) {
		sysLogPrintf(LOG_ERROR, "MODPACK: bad archive magic 0x%08x", size >= 4 ? s_get32(data) : 0u);
		return -1;
	}
	u32 count = s_get16(data + 4);
	u32 pos = 6;
	s32 written = 0;
	// Two kinds of bad entry are told apart. A length that does not fit ends the loop, because the
	// start of the next entry is then unknown; a bad name or failed write costs just that entry.
	// pos never passes size, so the subtractions below cannot wrap.
	for (u32 i = 0; i < count; i++) {
		if (size - pos < 2) {
			break;
		}
		u32 nameLen = s_get16(data + pos);
		if (nameLen == 0 || size - pos - 2 < nameLen + 4) {
			break;
		}
		const char *name = (const char *)data + pos + 2;
		u32 dataLen = s_get32(data + pos + 2 + nameLen);
		// With an 8-byte name ("map.ini" and its zero) in the first entry, pos is 6, the data size
		// is read at 16, the data begins at 20, and 100 bytes of data put the next entry at 120.
		u32 dataPos = pos + 2 + nameLen + 4;
		if (dataLen > size - dataPos) {
			break;
		}
		// Advanced before the name is judged, so each continue below lands on the next entry.
		pos = dataPos + dataLen;
		if (name[nameLen - 1] != '\0') {
			sysLogPrintf(LOG_WARNING, "MODPACK: entry %u has no terminated name -- not written", i);
			continue;
		}
		// The text ends at its first zero, which the test above guarantees lies inside the entry.
		std::string rel(name);
		// Leading slashes are dropped so that "/a/b" is taken as relative to the folder; a name
		// made of slashes alone becomes empty and is refused.
		while (!rel.empty() && (rel[0] == '/' || rel[0] == '\\')) {
			rel.erase(0, 1);
		}
		std::string safe;
		if (rel.empty() || !modOutsideNameSafe(rel.c_str(), &safe)) {
			sysLogPrintf(LOG_WARNING, "MODPACK: unsafe entry name in archive -- not written");
			continue;
		}
		// Built from the checked form of the name, not from the archive's own text.
		std::string path = std::string(folder) + "/" + safe;
		std::string parent = path.substr(0, path.find_last_of('/'));
		// The links are checked before the folders are made, since making them could already go
		// through a link, and again afterwards on the path as it then stands. Only then is the
		// file written.
		if (!s_pathFreeOfLinks(folder, safe) || !modMakeDirs(parent.c_str()) || !s_pathFreeOfLinks(folder, safe) ||
			!modWriteFileAtomic(path.c_str(), data + dataPos, dataLen)) {
			sysLogPrintf(LOG_WARNING, "MODPACK: can't write %s", path.c_str());
			continue;
		}
		written++;
	}
	sysLogPrintf(LOG_NOTE, "MODPACK: extracted %d/%u files to %s", written, count, folder);
	// May be less than the archive's count, or 0; the importer treats 0 as a failed component.
	return written;
}

// [SECTION] export

static std::string s_iniText(const char *s, size_t cap)
{
	std::string out;
	for (const char *c = s ? s : ""; *c && out.size() < cap; c++) {
		// Control characters are removed so a value cannot start a manifest line of its own: "A",
		// newline, "version=9" becomes "Aversion=9". The unsigned cast keeps UTF-8 bytes, which
		// would compare as negative where char is signed.
		if ((unsigned char)*c >= 0x20 && *c != 0x7f) {
			out += *c;
		}
	}
	return out;
}

static bool s_writeText(FILE *fp, const char *text)
{
	std::string b;
	// The length includes the zero, as PackReader::text demands, so an empty text is written as 01
	// 00 00 and not as length 0, which the reader refuses.
	size_t len = strlen(text) + 1;
	s_put16(&b, (u32)len);
	b.append(text, len);
	return fwrite(b.data(), 1, b.size(), fp) == b.size();
}

s32 modpackExport(const char **component_ids, s32 count, const char *pack_name, const char *pack_author,
	const char *pack_version, const char *output_path, char *out_error, s32 error_buf_len)
{
	s_setError(out_error, error_buf_len, "");
	if (!component_ids || count < 1 || !output_path || !output_path[0]) {
		s_setError(out_error, error_buf_len, "Invalid arguments");
		return -1;
	}
	// Written beside the target and renamed over it once complete.
	char tmp[FS_PATH_MAX + 64];
	platTempNameBeside(output_path, tmp, sizeof(tmp));
	FILE *fp = fopen(tmp, "wb");
	if (!fp) {
		s_setError(out_error, error_buf_len, "Cannot create: %s", output_path);
		return -1;
	}
	// Closes before removing, because Windows does not delete a file that is open this way. It
	// returns -1 so that callers can return its result directly. It must not be used once fp has
	// been closed.
	auto fail = [&](const char *fmt, const char *arg) {
		fclose(fp);
		platRemove(tmp);
		s_setError(out_error, error_buf_len, fmt, arg);
		return -1;
	};
	std::string ids;
	for (s32 i = 0; i < count; i++) {
		std::string id = s_iniText(component_ids[i], 63);
		// The list holds whole ids only: the separator and the next id must both fit in 2047
		// bytes, otherwise the list ends there. This shortens the manifest text, not the set of
		// components exported.
		if (ids.size() + (i ? 1 : 0) + id.size() > 2047) {
			break;
		}
		ids += (i ? "," : "") + id;
	}
	char created[32];
	platLocalTimeString(created, sizeof(created), "%Y-%m-%d");
	if (!created[0]) {
		snprintf(created, sizeof(created), "unknown");
	}
	std::string manifest = "[qvpack]\nname=" + s_iniText(pack_name && pack_name[0] ? pack_name : "Unnamed Pack", 127) +
		"\nauthor=" + s_iniText(pack_author && pack_author[0] ? pack_author : "Unknown", 63) +
		"\nversion=" + s_iniText(pack_version && pack_version[0] ? pack_version : "1.0.0", 31) + "\ncreated=" +
		created + "\ncomponent_count=" + std::to_string(count) + "\ncomponents=" + ids + "\n";
	// The field limits above already keep the text under 2400 bytes, so this is a backstop
	// matching the 4095 bytes s_parseManifestText looks at.
	if (manifest.size() > 4095) {
		manifest.resize(4095);
	}
	std::string header(MODPACK_MAGIC);
	s_put32(&header, MODPACK_VERSION);
	// This is the requested count, written before it is known which components will be skipped,
	// and it is not corrected later.
	s_put32(&header, (u32)count);
	if (fwrite(header.data(), 1, header.size(), fp) != header.size()) {
		return fail("Write error in QVPK header", nullptr);
	}
	std::string mlen;
	s_put32(&mlen, (u32)manifest.size());
	if (fwrite(mlen.data(), 1, 4, fp) != 4) {
		return fail("Write error in manifest header", nullptr);
	}
	if (fwrite(manifest.data(), 1, manifest.size(), fp) != manifest.size()) {
		return fail("Write error in manifest body", nullptr);
	}
	s32 exported = 0;
	for (s32 i = 0; i < count; i++) {
		const char *id = component_ids[i];
		const asset_entry *e = id ? assetCatalogResolve(id) : nullptr;
		// A disabled entry is treated like a missing one. The range test on the type also rejects
		// entries that have no real type.
		if (!e || !e->enabled || e->type <= ASSET_NONE || e->type >= ASSET_TYPE_COUNT) {
			sysLogPrintf(LOG_WARNING, "MODPACK: export: '%s' not in catalog -- skipped", id ? id : "(null)");
			continue;
		}
		if (e->bundled) {
			sysLogPrintf(LOG_NOTE, "MODPACK: export: '%s' is base-game bundled -- skipped", id);
			continue;
		}
		char version[32] = "1.0.0";
		const char *iniName = modpackIniFilenameForType(e->type);
		ini_section ini;
		// The INI is opened just for its version; when it is missing, does not parse or has an
		// empty version, "1.0.0" stays.
		if (iniName && iniParse((std::string(e->dirpath) + "/" + iniName).c_str(), &ini)) {
			const char *v = iniGet(&ini, "version", "");
			if (v[0]) {
				snprintf(version, sizeof(version), "%s", v);
			}
		}
		if (!s_writeText(fp, e->id) || !s_writeText(fp, e->category) || !s_writeText(fp, version)) {
			sysLogPrintf(LOG_ERROR, "MODPACK: export: write error at '%s'", id);
			return fail("Write error while exporting '%s'", id);
		}
		std::string archive;
		if (!e->dirpath[0] || !s_buildComponentArchive(e->dirpath, &archive)) {
			sysLogPrintf(LOG_ERROR, "MODPACK: export: archive failed for '%s'", id);
			std::string zero;
			// The three texts are already in the file, so the record has to be completed to keep
			// the next one aligned: two zero sizes and a zero flag, 9 bytes. The importer counts
			// such a record as skipped.
			s_put32(&zero, 0);
			s_put32(&zero, 0);
			zero.push_back(0);
			if (fwrite(zero.data(), 1, zero.size(), fp) != zero.size()) {
				return fail("Write error in zero placeholder for '%s'", id);
			}
			continue;
		}
		uLongf bound = compressBound((uLong)archive.size());
		// bound goes in as the worst-case size and comes back from compress2 as the size actually
		// used.
		std::vector<u8> packed(bound);
		// The compressed form is kept only when it is smaller. If 1000 bytes deflate to 1005, the
		// raw bytes are stored with flag 0 and both sizes 1000, the equality the importer insists
		// on for uncompressed records.
		bool compressed = compress2(packed.data(), &bound, (const Bytef *)archive.data(), (uLong)archive.size(),
			Z_DEFAULT_COMPRESSION) == Z_OK && bound < archive.size();
		const void *stored = compressed ? (const void *)packed.data() : (const void *)archive.data();
		u32 storedSize = compressed ? (u32)bound : (u32)archive.size();
		std::string rec;
		s_put32(&rec, (u32)archive.size());
		s_put32(&rec, storedSize);
		rec.push_back(compressed ? 1 : 0);
		if (fwrite(rec.data(), 1, rec.size(), fp) != rec.size() || fwrite(stored, 1, storedSize, fp) != storedSize) {
			sysLogPrintf(LOG_ERROR, "MODPACK: export: write error at '%s'", id);
			return fail("Write error while exporting '%s'", id);
		}
		sysLogPrintf(LOG_NOTE, "MODPACK: export: '%s' raw=%u stored=%u comp=%d", id, (u32)archive.size(), storedSize,
			compressed ? 1 : 0);
		exported++;
	}
	// Placeholders do not count as exported. Failing here removes the temporary file and leaves an
	// existing pack at the target untouched.
	if (exported == 0) {
		return fail("No components were exportable (all bundled or missing)", nullptr);
	}
	// Buffered data may fail to reach the disk only at fclose, so its result is checked before the
	// rename; on failure the old target is kept. The file is closed by now, hence no call to fail.
	if (fclose(fp) != 0 || platRename(tmp, output_path) != 0) {
		platRemove(tmp);
		s_setError(out_error, error_buf_len, "Cannot create: %s", output_path);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "MODPACK: exported %d components to %s", exported, output_path);
	return 0;
}

// [SECTION] reading

static bool s_openPack(const char *path, PackReader *r, PackHeader *h)
{
	// On success the caller owns r->fp and must close it; on failure nothing is left open. Folders
	// and symbolic links are refused along with missing files.
	s64 size = path ? platFileSize(path) : -1;
	if (size < 0 || platPathType(path) != PLAT_PATH_FILE) {
		return false;
	}
	r->fp = fopen(path, "rb");
	r->size = (u64)size;
	r->pos = 0;
	return r->fp != nullptr;
}

static bool s_readHeader(PackReader *r, PackHeader *h)
{
	u8 b[16];
	// The fixed 16 bytes are magic, version, component count and manifest length, four bytes each.
	// The version must match exactly.
	if (!r->read(b, 16) || memcmp(b, MODPACK_MAGIC, 4) != 0 || s_get32(b + 4) != MODPACK_VERSION) {
		return false;
	}
	h->count = s_get32(b + 8);
	h->manifestLen = s_get32(b + 12);
	// Both numbers are held to their caps here, before a caller sizes a buffer or a loop by them.
	return h->count <= MODPACK_MAX_COMPONENTS && h->manifestLen <= MODPACK_MANIFEST_MAX;
}

namespace {
// What precedes a record's stored bytes. Once it has been read the reader stands on those bytes,
// and the caller must read or skip exactly `stored` of them to reach the next record.
struct PackRecord {
	modpack_component_info_t info;
	u32 raw = 0;
	u32 stored = 0;
	u8 comp = 0;
};
} // namespace

/* 1 read, 0 clean end of the file at a record boundary, -1 malformed. */
static s32 s_readRecordHead(PackReader *r, PackRecord *rec)
{
	if (r->pos == r->size) {
		return 0; // components skipped at export leave the header's count larger than the records
	}
	// Each text fills only its own length, so clearing first keeps leftover memory out of the rest
	// of the fields, which modpackReadManifest copies to its caller.
	memset(&rec->info, 0, sizeof(rec->info));
	// The calls run left to right and stop at the first failure, so their order is the file
	// format's field order and cannot be changed.
	if (!r->text(rec->info.id, sizeof(rec->info.id)) || !r->text(rec->info.category, sizeof(rec->info.category)) ||
		!r->text(rec->info.version, sizeof(rec->info.version)) || !r->u32le(&rec->raw) || !r->u32le(&rec->stored) ||
		!r->read(&rec->comp, 1)) {
		return -1;
	}
	return 1;
}

static void s_parseManifestText(const std::string &text, modpack_manifest_t *out)
{
	std::string t = text.substr(0, 4095);
	size_t start = 0;
	while (start < t.size()) {
		size_t nl = t.find('\n', start);
		std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
		start = nl == std::string::npos ? t.size() : nl + 1;
		if (!line.empty() && line.back() == '\r') {
			line.pop_back();
		}
		// Section lines are ignored like comments, so a key counts whichever section it stands in.
		if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') {
			continue;
		}
		size_t eq = line.find('=');
		if (eq == std::string::npos) {
			continue;
		}
		// Split at the first equals sign, so a value may contain more of them. Spaces are not
		// trimmed: "name = X" gives the key "name " and is ignored. A repeated key overwrites the
		// earlier value.
		std::string key = line.substr(0, eq), value = line.substr(eq + 1);
		if (key == "name") {
			snprintf(out->name, sizeof(out->name), "%s", value.c_str());
		} else if (key == "author") {
			snprintf(out->author, sizeof(out->author), "%s", value.c_str());
		} else if (key == "version") {
			snprintf(out->version, sizeof(out->version), "%s", value.c_str());
		}
	}
}

s32 modpackReadManifest(const char *pack_path, modpack_manifest_t *out)
{
	if (!out) {
		return 0;
	}
	// Cleared first, so a pack that cannot be opened leaves an empty manifest. A pack that turns
	// out malformed later returns 0 with the fields read up to that point still filled in.
	memset(out, 0, sizeof(*out));
	PackReader r;
	PackHeader h;
	if (!s_openPack(pack_path, &r, &h)) {
		return 0;
	}
	s32 ok = 0;
	std::string text(0, '\0');
	if (s_readHeader(&r, &h)) {
		text.resize(h.manifestLen);
		if (r.read(&text[0], h.manifestLen)) {
			s_parseManifestText(text, out);
			ok = 1;
			for (u32 i = 0; i < h.count; i++) {
				PackRecord rec;
				s32 rc = s_readRecordHead(&r, &rec);
				if (rc == 0) {
					break;
				}
				// A record whose stored bytes run past the end makes the whole pack unreadable
				// here, whereas modpackImport keeps the components it has already imported.
				if (rc < 0 || !r.skip(rec.stored)) {
					ok = 0;
					break;
				}
				// Records beyond the list's capacity are still walked, so damage in them is
				// noticed, but they are not reported.
				if (out->component_count < MODPACK_MAX_LISTED) {
					out->components[out->component_count++] = rec.info;
				}
			}
		}
	}
	fclose(r.fp);
	return ok;
}

s32 modpackValidate(const char *pack_path, modpack_validate_result_t *out)
{
	modpack_validate_result_t local;
	if (!out) {
		out = &local;
	}
	memset(out, 0, sizeof(*out));
	out->valid = 1;
	modpack_manifest_t *m = (modpack_manifest_t *)calloc(1, sizeof(modpack_manifest_t));
	if (!m || !modpackReadManifest(pack_path, m)) {
		free(m);
		out->valid = 0;
		snprintf(out->warnings, sizeof(out->warnings), "Cannot read pack file or wrong format");
		return 0;
	}
	std::string conflicts;
	for (s32 i = 0; i < m->component_count; i++) {
		// A conflict is a warning and not a refusal: the result stays valid and the function still
		// returns 1.
		if (assetCatalogHasEntry(m->components[i].id)) {
			out->conflict_count++;
			conflicts += (conflicts.empty() ? "" : ", ") + std::string(m->components[i].id);
		}
	}
	free(m);
	if (out->conflict_count) {
		conflicts.resize(conflicts.size() < 511 ? conflicts.size() : 511);
		snprintf(out->warnings, sizeof(out->warnings), "Already installed: %s", conflicts.c_str());
	}
	return 1;
}

// [SECTION] import

static bool s_plainFolderName(const char *s)
{
	// The id and the category each become one folder level below the mod directory, so separators,
	// a drive colon and the dot names are refused before the shared name check runs.
	if (!s[0] || !strcmp(s, ".") || !strcmp(s, "..") || strpbrk(s, "/\\:")) {
		return false;
	}
	return fsOutsideNameCheck(s, 0, nullptr) != 0;
}

static void s_hotRegister(const PackRecord &rec, const std::string &folder, s32 sessionOnly)
{
	for (const char *name : s_HotRegisterNames) {
		ini_section ini;
		if (!iniParse((folder + "/" + name).c_str(), &ini)) {
			continue;
		}
		// Registered without a type; the INI that parsed contributes only the model scale, while
		// id and category come from the pack record.
		asset_entry *e = assetCatalogRegister(rec.info.id, ASSET_NONE);
		if (!e) {
			break;
		}
		snprintf(e->category, sizeof(e->category), "%s", rec.info.category);
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", folder.c_str());
		e->enabled = 1;
		e->temporary = sessionOnly ? 1 : 0;
		e->bundled = 0;
		e->model_scale = iniGetFloat(&ini, "model_scale", 1.0f);
		sysLogPrintf(LOG_NOTE, "MODPACK: hot-registered '%s'", rec.info.id);
		return;
	}
	sysLogPrintf(LOG_WARNING, "MODPACK: no recognized INI for '%s' -- catalog entry skipped", rec.info.id);
}

// Returns the number of components imported, which may be 0, or -1 when nothing could be started.
// Failures of single records appear only in the result's counters.
s32 modpackImport(const char *pack_path, s32 session_only, modpack_import_result_t *out)
{
	modpack_import_result_t local;
	if (!out) {
		out = &local;
	}
	memset(out, 0, sizeof(*out));
	if (!pack_path || !pack_path[0]) {
		snprintf(out->error_msg, sizeof(out->error_msg), "No pack path given");
		return -1;
	}
	PackReader r;
	PackHeader h;
	if (!s_openPack(pack_path, &r, &h)) {
		snprintf(out->error_msg, sizeof(out->error_msg), "Cannot open: %s", pack_path);
		return -1;
	}
	if (!s_readHeader(&r, &h) || !r.skip(h.manifestLen)) {
		fclose(r.fp);
		snprintf(out->error_msg, sizeof(out->error_msg), "Pack file corrupt or wrong version (expected QVPK v%u)",
			MODPACK_VERSION);
		return -1;
	}
	const char *root = fsGetModDir();
	if (!root || !root[0]) {
		fclose(r.fp);
		snprintf(out->error_msg, sizeof(out->error_msg), "mods/ directory not found");
		return -1;
	}
	// Records past the listing limit are not imported, so the import covers the same records that
	// modpackReadManifest can show.
	u32 records = h.count < MODPACK_MAX_LISTED ? h.count : MODPACK_MAX_LISTED;
	for (u32 i = 0; i < records; i++) {
		PackRecord rec;
		if (s_readRecordHead(&r, &rec) <= 0) {
			break;
		}
		// From here on the stored size is known to lie within the file, which bounds the
		// allocation and the skips below. A record that fails this ends the import, since no later
		// record could be located.
		if (rec.stored > r.size - r.pos) {
			sysLogPrintf(LOG_WARNING, "MODPACK: '%s' claims %u bytes past the end of the pack", rec.info.id, rec.stored);
			out->error_count++;
			break;
		}
		if (rec.raw == 0 || rec.stored == 0) {
			out->skipped_count++;
			r.skip(rec.stored);
			continue;
		}
		// Refused before memory is reserved for the claimed sizes. The stored bytes are still
		// skipped so that the next record is read from its proper start.
		if (!s_plainFolderName(rec.info.id) || !s_plainFolderName(rec.info.category) || rec.raw > MODPACK_SIZE_CAP ||
			rec.stored > MODPACK_SIZE_CAP || (rec.comp == 0 && rec.raw != rec.stored)) {
			sysLogPrintf(LOG_WARNING, "MODPACK: record %u refused (name or size) -- skipped", i);
			out->error_count++;
			r.skip(rec.stored);
			continue;
		}
		std::vector<u8> stored;
		// resize throws when memory runs out; catching it here costs one component instead of
		// ending the whole import.
		try {
			stored.resize(rec.stored);
		} catch (...) {
			sysLogPrintf(LOG_ERROR, "MODPACK: OOM for '%s' (%u bytes)", rec.info.id, rec.stored);
			out->error_count++;
			r.skip(rec.stored);
			continue;
		}
		if (!r.read(stored.data(), rec.stored)) {
			out->error_count++;
			break;
		}
		std::vector<u8> raw;
		if (rec.comp == 1) {
			try {
				raw.resize(rec.raw);
			} catch (...) {
				sysLogPrintf(LOG_ERROR, "MODPACK: OOM decompress '%s'", rec.info.id);
				out->error_count++;
				// No skip is needed from here on, because the stored bytes have already been read.
				continue;
			}
			uLongf len = rec.raw;
			// len goes in as the buffer's size and comes back as the bytes produced. Data that
			// expands past rec.raw makes uncompress fail, and data that falls short is caught by
			// the length comparison.
			if (uncompress(raw.data(), &len, stored.data(), rec.stored) != Z_OK || len != rec.raw) {
				sysLogPrintf(LOG_ERROR, "MODPACK: decompress failed for '%s'", rec.info.id);
				out->error_count++;
				continue;
			}
		} else {
			raw.swap(stored);
		}
		// A session-only import goes to root/.temp/category/id, a lasting one to root/category/id.
		std::string base = session_only ? std::string(root) + "/.temp" : std::string(root);
		std::string folder = base + "/" + rec.info.category + "/" + rec.info.id;
		// The component folder is tested for being a link here because the extractor's own check
		// starts one level below it. One written file is enough for the component to count as
		// imported.
		if (platPathType(folder.c_str()) == PLAT_PATH_LINK || !modMakeDirs(folder.c_str()) ||
			modpackExtractComponentArchive(raw.data(), (u32)raw.size(), folder.c_str()) <= 0) {
			sysLogPrintf(LOG_WARNING, "MODPACK: extract failed for '%s'", rec.info.id);
			out->error_count++;
			continue;
		}
		// Must follow the extraction, since it reads the INI from the folder just written.
		s_hotRegister(rec, folder, session_only);
		out->imported_count++;
	}
	fclose(r.fp);
	sysLogPrintf(LOG_NOTE, "MODPACK: import done: %d imported, %d skipped, %d errors", out->imported_count,
		out->skipped_count, out->error_count);
	return out->imported_count;
}
