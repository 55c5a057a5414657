/*
 * Mod archives: the checks that decide whether one may be installed or
 * registered (extension, ZIP container, root "mod.json", forbidden payloads,
 * the trust gate of the reserved folders), the atomic installation into
 * "installed", the component state file ".modstate" and the size threshold.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "assetcatalog.h"
#include "fs.h"
#include "modarchive.h"
#include "modfiles_internal.h"
#include "modmgr.h"
#include "modmgr_internal.h"
#include "platform.h"
#include "system.h"

// Longest installed file name in bytes, extension included and terminator excluded. The
// installer's leaf buffer is one byte larger, so changing this resizes both.
#define INSTALL_NAME_MAX 95
// Limit of 16 MiB passed to the read of ".modstate", so a huge file is not loaded whole.
#define COMPONENT_STATE_MAX_BYTES (16u * 1024 * 1024)

// [SECTION] names

static char s_lower(char c)
{
	// ASCII letters only and independent of the locale; bytes above 127 pass through unchanged.
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static bool s_endsNoCase(const char *name, const char *suffix)
{
	size_t n = strlen(name), k = strlen(suffix);
	// Without this test n - k would wrap around, as both are unsigned, and the loop would read
	// outside the name.
	if (n < k) {
		return false;
	}
	for (size_t i = 0; i < k; i++) {
		if (s_lower(name[n - k + i]) != s_lower(suffix[i])) {
			return false;
		}
	}
	return true;
}

s32 modmgrHasQvmodExtension(const char *name)
{
	return name && strlen(name) > 5 && s_endsNoCase(name, ".qvmod") ? 1 : 0;
}

s32 modmgrHasArchiveExtension(const char *name)
{
	if (!name) {
		return 0;
	}
	return modmgrHasQvmodExtension(name) || (strlen(name) > 3 && s_endsNoCase(name, ".zip")) ? 1 : 0;
}

static const char *const k_TypedSuffixes[] = {
	".qvweapon", ".qvprojectile", ".qventity", ".qvcharacter", ".qvmaterial", ".qvtexture", ".qvhead",
	".qvbody", ".qvarena", ".qvmesh", ".qvanim", ".qvsfx", ".qvvoice", ".qvsong", ".qvui", ".qvfont",
	".qvlang", ".qvscenario", ".qvskin", ".qveffect", ".qvprop", ".qvvehicle", ".qvmission", ".qvgamemode",
	".qvbotprofile", ".qvhud", ".qvtheme",
};

s32 modmgrArchiveEntryIsTypedQvAssetArchive(const char *name)
{
	// Only the name is judged here, never the content; the payload scan uses the answer to pick
	// the members it opens.
	if (!name) {
		return 0;
	}
	for (const char *s : k_TypedSuffixes) {
		if (s_endsNoCase(name, s)) {
			return 1;
		}
	}
	return 0;
}

s32 modmgrIsReservedTopLevel(const char *name)
{
	// Expects a single path component, not a path, so callers cut it out first.
	return name && (!strcmp(name, "shared") || !strcmp(name, "inbox") || !strcmp(name, "untrusted")) ? 1 : 0;
}

const char *modmgrPathLeaf(const char *path)
{
	if (!path) {
		return "";
	}
	// The result points into the caller's path and lives only as long as it does. "mods\a/b.qvmod"
	// gives "b.qvmod"; a path that ends in a separator gives "".
	const char *leaf = path;
	for (const char *c = path; *c; c++) {
		if (*c == '/' || *c == '\\') {
			leaf = c + 1;
		}
	}
	return leaf;
}

s32 modmgrPathEqualsNoCase(const char *a, const char *b)
{
	if (!a || !b) {
		return 0;
	}
	for (; *a && *b; a++, b++) {
		// Both separators count as equal, but "." segments and doubled separators are not folded,
		// so "a//b" differs from "a/b".
		char x = *a == '\\' ? '/' : s_lower(*a);
		char y = *b == '\\' ? '/' : s_lower(*b);
		if (x != y) {
			return 0;
		}
	}
	// The loop also ends when just one string runs out; comparing the final characters makes
	// "mods/a" differ from "mods/ab".
	return *a == *b ? 1 : 0;
}

void modmgrSetError(char *out_error, s32 error_len, const char *format, ...)
{
	if (!out_error || error_len <= 0) {
		return;
	}
	// The buffer is cleared before the arguments are formatted, so no argument may point into
	// out_error itself. Outside text goes through "%s", never as the format.
	out_error[0] = '\0';
	va_list ap;
	va_start(ap, format);
	vsnprintf(out_error, (size_t)error_len, format, ap);
	va_end(ap);
}

// [SECTION] trust gate

/* "\" as "/", no doubled separators, "." segments dropped and ".." applied where it can be. */
static std::string s_normalisePath(const char *path)
{
	// Works on the text alone and never asks the file system. "mods\./a//../shared/x.qvmod"
	// becomes "mods/shared/x.qvmod": "a" is pushed, the empty segment ignored, and ".." pops "a"
	// again.
	std::string p(path);
	for (char &c : p) {
		if (c == '\\') {
			c = '/';
		}
	}
	bool absolute = !p.empty() && p[0] == '/';
	std::vector<std::string> parts;
	size_t pos = 0;
	// The bound includes p.size(), so a last segment without a closing slash is handled too; pos
	// then becomes size + 1 and ends the loop.
	while (pos <= p.size()) {
		size_t slash = p.find('/', pos);
		if (slash == std::string::npos) {
			slash = p.size();
		}
		std::string seg = p.substr(pos, slash - pos);
		// A ".." with nothing left to pop is kept, so "../mods" does not collapse to "mods".
		if (seg.empty() || seg == ".") {
			// nothing
		} else if (seg == ".." && !parts.empty() && parts.back() != "..") {
			parts.pop_back();
		} else {
			parts.push_back(seg);
		}
		pos = slash + 1;
	}
	std::string out = absolute ? "/" : "";
	for (size_t i = 0; i < parts.size(); i++) {
		out += (i ? "/" : "") + parts[i];
	}
	return out;
}

