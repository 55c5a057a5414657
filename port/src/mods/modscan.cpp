/*
 * The component scans: the mods directory's "mod_" folders and their
 * "_components" trees, the external layout of an installed mod folder (its
 * family folders and every typed archive inside it), and the descriptor
 * and typed members of an opened mod archive. Each descriptor found goes to
 * registerComponent with its component path and the mod as category.
 *
 * Listings are sorted by name, so which descriptor of a folder counts and
 * which of two components of one id wins never depend on the file system.
 * Walks never follow symbolic links and stop at a depth limit. An
 * external-layout scan lists each folder once: its probes and its walk over
 * typed archives read the same listings.
 */
#include "modcomp_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "fs.h"
#include "modarchive.h"
#include "modfiles_internal.h"
#include "modmgr.h"
#include "modmgr_internal.h"
#include "platform.h"
#include "system.h"

namespace {

// [SECTION] tables

struct Probe {
	// Path below the mod folder; it may hold a slash, as in "characters/heads". Components are
	// looked for one level below it.
	const char *folder;
	const char *descriptor;
	asset_type_e type;
};

// Rows are tried in this order, and a folder may appear in several rows. A folder "maps/x" holding
// both arena.ini and map.ini is registered twice, first as an arena and then as a map.
const Probe k_Probes[] = {
	{"weapons", "weapon.ini", ASSET_WEAPON}, {"projectiles", "projectile.ini", ASSET_PROJECTILE},
	{"entities", "entity.ini", ASSET_ENTITY}, {"materials", "material.ini", ASSET_MATERIAL},
	{"textures", "texture.ini", ASSET_TEXTURE}, {"skins", "skin.ini", ASSET_SKIN},
	{"characters", "character.ini", ASSET_CHARACTER}, {"characters/heads", "head.ini", ASSET_HEAD},
	{"characters/bodies", "body.ini", ASSET_BODY}, {"maps", "arena.ini", ASSET_ARENA},
	{"maps", "map.ini", ASSET_MAP}, {"scenarios", "scenario.ini", ASSET_SCENARIO},
	{"props", "prop.ini", ASSET_PROP}, {"vehicles", "vehicle.ini", ASSET_VEHICLE},
	{"missions", "mission.ini", ASSET_MISSION}, {"gamemodes", "gamemode.ini", ASSET_GAMEMODE},
	{"botprofiles", "botprofile.ini", ASSET_BOT_PROFILE}, {"bot_profiles", "botprofile.ini", ASSET_BOT_PROFILE},
	{"effects", "effect.ini", ASSET_EFFECT}, {"hud", "hud.ini", ASSET_HUD}, {"themes", "theme.ini", ASSET_THEME},
	{"audio/sfx", "sound.ini", ASSET_AUDIO}, {"audio/sfx", "sfx.ini", ASSET_AUDIO},
	{"audio/voice", "voice.ini", ASSET_AUDIO}, {"audio/music", "music.ini", ASSET_AUDIO},
	{"ui", "ui.ini", ASSET_UI}, {"ui", "texture.ini", ASSET_UI}, {"fonts", "font.ini", ASSET_FONT},
	{"lang", "lang.ini", ASSET_LANG}, {"animations", "animation.ini", ASSET_ANIMATION},
	{"animations/weapon", "animation.ini", ASSET_ANIMATION},
	{"animations/character", "animation.ini", ASSET_ANIMATION},
};
// Adding or removing a row stops the build until the number here is changed as well.
static_assert(sizeof(k_Probes) / sizeof(k_Probes[0]) == 32, "thirty-two probes");

// Leaf names that mark an archive member outside "_components" as a descriptor. isDescriptorMember
// compares them with case, so "Weapon.ini" does not match here, while runProbe ignores case for
// files in a folder.
const char *const k_DescriptorLeaves[] = {"weapon.ini", "projectile.ini", "entity.ini", "material.ini",
	"character.ini", "head.ini", "body.ini", "arena.ini", "map.ini", "scenario.ini", "skin.ini", "effect.ini",
	"prop.ini", "vehicle.ini", "mission.ini", "gamemode.ini", "botprofile.ini", "sound.ini", "sfx.ini", "voice.ini",
	"music.ini", "audio.ini", "ui.ini", "texture.ini", "font.ini", "lang.ini", "animation.ini", "hud.ini",
	"theme.ini"};

struct FolderType {
	const char *folder;
	asset_type_e type;
};

// Maps the first path segment of an archive member to its type. "characters" and "maps" are left
// out because expectedForMember settles them earlier from the second segment or the leaf name.
const FolderType k_MemberRoots[] = {{"weapons", ASSET_WEAPON}, {"projectiles", ASSET_PROJECTILE},
	{"entities", ASSET_ENTITY}, {"materials", ASSET_MATERIAL}, {"textures", ASSET_TEXTURE}, {"skins", ASSET_SKIN},
	{"animations", ASSET_ANIMATION}, {"audio", ASSET_AUDIO}, {"ui", ASSET_UI}, {"fonts", ASSET_FONT},
	{"lang", ASSET_LANG}, {"scenarios", ASSET_SCENARIO}, {"props", ASSET_PROP}, {"vehicles", ASSET_VEHICLE},
	{"missions", ASSET_MISSION}, {"gamemodes", ASSET_GAMEMODE}, {"botprofiles", ASSET_BOT_PROFILE},
	{"bot_profiles", ASSET_BOT_PROFILE}, {"effects", ASSET_EFFECT}, {"hud", ASSET_HUD}, {"themes", ASSET_THEME}};

// A descriptor is a few hundred bytes; anything this large is not one.
constexpr u32 k_DescriptorCap = 1024 * 1024;
// Limit on a path relative to the mod folder, not counting the folder's own path. walkTyped skips
// longer ones without a message.
constexpr size_t k_PathMax = 1023;

// [SECTION] helpers

char lower(char c)
{
	// ASCII letters only, so the result does not change with the locale.
	return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

bool equalsNoCase(const std::string &a, const char *b)
{
	const size_t n = strlen(b);
	if (a.size() != n) {
		return false;
	}
	for (size_t i = 0; i < n; i++) {
		if (lower(a[i]) != lower(b[i])) {
			return false;
		}
	}
	return true;
}

bool endsWithIni(const std::string &name)
{
	// At least one character must stand before the extension: "a.ini" passes, a file named just
	// ".ini" does not.
	return name.size() >= 5 && equalsNoCase(name.substr(name.size() - 4), ".ini");
}

std::string join(const std::string &a, const std::string &b)
{
	// An empty first part gives the second alone; a leading slash would otherwise turn a relative
	// path into an absolute one.
	return a.empty() ? b : a + "/" + b;
}

bool listed(const std::string &path, std::vector<ModDirEntry> *out)
{
	return modDirListSorted(path.c_str(), out) == 0;
}

std::string folderOf(const std::string &path)
{
	// Accepts both separators. "weapons/gun.ini" gives "weapons"; a name with no separator gives
	// an empty string, which callers test for.
	const size_t slash = path.find_last_of("/\\");
	return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

/* Inner paths a typed archive may hold: relative, not nested, no "..". */
bool safeInnerPath(const char *v)
{
	// The test of v[0] comes first, so reading v[1] reaches at worst the terminator. "::" is
	// refused because it separates archive from member in a reference; a colon in second place is
	// a drive prefix such as "C:".
	if (!v[0] || strstr(v, "::") || v[0] == '/' || v[0] == '\\' || (v[0] && v[1] == ':')) {
		return false;
	}
	std::string s(v);
	size_t start = 0;
	while (start <= s.size()) {
		const size_t end = s.find_first_of("/\\", start);
		const std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
		// Whole segments are compared: "a/../b" is refused, while "a..b/c" passes because its dots
		// are part of a name.
		if (part == "..") {
			return false;
		}
		if (end == std::string::npos) {
			break;
		}
		start = end + 1;
	}
	return true;
}

/* Names from mod folders and archives, with control characters shown as '?'. */
std::string shown(const std::string &t)
{
	return modmgrLogText(t.c_str());
}

/* A qualified name that did not fit would point at some other file: it is dropped. */
void keepQualified(ini_pair &p, const char *out, int len)
{
	// snprintf returns the length the full text would have had, so a result equal to the buffer
	// size already means the last character was cut. A negative result means formatting failed.
	if (len < 0 || (size_t)len >= sizeof(p.value)) {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: file value of '%s' is longer than %zu bytes once joined "
			"to its archive or folder; dropped: %s", p.key, sizeof(p.value) - 1, shown(p.value).c_str());
		p.value[0] = '\0';
		return;
	}
	// The extra byte copies the terminator.
	memcpy(p.value, out, (size_t)len + 1);
}

/* Values of a typed archive's descriptor become "archive::inner" references. */
void qualifyTyped(ini_section *rec, const std::string &archive)
{
	// With archive "mods/a/gun.qvweapon" the value "model.bin" becomes
	// "mods/a/gun.qvweapon::model.bin". Other keys, and values safeInnerPath refuses, stay
	// unchanged. Callers run modcompDropUnsafeSources first, so that check sees the values as
	// written and not the joined references.
	for (s32 i = 0; i < rec->count; i++) {
		ini_pair &p = rec->pairs[i];
		if (modcompIsSourceKey(p.key) && safeInnerPath(p.value)) {
			// A separate buffer is needed: the old value is an input of snprintf, which must not
			// write over its own arguments.
			char out[sizeof(p.value)];
			keepQualified(p, out, snprintf(out, sizeof(out), "%s::%s", archive.c_str(), p.value));
		}
	}
}

/* Bare names of a plain archive member's descriptor become paths beside the member. */
void qualifyPlain(ini_section *rec, const std::string &folder)
{
	// Without a folder the join would produce "/name", an absolute path.
	if (folder.empty()) {
		return;
	}
	for (s32 i = 0; i < rec->count; i++) {
		ini_pair &p = rec->pairs[i];
		// In folder "weapons/gun" the value "model.bin" becomes "weapons/gun/model.bin"; a value
		// that already has a path is kept. The "material" key is joined here too, unlike in
		// qualifyTyped.
		if ((modcompIsSourceKey(p.key) || !strcmp(p.key, "material")) && modcompIsBareFileName(p.value)) {
			char out[sizeof(p.value)];
			keepQualified(p, out, snprintf(out, sizeof(out), "%s/%s", folder.c_str(), p.value));
		}
	}
}

// The format must take a string, a number, a string and a number, in that order. Callers only
// report the mismatch and go on to register the descriptor.
void logMismatch(const char *fmt, const std::string &where, asset_type_e expected, const ini_section &rec)
{
	sysLogPrintf(LOG_WARNING, fmt, shown(where).c_str(), (s32)expected, shown(rec.type).c_str(),
		(s32)modcompTypeForSection(rec.type));
}

// [SECTION] mods directory

s32 scanMod(const std::string &modDir, const std::string &modId)
{
	// Expected layout is "<mod>/_components/<category>/<component>/<descriptor>.ini". A mod
	// without "_components" is normal and counts as zero, not as an error.
	const std::string comps = modDir + "/_components";
	std::vector<ModDirEntry> cats;
	if (!listed(comps, &cats)) {
		return 0;
	}
	s32 total = 0;
	for (const ModDirEntry &cat : cats) {
		if (cat.name[0] == '.' || cat.type != PLAT_PATH_DIR) {
			continue;
		}
		// The category folder decides which type is expected; a folder name that maps to no type
		// is skipped with everything in it.
		const asset_type_e type = modcompTypeForCategory(cat.name.c_str());
		if (type == ASSET_NONE) {
			sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: skipping unknown category '%s'", shown(cat.name).c_str());
			continue;
		}
		std::vector<ModDirEntry> items;
		listed(comps + "/" + cat.name, &items);
		s32 count = 0;
		for (const ModDirEntry &item : items) {
			if (item.name[0] == '.' || item.type != PLAT_PATH_DIR) {
				continue;
			}
			const std::string path = comps + "/" + cat.name + "/" + item.name;
			ini_section rec;
			if (!modcompFindDescriptor(path.c_str(), &rec)) {
				sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: no valid .ini in component '%s/%s'", shown(cat.name).c_str(),
					shown(item.name).c_str());
				continue;
			}
			if (modcompTypeForSection(rec.type) != type) {
				logMismatch("assetcatalog_scanner: type mismatch in '%s': expected %d, got [%s]=%d",
					cat.name + "/" + item.name, type, rec);
			}
			// Uses registerComponent, whereas the external-layout and archive scans call
			// registerComponentEx with MODCOMP_UNBUNDLED.
			count += registerComponent(&rec, path.c_str(), modId.c_str());
		}
		if (count > 0) {
			sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: %s/%s: %d components", modId.c_str(), cat.name.c_str(), count);
		}
		total += count;
	}
	if (total > 0) {
		sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: %s: %d total components", modId.c_str(), total);
	}
	return total;
}

// [SECTION] external layout

s32 registerTypedFile(ModListings &listings, const std::string &here, const std::string &path, const char *modId)
{
	// The type promised by the file's extension, compared below with the section found in the
	// descriptor.
	const asset_type_e family = assetArchiveTypeForPath(path.c_str());
	ini_section rec;
	// A loose descriptor saved under an archive extension is read as it is. A ZIP
	// never parses as INI (its local header holds zero bytes, which end the text),
	// so only a file that does not open as an archive is read as INI.
	mod_archive_t *arc = modArchiveOpen(path.c_str());
	if (!arc) {
		if (!iniParse(path.c_str(), &rec)) {
			return 0;
		}
		// A loose descriptor keeps its values as written: there is no archive around it whose
		// members they could name.
		modcompDropUnsafeSources(&rec, path.c_str());
	} else {
		const char *descName = nullptr;
		const s32 idx = assetArchiveFindDescriptorEntry(arc, path.c_str(), ASSET_ARCHIVE_VALIDATE_MIGRATION, &descName);
		u32 size = 0;
		// The declared size is checked before extraction, so an oversized entry is never unpacked.
		// A negative index and an entry over the cap both leave data null and end in the return
		// below.
		char *data = idx >= 0 && modArchiveGetEntrySize(arc, idx) <= k_DescriptorCap
				? (char *)modArchiveExtractAlloc(arc, idx, &size) : nullptr;
		modArchiveClose(arc);
		if (!data) {
			return 0;
		}
		const bool parsed = iniParseBuffer(descName, data, size, &rec) != 0;
		free(data);
		if (!parsed) {
			sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: invalid typed archive descriptor '%s' in '%s'", descName,
				shown(path).c_str());
			return 0;
		}
		// This must run before qualifyTyped, while the values are still the ones the descriptor
		// holds.
		modcompDropUnsafeSources(&rec, path.c_str());
		qualifyTyped(&rec, path);
	}
	if (modcompTypeForSection(rec.type) != family) {
		logMismatch("assetcatalog_scanner: typed .qv* descriptor type mismatch in '%s': expected %d, got [%s]=%d", path,
			family, rec);
	}
	// The component folder is the archive path without its extension, if such a folder exists.
	// "guns/ak.qvweapon" belongs to "guns/ak" when that is a folder, otherwise to "guns".
	char comp[1024];
	modcompTypedComponentPath(path.c_str(), comp, sizeof(comp));
	std::string where = comp;
	// True when the candidate lies below the folder being walked. The listing already held can
	// then answer whether it is a folder, and the disk is asked only in the other case. Testing
	// for the slash keeps "mods/ab" from counting as below "mods/a".
	const bool inHere = where.size() > here.size() + 1 && where.compare(0, here.size(), here) == 0 &&
		where[here.size()] == '/';
	if (!(inHere ? listings.isDirIn(here, where.substr(here.size() + 1)) : platIsDir(comp))) {
		where = folderOf(path);
	}
	if (where.empty()) {
		return 0;
	}
	return registerComponentEx(&rec, where.c_str(), modId, MODCOMP_UNBUNDLED);
}