s32 modmgrArchivePathIsTrusted(const char *archivePath, const char *modsRoot)
{
	if (!archivePath || !modsRoot || !modsRoot[0]) {
		return 1;
	}
	// Both sides are normalised before the prefix test, otherwise "mods/x/../inbox/a.qvmod" would
	// show "x" as its first component. With root "mods" that path becomes "mods/inbox/a.qvmod",
	// the component is "inbox" and the result is 0; "mods/installed/a.qvmod" gives 1.
	std::string path = s_normalisePath(archivePath), root = s_normalisePath(modsRoot);
	if (path.compare(0, root.size(), root) != 0) {
		return 1;
	}
	// i now stands on the separator after the root. The root "/" already ends in one, which is why
	// it is exempt from the test below.
	size_t i = root.size();
	// "modsX/..." is not below "mods".
	if (i < path.size() && path[i] != '/' && !(root.size() == 1 && root[0] == '/')) {
		return 1;
	}
	while (i < path.size() && path[i] == '/') {
		i++;
	}
	size_t end = path.find('/', i);
	if (end == std::string::npos) {
		return 1; // directly in the mods directory
	}
	// The cut at 63 characters cannot change the answer, as the longest reserved name has 9.
	std::string component = path.substr(i, std::min<size_t>(end - i, 63));
	return modmgrIsReservedTopLevel(component.c_str()) ? 0 : 1;
}

// [SECTION] validation

namespace {

/* The ZIP structure of a typed member walked as its bytes stream past: local headers and their data, the central
 * directory, the end record and its comment, and nothing after. Only headers are buffered. */
struct ZipWalk {
	// SIG collects a four-byte signature and picks LOCAL, CENTRAL or END; each of these collects
	// its fixed fields, then skips the variable part. LOCAL and CENTRAL return to SIG, END leads
	// to DONE. TRUSTED ends the walk early without a verdict on the structure.
	enum State { SIG, LOCAL, CENTRAL, END, SKIP, DONE, TRUSTED } state = SIG;
	State afterSkip = SIG;
	// Sized for the largest fixed part, the 42 bytes of a central directory header after its
	// signature. A larger need set in header() would overrun it.
	u8 hdr[42];
	// Bytes collected in hdr and bytes wanted before header() runs. Both survive between calls of
	// feed, so a header may be split across chunks.
	u32 have = 0, need = 4;
	// skip is what remains of a variable part; pos counts all bytes consumed and serves the
	// messages only.
	u64 skip = 0, pos = 0;
	bool first = true;
	std::string why;

	static u32 le16(const u8 *p) { return (u32)p[0] | (u32)p[1] << 8; }
	static u32 le32(const u8 *p) { return le16(p) | le16(p + 2) << 16; }
	// Returns false so that callers can record the reason and refuse in one statement. A wrong
	// first signature is reported at byte 4, since its bytes are already counted.
	bool fail(const char *what)
	{
		char buf[160];
		snprintf(buf, sizeof(buf), "%s at byte %llu", what, (unsigned long long)pos);
		why = buf;
		return false;
	}
	void skipThen(u64 n, State next)
	{
		skip = n;
		afterSkip = next;
		// With nothing to skip the next state is entered at once. An archive without a comment
		// ends right at its end record, so no further byte would arrive to move the walk from SKIP
		// to DONE.
		state = n ? SKIP : next;
		have = 0;
		need = 4;
	}
	/* One header complete in hdr: false when the bytes are not a ZIP's. */
	bool header()
	{
		switch (state) {
		case SIG: {
			const u32 sig = le32(hdr);
			if (first && sig != 0x04034b50u && sig != 0x06054b50u) {
				return fail("not a ZIP archive"); // a local header, or the end record of an empty one
			}
			if (sig == 0x04034b50u) {
				state = LOCAL;
			} else if (sig == 0x02014b50u) {
				state = CENTRAL;
			} else if (sig == 0x06054b50u) {
				state = END;
			} else {
				return fail("no ZIP header where one should be");
			}
			first = false;
			have = 0;
			// The fixed headers are 30, 46 and 22 bytes long, less the four signature bytes
			// already read. All field offsets below therefore count from after the signature.
			need = state == LOCAL ? 26 : state == CENTRAL ? 42 : 18;
			return true;
		}
		case LOCAL:
			// With flag bit 3 set the local header need not hold the compressed size, so the start
			// of the next header cannot be computed.
			if (le16(hdr + 2) & 8) {
				state = TRUSTED; // sizes follow the data: left to the whole validation
				return true;
			}
			// File name, extra field and compressed data together: a name of 8, no extra field and
			// 100 bytes of data skip 108. The sum is taken in 64 bits because the data size alone
			// may fill 32.
			skipThen((u64)le16(hdr + 22) + le16(hdr + 24) + le32(hdr + 14), SIG);
			return true;
		case CENTRAL:
			// File name, extra field and entry comment; a central entry has no data behind it.
			skipThen((u64)le16(hdr + 24) + le16(hdr + 26) + le16(hdr + 28), SIG);
			return true;
		case END:
			skipThen(le16(hdr + 16), DONE);
			return true;
		default:
			return true;
		}
	}
	// Takes chunks of any length and returns false at the first violation. True means only that
	// nothing is wrong so far; the caller must look at the final state to detect a truncated
	// archive.
	bool feed(const u8 *p, u32 len)
	{
		while (len > 0 && state != TRUSTED) {
			if (state == DONE) {
				return fail("bytes after the archive's end record");
			}
			if (state == SKIP) {
				const u64 n = skip < len ? skip : len;
				skip -= n, pos += n, p += n, len -= (u32)n;
				if (!skip) {
					state = afterSkip;
					have = 0;
					need = 4;
				}
				continue;
			}
			hdr[have++] = *p++;
			pos++;
			len--;
			// header() runs only on a complete header, and resets have whenever it moves on to
			// collect another one.
			if (have == need && !header()) {
				return false;
			}
		}
		return true;
	}
};

s32 s_walkChunk(const u8 *chunk, u32 len, void *user)
{
	ZipWalk *w = (ZipWalk *)user;
	// A nonzero result refuses the rest of the stream; the probe reads a stream result of 1 as
	// this refusal and takes the text from why.
	return w->feed(chunk, len) ? 0 : 1;
}

/* A typed member checked before anything of its size is allocated: its declared sizes, then its bytes streamed
 * through a bounded buffer as a ZIP's structure. Empty when it may be read whole. */
std::string s_typedMemberProbe(mod_archive_t *arc, s32 idx)
{
	// idx must be a valid entry index, as it is not checked here.
	const mod_archive_entry &e = arc->entries[idx];
	const u64 cap = assetArchiveGetNestedCapBytes();
	char buf[256];
	// Compared before any data is read, so the declared size alone can refuse the member.
	if (e.size_uncompressed > cap) {
		snprintf(buf, sizeof(buf), "declares %u bytes, more than the %llu a typed archive may hold", e.size_uncompressed,
			(unsigned long long)cap);
		return buf;
	}
	// Deflate expands at most about 1032 times; a header that claims more lies.
	if ((e.method == 0 && e.size_uncompressed != e.size_compressed) ||
		(e.method == 8 && (u64)e.size_uncompressed > (u64)e.size_compressed * 1032 + 1024)) {
		snprintf(buf, sizeof(buf), "declares %u bytes from %u stored, which no %s entry holds", e.size_uncompressed,
			e.size_compressed, e.method == 0 ? "stored" : "deflated");
		return buf;
	}
	ZipWalk w;
	const s32 rc = modArchiveStreamEntry(arc, idx, s_walkChunk, &w);
	if (rc == 1) {
		return w.why;
	}
	if (rc != 0) {
		snprintf(buf, sizeof(buf), "cannot be read (archive error %d)", rc);
		return buf;
	}
	// The stream ended without an error, but a cut archive leaves the walk in SIG, SKIP or a
	// half-read header.
	if (w.state != ZipWalk::DONE && w.state != ZipWalk::TRUSTED) {
		return "ends inside its ZIP structure";
	}
	return "";
}

} // namespace