/* Every typed archive below the folder; links are not followed, depth is limited. */
s32 walkTyped(ModListings &listings, const std::string &root, const std::string &rel, s32 depth, const char *modId)
{
	const std::string here = rel.empty() ? root : root + "/" + rel;
	// The recursive calls below request more listings while this one is still being iterated, so
	// ModListings must keep earlier pointers valid when it adds entries.
	const std::vector<ModDirEntry> *list = listings.get(here);
	if (!list) {
		return 0;
	}
	s32 count = 0;
	for (const ModDirEntry &e : *list) {
		if (e.name[0] == '.') {
			continue;
		}
		const std::string childRel = join(rel, e.name);
		if (childRel.size() > k_PathMax) {
			continue;
		}
		// Links are tested before folders and files, so a link cannot lead the walk out of the mod
		// or round in a circle.
		if (e.type == PLAT_PATH_LINK) {
			sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: symbolic link '%s' in mod '%s' not followed",
				shown(childRel).c_str(), shown(modId).c_str());
		} else if (e.type == PLAT_PATH_DIR) {
			// The mod folder itself is depth 0. With a limit of 3, the root, "a" and "a/b" would
			// be listed and "a/b/c" would not.
			if (depth + 1 >= MODFILES_WALK_DEPTH_MAX) {
				sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: folder '%s' in mod '%s' is deeper than %d levels; not walked",
					shown(childRel).c_str(), shown(modId).c_str(), MODFILES_WALK_DEPTH_MAX);
				continue;
			}
			count += walkTyped(listings, root, childRel, depth + 1, modId);
		} else if (e.type == PLAT_PATH_FILE && assetArchivePathIsTyped(e.name.c_str())) {
			count += registerTypedFile(listings, here, root + "/" + childRel, modId);
		}
	}
	return count;
}

s32 runProbe(ModListings &listings, const std::string &dir, const Probe &probe, const char *modId)
{
	const std::string folder = dir + "/" + probe.folder;
	const std::vector<ModDirEntry> *subs = nullptr;
	// The folder is listed only after its type is confirmed; otherwise subs stays null. As in
	// walkTyped, subs must remain valid while the loop requests further listings.
	if (listings.typeBelow(dir, probe.folder) != PLAT_PATH_DIR || !(subs = listings.get(folder))) {
		return 0;
	}
	s32 count = 0;
	for (const ModDirEntry &sub : *subs) {
		if (sub.name[0] == '.' || sub.type != PLAT_PATH_DIR) {
			continue;
		}
		const std::string comp = folder + "/" + sub.name;
		const std::vector<ModDirEntry> *files = listings.get(comp);
		if (!files) {
			continue;
		}
		const ModDirEntry *desc = nullptr;
		for (const ModDirEntry &f : *files) {
			// Case is ignored, and the first match in the sorted listing wins if two names differ
			// only in case.
			if (f.type == PLAT_PATH_FILE && equalsNoCase(f.name, probe.descriptor)) {
				desc = &f;
				break;
			}
		}
		if (!desc) {
			continue;
		}
		// Built from the name found on disk, not from the table, because on a case-sensitive file
		// system the table's spelling may not open the file.
		const std::string file = comp + "/" + desc->name;
		ini_section rec;
		if (!iniParse(file.c_str(), &rec)) {
			sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: invalid external-layout INI '%s'", shown(file).c_str());
			continue;
		}
		modcompDropUnsafeSources(&rec, file.c_str());
		if (modcompTypeForSection(rec.type) != probe.type) {
			logMismatch("assetcatalog_scanner: external-layout type mismatch in '%s': expected %d, got [%s]=%d",
				sub.name + "/" + probe.descriptor, probe.type, rec);
		}
		count += registerComponentEx(&rec, comp.c_str(), modId, MODCOMP_UNBUNDLED);
	}
	return count;
}