s32 modmgrArchiveFindForbiddenPublicPayload(mod_archive_t *arc, char *out_name, s32 out_name_cap, char *out_kind,
	s32 out_kind_cap)
{
	if (!arc) {
		return 0;
	}
	// Copies kind and description into the caller's buffers, cut to fit; either buffer may be
	// null. The result 1 is the function's own "found".
	auto report = [&](const char *kind, const std::string &desc) {
		modmgrSetError(out_kind, out_kind_cap, "%s", kind);
		modmgrSetError(out_name, out_name_cap, "%s", desc.c_str());
		return 1;
	};
	s32 count = modArchiveGetEntryCount(arc);
	for (s32 i = 0; i < count; i++) {
		const char *name = modArchiveGetEntryName(arc, i);
		if (!name) {
			continue;
		}
		// The name tests come first because they need no extraction. The first hit ends the scan,
		// so only one payload is reported.
		if (assetArchiveEntryIsForbiddenBinPayload(name)) {
			return report("authored .bin", name);
		}
		if (assetArchiveEntryIsForbiddenTsvPayload(name)) {
			return report("public .tsv", name);
		}
		if (!modmgrArchiveEntryIsTypedQvAssetArchive(name)) {
			continue;
		}
		// Must stay ahead of modArchiveExtractAlloc, which is handed no size limit here.
		const std::string probe = s_typedMemberProbe(arc, i);
		if (!probe.empty()) {
			return report("invalid typed archive", std::string(name) + ": " + probe);
		}
		u32 size = 0;
		void *bytes = modArchiveExtractAlloc(arc, i, &size);
		if (!bytes) {
			continue;
		}
		// Holds the validator's text apart from the member's bytes, so these can be freed before
		// the report is built.
		char err[512] = "";
		if (assetArchiveValidateBytes(bytes, size, name, ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)) != 0) {
			free(bytes);
			return report("invalid typed archive",
				std::string(name) + ": " + (err[0] ? err : "typed asset archive validation failed"));
		}
		char inner[FS_PATH_MAX + 1] = "";
		// A typed archive is an archive itself, so its own entries are searched too. A hit is
		// named "outer::inner".
		s32 bin = modArchiveMemFindForbiddenBinPayload(bytes, size, inner, sizeof(inner));
		free(bytes);
		if (bin) {
			return report("authored .bin", std::string(name) + "::" + inner);
		}
	}
	return 0;
}

s32 modmgrValidateArchiveFile(const char *archive_path, char *out_error, s32 error_len)
{
	// Clears any old message, so after success the buffer is empty.
	modmgrSetError(out_error, error_len, "%s", "");
	if (!archive_path || !archive_path[0] || platPathType(archive_path) == PLAT_PATH_NONE) {
		modmgrSetError(out_error, error_len, "No .qvmod archive path was provided");
		return 0;
	}
	if (!modmgrHasQvmodExtension(archive_path)) {
		modmgrSetError(out_error, error_len, "Expected a .qvmod archive");
		return 0;
	}
	mod_archive_t *arc = modArchiveOpen(archive_path);
	if (!arc) {
		modmgrSetError(out_error, error_len, "Archive could not be opened (err=%d)", modArchiveLastError());
		return 0;
	}
	s32 ok = 1;
	char name[512], kind[64];
	// The name must match at the archive's root; this lookup also spares the costly payload scan
	// when the manifest is absent.
	if (modArchiveFindEntry(arc, "mod.json") < 0) {
		modmgrSetError(out_error, error_len, "Archive is missing root mod.json");
		ok = 0;
	} else if (modmgrArchiveFindForbiddenPublicPayload(arc, name, sizeof(name), kind, sizeof(kind))) {
		modmgrSetError(out_error, error_len, "External-format archives cannot contain %s payloads: %s", kind, name);
		ok = 0;
	}
	// Reached on success and on both refusals, so the archive is closed exactly once.
	modArchiveClose(arc);
	return ok;
}