// [SECTION] mod archives

bool isDescriptorMember(const char *name)
{
	// Typed archives count wherever they lie in the mod archive; the rules below concern .ini
	// members.
	if (assetArchivePathIsTyped(name)) {
		return true;
	}
	const std::string n(name);
	if (!endsWithIni(n)) {
		return false;
	}
	// 12 is the length of "_components/". Below it a descriptor may have any .ini name, at any
	// depth, so the leaf table is not consulted.
	if (n.compare(0, 12, "_components/") == 0) {
		return true;
	}
	const size_t slash = n.rfind('/');
	const std::string leaf = slash == std::string::npos ? n : n.substr(slash + 1);
	for (const char *d : k_DescriptorLeaves) {
		if (leaf == d) {
			return true;
		}
	}
	return false;
}

// Gives the type a member's place in the archive implies, or ASSET_NONE when the path implies
// nothing; registerMember then skips the comparison.
asset_type_e expectedForMember(const char *name)
{
	if (assetArchivePathIsTyped(name)) {
		return assetArchiveTypeForPath(name);
	}
	const std::string n(name);
	const size_t s1 = n.find('/');
	const std::string first = n.substr(0, s1);
	const size_t s2 = s1 == std::string::npos ? std::string::npos : n.find('/', s1 + 1);
	// For "characters/heads/bob/head.ini" the slashes are at 10 and 16, so the second segment is
	// the 5 characters from 11, "heads", and the result is ASSET_HEAD. Without a second slash the
	// rest of the name is taken.
	const std::string second = s1 == std::string::npos ? "" : n.substr(s1 + 1, s2 == std::string::npos ? s2 : s2 - s1 - 1);
	const std::string leaf = n.substr(n.rfind('/') == std::string::npos ? 0 : n.rfind('/') + 1);
	if (first == "_components") {
		return modcompTypeForCategory(second.c_str());
	}
	if (first == "characters") {
		return second == "heads" ? ASSET_HEAD : second == "bodies" ? ASSET_BODY : ASSET_CHARACTER;
	}
	if (first == "maps") {
		return leaf == "arena.ini" ? ASSET_ARENA : ASSET_MAP;
	}
	for (const FolderType &r : k_MemberRoots) {
		if (first == r.folder) {
			return r.type;
		}
	}
	return ASSET_NONE;
}