// [SECTION] installation

void modmgrSanitizeInstallFilename(const char *src, char *out, u32 outsize)
{
	if (!out || outsize == 0) {
		return;
	}
	// A null source gives an empty leaf, which ends up as "imported.qvmod".
	std::string name = modmgrPathLeaf(src);
	for (char &c : name) {
		if (c == '/' || c == '\\' || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' ||
			c == '|' || (unsigned char)c < 0x20 || c == 0x7f) {
			c = '_';
		}
	}
	// A hidden name would never be found by the scan that follows the install.
	if (!name.empty() && name[0] == '.') {
		// ".qvmod" becomes "_qvmod", which no longer has an extension and is therefore installed
		// as "_qvmod.qvmod".
		name[0] = '_';
	}
	if (name.empty()) {
		name = "imported.qvmod";
	}
	// The terminator is excluded. With a 96-byte buffer cap is 95, so a long name ending in
	// ".qvmod" keeps 89 bytes of its stem.
	size_t cap = std::min<size_t>(INSTALL_NAME_MAX, outsize - 1);
	std::string ext;
	if (modmgrHasQvmodExtension(name.c_str())) {
		ext = name.substr(name.size() - 6);
	} else if (modmgrHasArchiveExtension(name.c_str())) {
		ext = name.substr(name.size() - 4);
	}
	std::string stem = name.substr(0, name.size() - ext.size());
	// Set only after the stem was cut, so an unknown ending stays part of it: "a.txt" becomes
	// "a.txt.qvmod", while "a.zip" keeps its name.
	if (ext.empty()) {
		ext = ".qvmod";
	}
	// A long name is cut before its extension, so the installed file keeps one.
	if (stem.size() + ext.size() > cap) {
		stem.resize(cap > ext.size() ? cap - ext.size() : 0);
	}
	snprintf(out, outsize, "%s%s", stem.c_str(), ext.c_str());
}

s32 modmgrCopyFileAtomic(const char *src, const char *dst)
{
	if (!src || !dst || !src[0] || !dst[0]) {
		return 0;
	}
	// The temporary file lies beside the target, so the rename stays within one directory. A
	// leftover from an interrupted copy is removed first.
	std::string tmp = std::string(dst) + ".tmp";
	platRemove(tmp.c_str());
	int in = platOpenRead(src);
	if (in < 0) {
		return 0;
	}
	int out = platOpenTruncate(tmp.c_str());
	if (out < 0) {
		platClose(in);
		return 0;
	}
	bool ok = true;
	char buf[8192];
	for (;;) {
		s64 n = platRead(in, buf, sizeof(buf));
		if (n < 0) {
			ok = false;
			break;
		}
		if (n == 0) {
			break;
		}
		if (platWriteAll(out, buf, (size_t)n) != 0) {
			ok = false;
			break;
		}
	}
	platClose(in);
	// A write error may surface only when the file is closed, so a failed close must prevent the
	// rename.
	if (platCloseChecked(out) != 0) {
		ok = false;
	}
	// Renamed over the old file: a crash leaves the old archive or the new one, never none.
	if (!ok || platRename(tmp.c_str(), dst) != 0) {
		platRemove(tmp.c_str());
		return 0;
	}
	return 1;
}