s32 registerMember(mod_archive_t *arc, s32 idx, const char *modId)
{
	const char *name = modArchiveGetEntryName(arc, idx);
	const bool typed = assetArchivePathIsTyped(name) != 0;
	const std::string folder = folderOf(name);
	std::string comp = folder;
	// A typed member's component is its own path without the extension; a plain descriptor's
	// component is the folder it lies in.
	if (typed) {
		char buf[1024];
		modcompTypedComponentPath(name, buf, sizeof(buf));
		comp = buf;
	}
	if (comp.empty()) {
		return 0; // a descriptor at the archive root belongs to no component
	}
	const char *apath = modArchiveGetPath(arc);
	// A member of an archive on disk is referred to as "a.zip::weapons/gun.qvweapon"; if the
	// archive has no path, the member name stands alone.
	const std::string ref = apath && apath[0] ? std::string(apath) + "::" + name : std::string(name);
	// Typed members are whole archives; plain descriptors are small. Both are capped before extraction.
	const u64 cap = typed ? assetArchiveGetNestedCapBytes() : k_DescriptorCap;
	u32 size = 0;
	char *data = modArchiveGetEntrySize(arc, idx) <= cap ? (char *)modArchiveExtractAlloc(arc, idx, &size) : nullptr;
	if (!data) {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: could not read archive INI '%s' for '%s'", shown(name).c_str(),
			shown(modId).c_str());
		return 0;
	}
	ini_section rec;
	bool parsed = iniParseBuffer(name, data, size, &rec) != 0;
	// Remembers that the member itself was INI text, even under a typed extension. Its values are
	// then joined to the folder at the end, not to an archive reference.
	bool plain = parsed;
	if (!parsed && typed) {
		u32 dsize = 0;
		const char *dname = nullptr;
		// The member was no INI text, so it is opened in memory as an archive of its own and its
		// descriptor is extracted. That buffer is separate from data and is freed separately.
		char *desc = (char *)assetArchiveExtractDescriptorMemAlloc(data, size, name, ASSET_ARCHIVE_VALIDATE_MIGRATION,
			&dsize, &dname);
		if (desc && dsize <= k_DescriptorCap) {
			parsed = iniParseBuffer(dname ? dname : assetArchiveDescriptorForPath(name), desc, dsize, &rec) != 0;
		}
		free(desc);
		if (parsed) {
			modcompDropUnsafeSources(&rec, ref.c_str());
			// The reference already names the outer archive, so values gain a second level:
			// "a.zip::weapons/gun.qvweapon::model.bin".
			qualifyTyped(&rec, ref);
		}
	}
	free(data);
	if (!parsed) {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: invalid archive descriptor '%s' for '%s'", shown(name).c_str(),
			shown(modId).c_str());
		return 0;
	}
	const asset_type_e expected = expectedForMember(name);
	if (expected != ASSET_NONE && modcompTypeForSection(rec.type) != expected) {
		logMismatch("assetcatalog_scanner: archive type mismatch in '%s': expected %d, got [%s]=%d", name, expected,
			rec);
	}
	if (plain) {
		modcompDropUnsafeSources(&rec, ref.c_str());
		qualifyPlain(&rec, folder);
	}
	return registerComponentEx(&rec, comp.c_str(), modId, MODCOMP_UNBUNDLED);
}

} // namespace