s32 modmgrInstallArchiveFile(const char *archive_path, s32 enable_now, char *out_error, s32 error_len)
{
	// Runs before any directory or file is touched; a refusal here leaves the mods directory as it
	// was.
	if (!modmgrValidateArchiveFile(archive_path, out_error, error_len)) {
		return -1;
	}
	char dirbuf[FS_PATH_MAX + 1];
	std::string modsDir;
	if (modmgrGetModsDir()) {
		modsDir = modmgrGetModsDir();
	} else {
		modsDir = fsFullPath("./mods", dirbuf, sizeof(dirbuf));
		platMkdir(modsDir.c_str());
	}
	std::string installDir = modsDir + "/installed";
	platMkdir(installDir.c_str());
	char leaf[INSTALL_NAME_MAX + 1];
	modmgrSanitizeInstallFilename(archive_path, leaf, sizeof(leaf));
	std::string dst = installDir + "/" + leaf;
	if (!modmgrCopyFileAtomic(archive_path, dst.c_str())) {
		modmgrSetError(out_error, error_len, "Archive could not be installed to %s", dst.c_str());
		return -1;
	}
	// The new file has no registry index until this scan, so the searches below must follow it.
	// Failures from here on return -1 but leave the copied archive in "installed".
	modmgrRescanDirectory();

	s32 index = -1;
	for (s32 i = 0; i < modmgrGetCount() && index < 0; i++) {
		const modinfo_t *m = modmgrGetMod(i);
		if (m->is_archive && modmgrPathEqualsNoCase(m->archive_path, dst.c_str())) {
			index = i;
		}
	}
	// Runs only when no registered path equals the target, for instance because the registry
	// spells the directory differently; the file name alone then decides.
	for (s32 i = 0; i < modmgrGetCount() && index < 0; i++) {
		const modinfo_t *m = modmgrGetMod(i);
		if (m->is_archive && strcmp(modmgrPathLeaf(m->archive_path), leaf) == 0) {
			index = i; // the last one wins: keep looking
			for (s32 j = i + 1; j < modmgrGetCount(); j++) {
				const modinfo_t *n = modmgrGetMod(j);
				if (n->is_archive && strcmp(modmgrPathLeaf(n->archive_path), leaf) == 0) {
					index = j;
				}
			}
		}
	}
	if (index < 0) {
		modmgrSetError(out_error, error_len, "Installed archive was not found in the mod registry");
		return -1;
	}
	modinfo_t *mod = modmgrGetMod(index);
	if (!mod->valid) {
		modmgrSetError(out_error, error_len, "%s",
			mod->validation_error[0] ? mod->validation_error : "Installed archive is invalid");
		return -1;
	}
	if (enable_now) {
		char missing[256];
		if (modmgrCheckDependencies(index, missing, sizeof(missing)) > 0) {
			modmgrSetError(out_error, error_len, "Installed archive is missing dependencies: %s", missing);
			return -1;
		}
		char id[64];
		// The id is copied before the changes are applied, as mod points into the registry and may
		// not describe the same entry afterwards.
		snprintf(id, sizeof(id), "%s", mod->id);
		// A mod that is already enabled, such as one just replaced by a new archive, has no state
		// to change and only needs the catalog brought in line.
		if (mod->enabled) {
			modmgrSyncCatalogToRegistry();
		} else {
			modmgrSetEnabled(index, 1);
			modmgrApplyChanges();
		}
		// Apply may not reorder, but the index is looked up again to be sure.
		modinfo_t *again = modmgrFindMod(id);
		for (s32 i = 0; again && i < modmgrGetCount(); i++) {
			if (modmgrGetMod(i) == again) {
				index = i;
			}
		}
	}
	sysLogPrintf(LOG_NOTE, "modmgr: installed .qvmod archive -> %s%s", modmgrLogText(dst.c_str()).c_str(),
		enable_now ? " and applied" : "");
	return index;
}

// [SECTION] component state

static const asset_type_e k_StateOrder[] = {
	ASSET_MAP, ASSET_CHARACTER, ASSET_SKIN, ASSET_BOT_VARIANT, ASSET_WEAPON, ASSET_PROJECTILE, ASSET_ENTITY,
	ASSET_ARENA, ASSET_BODY, ASSET_HEAD, ASSET_MODEL, ASSET_ANIMATION, ASSET_TEXTURES, ASSET_TEXTURE,
	ASSET_MATERIAL, ASSET_EFFECT, ASSET_SFX, ASSET_MUSIC, ASSET_AUDIO, ASSET_PROP, ASSET_VEHICLE, ASSET_MISSION,
	ASSET_GAMEMODE, ASSET_BOT_PROFILE, ASSET_SCENARIO, ASSET_HUD, ASSET_UI, ASSET_FONT, ASSET_LANG, ASSET_THEME,
	ASSET_TOOL,
};

void modmgrSaveComponentState(void)
{
	const char *modsDir = modmgrGetModsDir();
	if (!modsDir) {
		sysLogPrintf(LOG_NOTE, "modmgr: no mods dir, skipping component state save");
		return;
	}
	struct acc {
		std::string text;
		s32 count;
	} a = { "# mods/.modstate -- disabled component IDs\n# Written by Mod Manager. One ID per line. # = comment.\n",
		0 };
	// The order of this table is the order of ids in the file, and a type absent from it has none
	// of its disabled ids saved. A stable order also lets an unchanged state produce identical
	// text, which is then not rewritten.
	for (asset_type_e type : k_StateOrder) {
		// The lambda captures nothing, so the accumulator travels through the user pointer.
		assetCatalogIterateByTypeIncludingDisabled(type, [](const asset_entry *e, void *user) {
			acc *ac = (acc *)user;
			// Bundled components are left out, so disabling one is not recorded in this file.
			if (!e->enabled && !e->bundled) {
				ac->text += e->id;
				ac->text += '\n';
				ac->count++;
			}
		}, &a);
	}
	std::string path = std::string(modsDir) + "/.modstate";
	if (!modmgrWriteFileIfChanged(path.c_str(), a.text)) {
		sysLogPrintf(LOG_WARNING, "modmgr: could not write component state to %s", modmgrLogText(path.c_str()).c_str());
		return;
	}
	sysLogPrintf(LOG_NOTE, "modmgr: saved component state (%d disabled)", a.count);
}

/* Lines of at most 67 characters (a longer line goes on as the next piece); ids given to cb. */
static s32 s_eachStateLine(const char *data, size_t size, void (*cb)(const char *id))
{
	s32 applied = 0;
	size_t pos = 0;
	while (pos < size) {
		size_t nl = pos;
		// A line of 100 characters reaches the callback as pieces of 67 and 33. A comment line
		// must therefore fit in 67, or its remainder would be taken for an id.
		while (nl < size && data[nl] != '\n' && nl - pos < 67) {
			nl++;
		}
		std::string line(data + pos, nl - pos);
		// Steps over the newline if there is one. After exactly 67 characters the newline is
		// consumed as well, so no empty piece follows; every round advances by at least one byte.
		pos = (nl < size && data[nl] == '\n') ? nl + 1 : nl;
		while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
			line.pop_back();
		}
		// The callback gets a C string, so an embedded null byte would silently shorten the id;
		// such lines are dropped.
		if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) {
			continue;
		}
		cb(line.c_str());
		applied++;
	}
	return applied;
}

void modmgrLoadComponentState(void)
{
	const char *modsDir = modmgrGetModsDir();
	if (!modsDir) {
		return;
	}
	std::string path = std::string(modsDir) + "/.modstate";
	char *data = nullptr;
	u64 size = 0;
	if (modFileReadAll(path.c_str(), COMPONENT_STATE_MAX_BYTES, &data, &size) != MODREAD_OK) {
		free(data);
		return;
	}
	// The file can only disable: ids it does not list keep their current state. The count covers
	// lines handed over, whether or not the catalog knows the id.
	s32 applied = s_eachStateLine(data, (size_t)size, [](const char *id) { assetCatalogSetEnabled(id, 0); });
	free(data);
	if (applied > 0) {
		sysLogPrintf(LOG_NOTE, "modmgr: loaded component state (%d disabled from .modstate)", applied);
	}
}

s32 modmgrParseComponentState(const char *data, u32 size, void (*cb)(const char *id))
{
	// Runs the same line rules as the load on bytes in memory, without touching file or catalog
	// unless cb does.
	return s_eachStateLine(data, size, cb);
}

// [SECTION] size threshold

s32 modmgrGetSizeThresholdMB(void)
{
	return g_ModSizeThresholdMB;
}

void modmgrSetSizeThresholdMB(s32 mb)
{
	// Negative values become 0, which switches the size check off.
	g_ModSizeThresholdMB = mb < 0 ? 0 : mb;
}

s32 modmgrExceedsThreshold(s32 index)
{
	const modinfo_t *m = modmgrGetMod(index);
	if (!m || g_ModSizeThresholdMB <= 0) {
		return 0;
	}
	// Strictly greater, so with a threshold of 100 a mod of exactly 104857600 bytes does not
	// exceed it. The 64-bit product matters from 2048 MB on, where a signed 32-bit one would
	// overflow.
	return (u64)m->size_bytes > (u64)g_ModSizeThresholdMB * 1048576ull ? 1 : 0;
}