// [SECTION] shared

s32 modcompFindDescriptor(const char *folder, ini_section *out)
{
	std::vector<ModDirEntry> list;
	if (!folder || !listed(folder, &list)) {
		return 0;
	}
	// The first visible .ini name in the sorted listing decides. If it is not a regular file or
	// does not parse, the component has no descriptor; later .ini files are not tried.
	for (const ModDirEntry &e : list) {
		if (e.name[0] == '.' || !endsWithIni(e.name)) {
			continue;
		}
		const std::string path = std::string(folder) + "/" + e.name;
		if (e.type != PLAT_PATH_FILE || !iniParse(path.c_str(), out)) {
			return 0;
		}
		modcompDropUnsafeSources(out, path.c_str());
		return 1;
	}
	return 0;
}

// "weapons/gun.qvweapon" gives "weapons/gun". A null path gives an empty string, and a result
// longer than the buffer is cut to fit.
void modcompTypedComponentPath(const char *archivePath, char *out, u32 outCap)
{
	const std::string p(archivePath ? archivePath : "");
	const size_t slash = p.find_last_of("/\\");
	const std::string folder = slash == std::string::npos ? "" : p.substr(0, slash);
	std::string stem = slash == std::string::npos ? p : p.substr(slash + 1);
	// The dot is searched in the file name alone, so dots in folder names survive. Only the last
	// extension goes: "gun.v2.qvweapon" gives "gun.v2".
	const size_t dot = stem.rfind('.');
	if (dot != std::string::npos) {
		stem.resize(dot);
	}
	const std::string result = folder.empty() ? stem : stem.empty() ? folder : folder + "/" + stem;
	snprintf(out, outCap, "%s", result.c_str());
}

// [SECTION] scans

s32 assetCatalogScanComponents(const char *modsDir)
{
	// Returns -1 when the mods directory is not given or cannot be listed, which callers can tell
	// from 0, a directory without components.
	if (!modsDir || !modsDir[0]) {
		sysLogPrintf(LOG_ERROR, "assetcatalog_scanner: NULL or empty mods directory");
		return -1;
	}
	std::vector<ModDirEntry> mods;
	if (!listed(modsDir, &mods)) {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: cannot open mods directory '%s'", modsDir);
		return -1;
	}
	s32 total = 0;
	for (const ModDirEntry &m : mods) {
		// The prefix is matched with case, and a link to a folder is not taken. The whole folder
		// name, prefix included, serves as the mod id.
		if (m.name.compare(0, 4, "mod_") == 0 && m.type == PLAT_PATH_DIR) {
			total += scanMod(std::string(modsDir) + "/" + m.name, m.name);
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: scan complete, %d mod components registered", total);
	return total;
}

s32 assetCatalogScanExternalLayoutFolder(const char *dir, const char *modId)
{
	return modcompScanExternalLayout(dir, modId, nullptr);
}

// A caller that already holds listings of this folder passes them in to have them reused; with
// null, a set is built for this call and dropped at its end.
s32 modcompScanExternalLayout(const char *dir, const char *modId, ModListings *held)
{
	if (!dir || !dir[0] || !modId || !modId[0]) {
		return 0;
	}
	ModListings own;
	ModListings &listings = held ? *held : own;
	s32 count = 0;
	for (const Probe &probe : k_Probes) {
		count += runProbe(listings, dir, probe, modId);
	}
	// The walk comes after all probes, so loose descriptors are registered before typed archives.
	// The order matters when two components share an id.
	count += walkTyped(listings, dir, "", 0, modId);
	if (count > 0) {
		sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: folder %s: %d external-layout/.qv* descriptors registered", modId,
			count);
	}
	return count;
}

// The archive stays open and remains the caller's to close. Members are taken in index order, and
// one that cannot be read or parsed adds nothing without stopping the rest.
s32 assetCatalogScanComponentsFromArchive(struct mod_archive_t *arc, const char *modId)
{
	if (!arc || !modId || !modId[0]) {
		return 0;
	}
	s32 count = 0;
	const s32 n = modArchiveGetEntryCount(arc);
	for (s32 i = 0; i < n; i++) {
		const char *name = modArchiveGetEntryName(arc, i);
		if (name && isDescriptorMember(name)) {
			count += registerMember(arc, i, modId);
		}
	}
	if (count > 0) {
		sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: archive %s: %d component descriptors registered", modId, count);
	}
	return count;
}
