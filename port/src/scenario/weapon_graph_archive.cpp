/*
 * Graph archives of the four kinds (weapon, effect, projectile, entity):
 * descriptors, members, root completeness, the canonical content digest,
 * slugs and derived nested ids, the nested payload scan and its inventory
 * JSON, and the embedded mesh scan.
 *
 * The canonical digest hashes "qv.weapon_graph.archive_content.v1\n" then,
 * for each member in byte order of its name: the name, a zero byte, the
 * uncompressed size (u64 little-endian) and the bytes. Nothing of the ZIP
 * container itself goes in, so writers may order, compress and stamp
 * members as they like.
 *
 * Index: [SECTION] kinds, [SECTION] members, [SECTION] descriptors,
 * [SECTION] digest, [SECTION] slugs and ids, [SECTION] nested payloads,
 * [SECTION] meshes, [SECTION] inventory JSON.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs.h"
#include "modarchive.h"
#include "modvfs.h"
#include "sha256.h"
#include "strutil.h"
#include "system.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_internal.h"

// [SECTION] kinds

struct archive_kind {
	// The lookup key; each type appears once in the table, so the first match is the right one.
	asset_type_e type;
	// The section name a descriptor of this kind must open with, compared byte for byte.
	const char *section;
	const char *descriptor;
	// Includes the dot and is matched without regard to case, so "A.QVEFFECT" counts as an effect.
	const char *extension;
	const char *name;
	// Nonzero when root validation must find a graph named in the descriptor; an effect may go
	// without one.
	s32 graph_required;
};

// The accessors below hand out pointers to these literals, so callers must not free them.
static const archive_kind s_kinds[] = {
	{ASSET_WEAPON, "weapon", "weapon.ini", ".qvweapon", "weapon", 1},
	{ASSET_EFFECT, "effect", "effect.ini", ".qveffect", "effect", 0},
	{ASSET_PROJECTILE, "projectile", "projectile.ini", ".qvprojectile", "projectile", 1},
	{ASSET_ENTITY, "entity", "entity.ini", ".qventity", "entity", 1},
};

// Null for a type outside the table. Each accessor turns that into its own fallback, so an
// unsupported type needs no check before the call.
static const archive_kind *s_kind(asset_type_e type)
{
	for (const archive_kind &k : s_kinds) {
		if (k.type == type) {
			return &k;
		}
	}
	return nullptr;
}

const char *weaponGraphArchiveDescriptorForType(asset_type_e type)
{
	const archive_kind *k = s_kind(type);
	return k ? k->descriptor : nullptr;
}

const char *weaponGraphArchiveExtensionForType(asset_type_e type)
{
	const archive_kind *k = s_kind(type);
	return k ? k->extension : nullptr;
}

// Falls back to "unknown" where the other string accessors give null, so the result can go
// straight into a format string or JSON.
const char *weaponGraphArchiveTypeName(asset_type_e type)
{
	const archive_kind *k = s_kind(type);
	return k ? k->name : "unknown";
}

s32 weaponGraphArchiveGraphRequired(asset_type_e type)
{
	const archive_kind *k = s_kind(type);
	return k ? k->graph_required : 0;
}

const char *weaponGraphArchiveSectionForType(asset_type_e type)
{
	const archive_kind *k = s_kind(type);
	return k ? k->section : nullptr;
}

// The length test comes first because s + a - b would point before the string when the suffix is
// the longer one.
static bool s_endsWithNoCase(const char *s, const char *suffix)
{
	size_t a = strlen(s), b = strlen(suffix);
	return a >= b && strcasecmp(s + a - b, suffix) == 0;
}

// [SECTION] members

/* Member names come from archives and descriptors: outside data. */
static bool s_memberNameOk(const char *name)
{
	return name && name[0] && fsOutsideNameCheck(name, 0, nullptr);
}

// Innermost scope of this thread, linked outward through m_prev. Scopes must end in the reverse
// order of their creation and on the thread that made them, since the destructor puts m_prev back
// as the head.
static thread_local const held_archive_scope *t_heldArchive = nullptr;

// The result is borrowed: it lasts as long as the scope that holds it and must not be freed. Paths
// are compared as exact strings, so another spelling of the same path is a miss. On a miss
// out_size is not written.
const void *weapongraph::heldArchiveBytes(const char *archive_path, u32 *out_size)
{
	for (const held_archive_scope *h = t_heldArchive; h && archive_path; h = h->m_prev) {
		// A scope whose read failed has null bytes and is passed over, so an outer scope or the
		// normal read path still gets its turn.
		if (h->m_bytes && strcmp(h->m_path, archive_path) == 0) {
			*out_size = h->m_size;
			return h->m_bytes;
		}
	}
	return nullptr;
}

/* Reads before the scope is published, so the read itself goes to the file. */
weapongraph::held_archive_scope::held_archive_scope(const char *archive_path)
	: m_path(archive_path), m_prev(t_heldArchive)
{
	// If an outer scope on this thread already holds the same path, the read yields a copy of
	// those bytes, so nested scopes see the same content.
	m_bytes = weaponGraphArchiveReadBytesFile(archive_path, &m_size);
	t_heldArchive = this;
}

weapongraph::held_archive_scope::~held_archive_scope()
{
	// Unlinks before freeing, so a lookup cannot reach bytes that are gone.
	t_heldArchive = m_prev;
	free(m_bytes);
}

// Tries the held scopes, then the VFS, then the plain file. The caller owns the buffer and
// releases it with free. Null covers a missing, empty or oversized archive alike, and out_size is
// then 0.
void *weaponGraphArchiveReadBytesFile(const char *archive_path, u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (!archive_path || !archive_path[0]) {
		return nullptr;
	}
	u32 held_size = 0;
	if (const void *held = heldArchiveBytes(archive_path, &held_size)) {
		// Copies because callers free what they get, while the scope keeps its own buffer. Held
		// bytes came from this same function, so held_size is not zero. A failed malloc gives null
		// with out_size still 0.
		void *copy = malloc(held_size);
		if (copy) {
			memcpy(copy, held, held_size);
			if (out_size) {
				*out_size = held_size;
			}
		}
		return copy;
	}
	u64 cap = modArchiveGetEntryCapBytes();
	u32 size = 0;
	void *bytes = modVfsResolveAnyAlloc(archive_path, &size, nullptr, 0);
	if (!bytes) {
		// The size is tested before loading, so a file over the cap is refused without being read
		// into memory. A missing or empty file returns null without a log line.
		s32 onDisk = fsFileSize(archive_path);
		if (onDisk <= 0 || (u64)onDisk > cap) {
			if (onDisk > 0) {
				sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.ARCHIVE: %s is larger than the archive size cap; not read",
					archive_path);
			}
			return nullptr;
		}
		bytes = fsFileLoad(archive_path, &size);
	}
	// The VFS result has had no size check until here, and the file may have changed since it was
	// measured, so both sources pass this test. An empty buffer counts as a failure.
	if (bytes && (size == 0 || (u64)size > cap)) {
		free(bytes);
		return nullptr;
	}
	if (out_size) {
		*out_size = size;
	}
	return bytes;
}

void *weaponGraphArchiveExtractBinaryFile(const char *archive_path, const char *entry_name, u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (!s_memberNameOk(entry_name)) {
		return nullptr;
	}
	u32 size = 0;
	// Reads straight from the held bytes, which saves copying the whole archive for each member
	// while a scope is open.
	if (const void *held = heldArchiveBytes(archive_path, &size)) {
		return modArchiveExtractMemAlloc(held, size, entry_name, out_size);
	}
	void *bytes = weaponGraphArchiveReadBytesFile(archive_path, &size);
	if (!bytes) {
		return nullptr;
	}
	void *member = modArchiveExtractMemAlloc(bytes, size, entry_name, out_size);
	free(bytes);
	return member;
}

/* Owned text of raw member bytes: a terminator appended; null for an empty member. */
static char *s_toText(void *raw, u32 size, u32 *out_size)
{
	// Takes over raw: an empty member is freed here and becomes null, so callers see an empty text
	// member the same way as an absent one.
	if (raw && size == 0) {
		free(raw);
		return nullptr;
	}
	return (char *)fsTerminateArchiveBytes(raw, size, out_size);
}

// Used for archives that exist only in memory, such as a nested payload or an embedded mesh. The
// caller frees the text.
char *weaponGraphArchiveExtractTextBytes(const void *archive_bytes, u32 archive_size, const char *entry_name,
	u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (!archive_bytes || !archive_size || !s_memberNameOk(entry_name)) {
		return nullptr;
	}
	u32 size = 0;
	void *raw = modArchiveExtractMemAlloc(archive_bytes, archive_size, entry_name, &size);
	return s_toText(raw, size, out_size);
}

// Returns 0 with text the caller must free, or -1 with *out_text null.
s32 weaponGraphArchiveReadTextFile(const char *archive_path, const char *entry_name, char **out_text, u32 *out_size)
{
	if (out_text) {
		*out_text = nullptr;
	}
	if (out_size) {
		*out_size = 0;
	}
	if (!archive_path || !out_text || !s_memberNameOk(entry_name)) {
		return -1;
	}
	u32 size = 0;
	void *raw = weaponGraphArchiveExtractBinaryFile(archive_path, entry_name, &size);
	char *text = s_toText(raw, size, out_size);
	// Second way in, through modArchiveOpen, for an archive whose bytes could not be read whole,
	// for instance one over the cap. A member that is absent or empty also comes through here
	// before the call gives up with -1.
	if (!text) {
		mod_archive_t *arc = modArchiveOpen(archive_path);
		if (arc) {
			s32 idx = modArchiveFindEntry(arc, entry_name);
			if (idx >= 0) {
				size = 0;
				raw = modArchiveExtractAlloc(arc, idx, &size);
				text = s_toText(raw, size, out_size);
			}
			modArchiveClose(arc);
		}
	}
	*out_text = text;
	return text ? 0 : -1;
}

// [SECTION] descriptors

/* Calls fn(section, key, value) per line of an INI text; -1 on a section line without ']'. */
template <typename Fn>
static s32 s_readIniLines(const char *text, size_t size, Fn fn)
{
	// The text is bounded by size and needs no terminator. Traced: "  model = a.obj ; x" is
	// trimmed, split at '=' and gives key "model" and value "a.obj ; x"; a ';' inside a line does
	// not start a comment.
	std::string line;
	const char *p = text, *end = text + size;
	std::string section;
	while (p < end) {
		const char *nl = (const char *)memchr(p, '\n', (size_t)(end - p));
		const char *le = nl ? nl : end;
		const char *s = p, *e = le;
		// Advances before the line is examined, so each continue below still moves on to the next
		// line.
		p = nl ? nl + 1 : end;
		while (s < e && isspace((unsigned char)*s)) {
			s++;
		}
		// Also removes the '\r' of a CRLF line, which would otherwise end up in the value.
		while (e > s && isspace((unsigned char)e[-1])) {
			e--;
		}
		if (s == e || *s == ';' || *s == '#') {
			continue;
		}
		line.assign(s, (size_t)(e - s));
		if (line[0] == '[') {
			// Text after the first ']' is ignored. For "[ mesh ]" the bracket is at index 7, the
			// six characters between are " mesh ", and the trim below leaves "mesh".
			size_t close = line.find(']');
			if (close == std::string::npos) {
				return -1;
			}
			std::string name = line.substr(1, close - 1);
			// Both searches give npos for "[]" or "[ ]". The call below then passes an empty name,
			// since substr with npos as its start would throw.
			size_t a = name.find_first_not_of(" \t\r\f\v");
			size_t b = name.find_last_not_of(" \t\r\f\v");
			fn(true, a == std::string::npos ? std::string() : name.substr(a, b - a + 1), std::string(),
				std::string());
			continue;
		}
		// The first '=' splits the line, so a value may hold further ones. A line without '=' is
		// skipped, not treated as an error.
		size_t eq = line.find('=');
		if (eq == std::string::npos) {
			continue;
		}
		std::string key = line.substr(0, eq), value = line.substr(eq + 1);
		while (!key.empty() && isspace((unsigned char)key.back())) {
			key.pop_back();
		}
		// Only the front needs trimming, because the end was trimmed together with the whole line.
		size_t v0 = value.find_first_not_of(" \t\r\f\v\n");
		value = v0 == std::string::npos ? std::string() : value.substr(v0);
		fn(false, std::string(), key, value);
	}
	return 0;
}

// Fills out from the INI text, then checks the section. On a malformed or wrong section out may
// already hold values, so callers must go by the return code.
s32 weapongraph::readDescriptorFromText(const char *label, const char *text, u32 text_size,
	asset_type_e expected_type, weapon_graph_archive_descriptor_t *out, char *err, u32 err_cap)
{
	if (!text || !out) {
		setErr(err, err_cap, "descriptor read called with null input");
		return -1;
	}
	const archive_kind *kind = s_kind(expected_type);
	if (!kind) {
		setErr(err, err_cap, "unsupported weapon graph archive type %d", (int)expected_type);
		return -1;
	}
	memset(out, 0, sizeof(*out));
	out->type = expected_type;
	copyStr(out->descriptor_entry, sizeof(out->descriptor_entry), kind->descriptor);
	bool haveSection = false;
	auto set = [](char *field, size_t cap, const std::string &v) { copyStr(field, (u32)cap, v.c_str()); };
	// For the alias keys. The main key overwrites, an alias fills only an empty field, so the
	// order of lines does not matter: "graph=a" and "behavior_graph=b" give "b" either way round.
	// Between two aliases the earlier line wins.
	auto setIfEmpty = [](char *field, size_t cap, const std::string &v) {
		if (!field[0]) {
			copyStr(field, (u32)cap, v.c_str());
		}
	};
#define F(field) out->field, sizeof(out->field)
	// strnlen ends the parse at an embedded zero byte or at text_size, whichever comes first.
	s32 rc = s_readIniLines(text, strnlen(text, text_size), [&](bool isSection, const std::string &section,
			const std::string &key, const std::string &value) {
		if (isSection) {
			// Just the first section name is kept and checked later. Further sections are
			// accepted, and their keys go into the same fields.
			if (!haveSection) {
				haveSection = true;
				copyStr(out->section, sizeof(out->section), section.c_str());
			}
			return;
		}
		// Keys are matched with exact case and without regard to the section they stand in.
		// Unknown keys are ignored, so a descriptor may carry extra ones.
		if (key == "catalog_id") set(F(catalog_id), value);
		else if (key == "id") setIfEmpty(F(catalog_id), value);
		else if (key == "behavior_graph") set(F(behavior_graph), value);
		else if (key == "graph" || key == "effect_file") setIfEmpty(F(behavior_graph), value);
		else if (key == "primary_graph") set(F(primary_graph), value);
		else if (key == "secondary_graph") set(F(secondary_graph), value);
		else if (key == "shared_context_file") set(F(shared_context), value);
		else if (key == "shared_context") setIfEmpty(F(shared_context), value);
		else if (key == "settings_file") set(F(settings), value);
		else if (key == "settings") setIfEmpty(F(settings), value);
		else if (key == "variables_file") set(F(variables), value);
		else if (key == "variables") setIfEmpty(F(variables), value);
		else if (key == "presentation_file") set(F(presentation), value);
		else if (key == "presentation") setIfEmpty(F(presentation), value);
		else if (key == "manifest") set(F(manifest), value);
		else if (key == "nested_payloads") set(F(nested_payloads), value);
		else if (key == "model_file") set(F(model_file), value);
		else if (key == "model") setIfEmpty(F(model_file), value);
		else if (key == "entity_ref") set(F(entity_ref), value);
		else if (key == "transition_entity") setIfEmpty(F(entity_ref), value);
		else if (key == "archetype") set(F(archetype), value);
	});
#undef F
	if (rc != 0) {
		setErr(err, err_cap, "malformed section in %s", label ? label : kind->descriptor);
		return -1;
	}
	// An INI without any section line is refused here even if all its keys were read.
	if (!haveSection || strcmp(out->section, kind->section) != 0) {
		setErr(err, err_cap, "descriptor section [%s] does not match %s", haveSection ? out->section : "(missing)",
			kind->section);
		return -1;
	}
	return 0;
}

/* The descriptor member of a kind, or null with the reason. */
static const char *s_descriptorEntry(asset_type_e type, char *err, u32 err_cap)
{
	const char *entry = weaponGraphArchiveDescriptorForType(type);
	if (!entry) {
		setErr(err, err_cap, "unsupported weapon graph archive type %d", (int)type);
	}
	return entry;
}

s32 weaponGraphArchiveReadDescriptorFile(const char *archive_path, asset_type_e expected_type,
	weapon_graph_archive_descriptor_t *out, char *err, u32 err_cap)
{
	if (!archive_path || !out) {
		setErr(err, err_cap, "descriptor read called with null input");
		return -1;
	}
	const char *entry = s_descriptorEntry(expected_type, err, err_cap);
	if (!entry) {
		return -1;
	}
	char *text = nullptr;
	u32 size = 0;
	// An empty descriptor member is reported as missing too, because the text reader gives no text
	// for it.
	if (weaponGraphArchiveReadTextFile(archive_path, entry, &text, &size) != 0) {
		setErr(err, err_cap, "%s missing %s", archive_path, entry);
		return -1;
	}
	s32 rc = readDescriptorFromText(entry, text, size, expected_type, out, err, err_cap);
	free(text);
	return rc;
}

s32 weaponGraphArchiveReadDescriptorBytes(const void *archive_bytes, u32 archive_size, asset_type_e expected_type,
	weapon_graph_archive_descriptor_t *out, char *err, u32 err_cap)
{
	if (!archive_bytes || !archive_size || !out) {
		setErr(err, err_cap, "descriptor bytes read called with null input");
		return -1;
	}
	const char *entry = s_descriptorEntry(expected_type, err, err_cap);
	if (!entry) {
		return -1;
	}
	u32 size = 0;
	char *text = weaponGraphArchiveExtractTextBytes(archive_bytes, archive_size, entry, &size);
	if (!text) {
		setErr(err, err_cap, "nested archive missing %s", entry);
		return -1;
	}
	s32 rc = readDescriptorFromText(entry, text, size, expected_type, out, err, err_cap);
	free(text);
	return rc;
}

// Checks that the members named by the descriptor are present in the archive. It does not extract
// or parse the graphs, so success says nothing about their content.
s32 weaponGraphArchiveValidateRootFile(const char *archive_path, asset_type_e expected_type, char *err, u32 err_cap)
{
	weapon_graph_archive_descriptor_t d;
	if (weaponGraphArchiveReadDescriptorFile(archive_path, expected_type, &d, err, err_cap) != 0) {
		return -1;
	}
	mod_archive_t *arc = archive_path ? modArchiveOpen(archive_path) : nullptr;
	if (!arc) {
		setErr(err, err_cap, "could not open archive %s", archive_path ? archive_path : "(null)");
		return -1;
	}
	// A name that fails the name check is reported as a missing entry, without being looked up.
	auto has = [arc](const char *name) { return s_memberNameOk(name) && modArchiveFindEntry(arc, name) >= 0; };
	s32 rc = 0;
	bool isWeapon = expected_type == ASSET_WEAPON;
	// A weapon may replace behavior_graph with primary_graph and secondary_graph, but needs both:
	// primary alone fails. A projectile or entity with both but no behavior_graph still fails, and
	// an effect passes with none.
	if (weaponGraphArchiveGraphRequired(expected_type) && !d.behavior_graph[0] &&
			!(isWeapon && d.primary_graph[0] && d.secondary_graph[0])) {
		setErr(err, err_cap, "%s requires behavior_graph or primary_graph/secondary_graph", archive_path);
		rc = -1;
	} else if (d.behavior_graph[0] && !has(d.behavior_graph)) {
		setErr(err, err_cap, "%s missing graph entry %s", archive_path, d.behavior_graph);
		rc = -1;
	} else if (isWeapon && d.primary_graph[0] && !has(d.primary_graph)) {
		setErr(err, err_cap, "%s missing primary graph entry %s", archive_path, d.primary_graph);
		rc = -1;
	} else if (isWeapon && d.secondary_graph[0] && !has(d.secondary_graph)) {
		setErr(err, err_cap, "%s missing secondary graph entry %s", archive_path, d.secondary_graph);
		rc = -1;
	} else if (isWeapon && d.nested_payloads[0] && !has(d.nested_payloads)) {
		setErr(err, err_cap, "%s missing nested payload inventory %s", archive_path, d.nested_payloads);
		rc = -1;
	}
	// All the checks above set rc instead of returning, so the archive is closed on each outcome.
	modArchiveClose(arc);
	return rc;
}

// [SECTION] digest

struct mem_member {
	// The name and entry are copies, so the list does not depend on pointers handed to the
	// enumeration callback.
	std::string name;
	mod_archive_mem_entry entry;
	// Zero for a record that cannot be used. It stays in the list so that the digest and the
	// nested scan can fail on it.
	s32 usable;
};

// Returns 0 even when no member was found; the caller decides whether an empty list is an error.
// Records without a name are left out.
static s32 s_collectMembers(const void *bytes, u32 size, std::vector<mem_member> *out)
{
	out->clear();
	s32 rc = modArchiveMemForEachRecord(bytes, size,
		[](const char *name, const mod_archive_mem_entry *e, s32 usable, void *user) -> s32 {
			// The lambda captures nothing so that it converts to a plain function pointer; the
			// list travels through the user argument.
			auto *list = (std::vector<mem_member> *)user;
			if (name && name[0]) {
				list->push_back({name, *e, usable});
			}
			return 0;
		},
		out);
	return rc < 0 ? -1 : 0;
}

static s32 s_digestMembers(const void *bytes, u32 size, std::vector<mem_member> &members, char out_hex[65])
{
	// An archive without named members has no digest, so it cannot pass as a valid payload.
	if (members.empty()) {
		return -1;
	}
	// std::string compares as unsigned bytes, whatever the locale, so the same members in another
	// container order give the same digest.
	std::sort(members.begin(), members.end(),
		[](const mem_member &a, const mem_member &b) { return a.name < b.name; });
	sha256_ctx c;
	sha256Init(&c);
	// 35 is the 34 characters of the tag plus the newline; the terminator stays out of the hash.
	sha256Update(&c, "qv.weapon_graph.archive_content.v1\n", 35);
	s32 rc = 0;
	for (const mem_member &m : members) {
		// One unreadable member fails the whole digest. Skipping it would give a damaged archive a
		// digest that looks like that of a smaller one.
		if (!m.usable) {
			rc = -1;
			break;
		}
		u32 n = 0;
		void *data = modArchiveExtractMemEntryAlloc(bytes, size, &m.entry, &n);
		if (!data) {
			rc = -1;
			break;
		}
		u8 len[8];
		for (int i = 0; i < 8; i++) {
			// The widening to u64 is needed because i reaches 7, a shift by 56. A size of 258
			// becomes the bytes 02 01 and six zeros on any host.
			len[i] = (u8)((u64)n >> (8 * i));
		}
		// The extra byte is the string's terminator, which is the zero byte between name and size.
		sha256Update(&c, m.name.c_str(), m.name.size() + 1);
		sha256Update(&c, len, 8);
		sha256Update(&c, data, n);
		free(data);
	}
	u8 digest[32];
	sha256Final(&c, digest);
	// The hex is written on success alone; otherwise out_hex keeps the empty string set by the
	// caller.
	if (rc == 0) {
		sha256ToHex(digest, out_hex);
	}
	return rc;
}

s32 weaponGraphArchiveCanonicalSha256Bytes(const void *archive_bytes, u32 archive_size, char out_hex[65])
{
	if (!archive_bytes || !archive_size || !out_hex) {
		return -1;
	}
	out_hex[0] = '\0';
	std::vector<mem_member> members;
	if (s_collectMembers(archive_bytes, archive_size, &members) != 0) {
		return -1;
	}
	return s_digestMembers(archive_bytes, archive_size, members, out_hex);
}

// If the archive cannot be read, out_hex is not touched, so the return value must be checked
// before using it.
s32 weaponGraphArchiveCanonicalSha256File(const char *archive_path, char out_hex[65])
{
	u32 size = 0;
	void *bytes = weaponGraphArchiveReadBytesFile(archive_path, &size);
	if (!bytes) {
		return -1;
	}
	s32 rc = weaponGraphArchiveCanonicalSha256Bytes(bytes, size, out_hex);
	free(bytes);
	return rc;
}

// [SECTION] slugs and ids

s32 weapongraph::sanitizeSlug(const char *text, char *out, u32 out_cap)
{
	// Keeps ASCII letters and digits in lower case and folds runs of '_', '-', '.' and space into
	// one '_'. Other characters vanish without a separator. " Plasma-Bolt..v2!" gives
	// "plasma_bolt_v2", and "a+b" gives "ab". Returns 0 when nothing is left.
	if (!out || !out_cap) {
		return 0;
	}
	u32 n = 0;
	bool lastSep = true; // no separator at the start
	// n + 1 leaves room for the terminator; longer text is cut, not refused.
	for (const char *p = text ? text : ""; *p && n + 1 < out_cap; p++) {
		unsigned char c = (unsigned char)*p;
		// The 0x80 test drops the bytes of multibyte characters even under a locale where isalnum
		// accepts them.
		if (isalnum(c) && c < 0x80) {
			out[n++] = (char)tolower(c);
			lastSep = false;
		} else if (c == '_' || c == '-' || c == '.' || c == ' ') {
			if (!lastSep) {
				out[n++] = '_';
				lastSep = true;
			}
		}
	}
	// A trailing '_' can come from the text itself or from the cut at out_cap. At most one is
	// there.
	while (n > 0 && out[n - 1] == '_') {
		n--;
	}
	out[n] = '\0';
	return n > 0 ? 1 : 0;
}

// "payloads/Big Shot.QVPROJECTILE" as a projectile loses its directory and extension and becomes
// "big_shot".
void weaponGraphArchiveLocalSlug(const char *entry_name, asset_type_e type, char out[64])
{
	const char *base = entry_name ? entry_name : "";
	const char *slash = strrchr(base, '/');
	if (slash) {
		base = slash + 1;
	}
	char stem[64];
	size_t len = strlen(base);
	const char *ext = weaponGraphArchiveExtensionForType(type);
	// The strict comparison keeps a name that is nothing but the extension: ".qventity" yields
	// "qventity" instead of an empty stem.
	if (ext && len > strlen(ext) && s_endsWithNoCase(base, ext)) {
		len -= strlen(ext);
	}
	len = std::min<size_t>(len, 63);
	memcpy(stem, base, len);
	stem[len] = '\0';
	// Names without a usable character share the slug "payload". Two of them with derived ids and
	// different content then meet in the collision check of the nested scan.
	if (!sanitizeSlug(stem, out, 64)) {
		copyStr(out, 64, "payload");
	}
}

// Parent "base:laser.gun", type entity and slug "Big Shot" give "base:laser_gun__entity_big_shot".
// A weapon cannot be nested, so that type is refused.
s32 weaponGraphArchiveDerivedNestedId(const char *parent_id, asset_type_e type, const char *local_slug, char *out,
	u32 out_cap)
{
	if (out && out_cap) {
		out[0] = '\0';
	}
	if (!parent_id || !local_slug || !out || !out_cap ||
			(type != ASSET_PROJECTILE && type != ASSET_ENTITY && type != ASSET_EFFECT)) {
		return -1;
	}
	const char *colon = strchr(parent_id, ':');
	// Requires text on both sides of the first colon, and a namespace of at most 63 characters so
	// that it fits ns with its terminator.
	if (!colon || colon == parent_id || colon[1] == '\0' || colon - parent_id > 63) {
		return -1;
	}
	char ns[64];
	memcpy(ns, parent_id, (size_t)(colon - parent_id));
	ns[colon - parent_id] = '\0';
	char rest[64], parentSlug[64], nestedSlug[64];
	copyStr(rest, sizeof(rest), colon + 1);
	if (!sanitizeSlug(rest, parentSlug, sizeof(parentSlug)) ||
			!sanitizeSlug(local_slug, nestedSlug, sizeof(nestedSlug))) {
		return -1;
	}
	char id[512];
	int n = snprintf(id, sizeof(id), "%s:%s__%s_%s", ns, parentSlug, weaponGraphArchiveTypeName(type), nestedSlug);
	// snprintf returns the length it wanted, so an id too long shows here. It is an error instead
	// of being cut, since two long ids could become equal once cut. The limit of 63 characters
	// holds even for a larger out buffer.
	if (n < 0 || n >= 64 || (u32)n >= out_cap) {
		return -1;
	}
	memcpy(out, id, (size_t)n + 1);
	return 0;
}

// False when either id is null, has no colon or starts with one, so two ids without a namespace do
// not match each other. "base:x" and "base2:x" already differ in length, 4 against 5.
s32 weapongraph::sameNamespace(const char *a, const char *b)
{
	if (!a || !b) {
		return 0;
	}
	const char *ca = strchr(a, ':'), *cb = strchr(b, ':');
	if (!ca || !cb || ca == a || cb == b) {
		return 0;
	}
	return (ca - a) == (cb - b) && memcmp(a, b, (size_t)(ca - a)) == 0;
}

// [SECTION] nested payloads

static asset_type_e s_nestedTypeForName(const char *name)
{
	// Weapons are left out, so a .qvweapon member inside an archive is passed over by the nested
	// scan.
	static const asset_type_e types[] = {ASSET_PROJECTILE, ASSET_ENTITY, ASSET_EFFECT};
	for (asset_type_e t : types) {
		if (s_endsWithNoCase(name, weaponGraphArchiveExtensionForType(t))) {
			return t;
		}
	}
	return ASSET_NONE;
}

/* One nested member (its bytes owned by the caller) into the inventory. */
static s32 s_addNestedPayload(const char *label, const char *name, const void *data, u32 size, asset_type_e type,
	const char *parent_id, weapon_graph_archive_inventory_t *out, char *err, u32 err_cap)
{
	if (!data || !size) {
		setErr(err, err_cap, "could not read nested payload %s", name);
		return -1;
	}
	char digest[65];
	// The digest extracts each member of the payload, so this doubles as the test that the payload
	// is a readable archive.
	if (weaponGraphArchiveCanonicalSha256Bytes(data, size, digest) != 0) {
		setErr(err, err_cap, "nested payload %s is not a valid archive", name);
		return -1;
	}
	weapon_graph_archive_descriptor_t d;
	if (weaponGraphArchiveReadDescriptorBytes(data, size, type, &d, err, err_cap) != 0) {
		return -1;
	}
	char slug[64], id[64];
	weaponGraphArchiveLocalSlug(name, type, slug);
	// A payload may declare its own id as long as it stays in the parent's namespace; without one,
	// the id is built from the parent and the member name.
	if (d.catalog_id[0]) {
		if (!sameNamespace(d.catalog_id, parent_id)) {
			setErr(err, err_cap, "nested payload %s uses external catalog ID %s without explicit dependency support",
				name, d.catalog_id);
			return -1;
		}
		copyStr(id, sizeof(id), d.catalog_id);
	} else if (weaponGraphArchiveDerivedNestedId(parent_id, type, slug, id, sizeof(id)) != 0) {
		setErr(err, err_cap, "could not derive catalog ID for %s", name);
		return -1;
	}
	// Runs before the capacity test, so a repeat of a known payload passes even when the inventory
	// is full. The same id with the same digest succeeds without a new entry; with another digest
	// it is an error.
	for (s32 i = 0; i < out->count; i++) {
		if (strcmp(out->payloads[i].catalog_id, id) == 0) {
			if (strcmp(out->payloads[i].canonical_sha256, digest) == 0) {
				return 0;
			}
			setErr(err, err_cap, "nested payload ID collision for %s with different content", id);
			return -1;
		}
	}
	if (out->count >= WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS) {
		setErr(err, err_cap, "too many nested payloads in %s", label);
		return -1;
	}
	// The count goes up after all checks have passed, so a refused payload leaves no entry behind.
	weapon_graph_archive_payload_t *p = &out->payloads[out->count++];
	memset(p, 0, sizeof(*p));
	p->type = type;
	copyStr(p->archive_entry, sizeof(p->archive_entry), name);
	copyStr(p->local_slug, sizeof(p->local_slug), slug);
	copyStr(p->catalog_id, sizeof(p->catalog_id), id);
	copyStr(p->canonical_sha256, sizeof(p->canonical_sha256), digest);
	return 0;
}

s32 weaponGraphArchiveScanNestedPayloadsBytes(const void *archive_bytes, u32 archive_size, const char *label,
	const char *parent_id, weapon_graph_archive_inventory_t *out, char *err, u32 err_cap)
{
	return scanNestedPayloadsKeep(archive_bytes, archive_size, label, parent_id, out, nullptr, err, err_cap);
}

// Returns the number of payloads or -1. On success kept[i] holds the bytes of out->payloads[i].
// After a failure both may still contain the payloads added before it.
s32 weapongraph::scanNestedPayloadsKeep(const void *archive_bytes, u32 archive_size, const char *label,
	const char *parent_id, weapon_graph_archive_inventory_t *out, std::vector<kept_payload_t> *kept, char *err,
	u32 err_cap)
{
	if (kept) {
		kept->clear();
	}
	if (!archive_bytes || !archive_size || !parent_id || !out) {
		setErr(err, err_cap, "nested payload scan called with null input");
		return -1;
	}
	const char *name = label ? label : "(memory)";
	out->count = 0;
	std::vector<mem_member> members;
	if (s_collectMembers(archive_bytes, archive_size, &members) != 0) {
		setErr(err, err_cap, "could not enumerate archive %s", name);
		return -1;
	}
	// Sorting makes the inventory order, and the name recorded for duplicate content, independent
	// of the order of members in the container.
	std::sort(members.begin(), members.end(),
		[](const mem_member &a, const mem_member &b) { return a.name < b.name; });
	for (const mem_member &m : members) {
		asset_type_e type = s_nestedTypeForName(m.name.c_str());
		if (type == ASSET_NONE) {
			continue;
		}
		u32 size = 0;
		// An unusable member yields null data, which s_addNestedPayload refuses, so one broken
		// payload ends the whole scan.
		void *data = m.usable ? modArchiveExtractMemEntryAlloc(archive_bytes, archive_size, &m.entry, &size) : nullptr;
		const s32 before = out->count;
		s32 rc = s_addNestedPayload(name, m.name.c_str(), data, size, type, parent_id, out, err, err_cap);
		// A count that did not grow means a duplicate, which must not be kept or the two lists
		// would fall out of step.
		if (rc == 0 && kept && out->count > before) {
			kept->push_back({kept_bytes_t(data, free), size});
			// Ownership has moved to kept, which frees the bytes later; the null makes the free
			// below do nothing.
			data = nullptr;
		}
		free(data);
		if (rc != 0) {
			return -1;
		}
	}
	return out->count;
}

s32 weaponGraphArchiveScanNestedPayloadsFile(const char *archive_path, const char *parent_id,
	weapon_graph_archive_inventory_t *out, char *err, u32 err_cap)
{
	if (!archive_path || !parent_id || !out) {
		setErr(err, err_cap, "nested payload scan called with null input");
		return -1;
	}
	out->count = 0;
	u32 size = 0;
	void *bytes = weaponGraphArchiveReadBytesFile(archive_path, &size);
	if (bytes) {
		s32 rc = weaponGraphArchiveScanNestedPayloadsBytes(bytes, size, archive_path, parent_id, out, err, err_cap);
		free(bytes);
		return rc;
	}
	// Fallback for an archive whose bytes could not be read whole. Entries are taken in the
	// archive's own order here, not sorted by name.
	mod_archive_t *arc = modArchiveOpen(archive_path);
	if (!arc) {
		setErr(err, err_cap, "could not open archive %s", archive_path);
		return -1;
	}
	s32 rc = 0;
	for (s32 i = 0; i < modArchiveGetEntryCount(arc) && rc == 0; i++) {
		const char *name = modArchiveGetEntryName(arc, i);
		asset_type_e type = name ? s_nestedTypeForName(name) : ASSET_NONE;
		if (type == ASSET_NONE) {
			continue;
		}
		u32 n = 0;
		void *data = modArchiveExtractAlloc(arc, i, &n);
		rc = s_addNestedPayload(archive_path, name, data, n, type, parent_id, out, err, err_cap);
		free(data);
	}
	modArchiveClose(arc);
	return rc == 0 ? out->count : -1;
}

// [SECTION] meshes

/* "mesh.ini": id and geometry from the section "mesh"; -1 when malformed. */
static s32 readMeshIniIdAndGeometry(const char *text, u32 size, char *id, u32 id_cap, char *geometry, u32 geo_cap)
{
	id[0] = '\0';
	// Stands as the geometry name when the INI has no model_file or an empty one.
	copyStr(geometry, geo_cap, "model.obj");
	std::string section;
	return s_readIniLines(text, size, [&](bool isSection, const std::string &sec, const std::string &key,
			const std::string &value) {
		if (isSection) {
			section = sec;
			return;
		}
		if (section != "mesh") {
			return;
		}
		// catalog_id overwrites whatever came before, while id counts only if no id has been set
		// yet.
		if (key == "catalog_id" || (key == "id" && !id[0])) {
			copyStr(id, id_cap, value.c_str());
		} else if (key == "model_file" && !value.empty()) {
			copyStr(geometry, geo_cap, value.c_str());
		}
	});
}

// Returns the number of meshes stored. Unlike the nested payload scan it has no error result: a
// bad mesh is logged and skipped, and unreadable container bytes give 0.
s32 weaponGraphArchiveScanEmbeddedMeshesBytes(const void *container_bytes, u32 container_size, const char *parent_id,
	weapon_graph_embedded_mesh_t *out, s32 max_out)
{
	if (!container_bytes || !container_size || !out || max_out <= 0) {
		return 0;
	}
	// The names are gathered first and extracted afterwards. The flag records that the limit was
	// passed, so the warning comes once and not per extra member.
	struct walk {
		std::vector<std::string> names;
		bool more = false;
	} w;
	s32 rc = modArchiveMemForEachEntry(container_bytes, container_size,
		[](const char *name, u32, void *user) -> s32 {
			walk *wk = (walk *)user;
			if (name && s_endsWithNoCase(name, ".qvmesh")) {
				if ((s32)wk->names.size() < WEAPON_GRAPH_ARCHIVE_MAX_MESHES) {
					wk->names.push_back(name);
				} else {
					wk->more = true;
				}
			}
			return 0;
		},
		&w);
	if (rc < 0) {
		return 0;
	}
	if (w.more) {
		sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.SCAN: more than %d embedded .qvmesh members; extras ignored",
			WEAPON_GRAPH_ARCHIVE_MAX_MESHES);
	}
	s32 found = 0;
	for (const std::string &name : w.names) {
		// The caller's array is full; the remaining names are dropped without a log line.
		if (found >= max_out) {
			break;
		}
		u32 meshSize = 0;
		void *mesh = modArchiveExtractMemAlloc(container_bytes, container_size, name.c_str(), &meshSize);
		if (!mesh || !meshSize) {
			free(mesh);
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.SCAN: could not read embedded mesh %s", name.c_str());
			continue;
		}
		u32 iniSize = 0;
		char *ini = weaponGraphArchiveExtractTextBytes(mesh, meshSize, "mesh.ini", &iniSize);
		// The INI text is its own allocation, so the mesh bytes can go before the result is
		// tested, which covers both outcomes.
		free(mesh);
		if (!ini) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.SCAN: embedded mesh %s has no readable mesh.ini; skipped",
				name.c_str());
			continue;
		}
		char id[64], geometry[128];
		s32 bad = readMeshIniIdAndGeometry(ini, iniSize, id, sizeof(id), geometry, sizeof(geometry));
		free(ini);
		// The geometry names a member of the mesh archive: outside data like any member name.
		if (bad != 0 || !s_memberNameOk(geometry)) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.SCAN: embedded mesh %s has a malformed mesh.ini; skipped",
				name.c_str());
			continue;
		}
		if (!id[0]) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.SCAN: embedded mesh %s declares no catalog_id; skipped",
				name.c_str());
			continue;
		}
		if (!sameNamespace(id, parent_id)) {
			char ns[64] = "";
			const char *c = parent_id ? strchr(parent_id, ':') : nullptr;
			if (c) {
				// The size counts the terminator: for "base:x" it is 4 + 1 = 5, which copies just
				// "base".
				copyStr(ns, (u32)std::min<size_t>(sizeof(ns), (size_t)(c - parent_id) + 1), parent_id);
			}
			char shownId[64];
			copyStr(shownId, sizeof(shownId), id);
			sysLogPrintf(LOG_WARNING,
				"WEAPONGRAPH.MESH.SCAN: embedded mesh %s id %s is outside parent namespace %s; skipped", name.c_str(),
				strStripControl(shownId), strStripControl(ns));
			continue;
		}
		bool dup = false;
		for (s32 i = 0; i < found; i++) {
			// The first mesh with an id wins. A later one is dropped silently, without comparing
			// content as the nested payload scan does.
			dup = dup || strcmp(out[i].catalog_id, id) == 0;
		}
		if (dup) {
			continue;
		}
		weapon_graph_embedded_mesh_t *m = &out[found++];
		memset(m, 0, sizeof(*m));
		copyStr(m->archive_entry, sizeof(m->archive_entry), name.c_str());
		copyStr(m->catalog_id, sizeof(m->catalog_id), id);
		copyStr(m->geometry, sizeof(m->geometry), geometry);
	}
	return found;
}

// [SECTION] inventory JSON

s64 weaponGraphJsonAppendString(char *out, u64 out_cap, u64 len, const char *text)
{
	// Refuses a character that would leave no room for the terminator. With out_cap 4 and len 0
	// the text "a" just fits: three characters with the quotes, then the zero byte at index 3. The
	// function returns the new length, or -1 with an unfinished string in the buffer.
	auto put = [&](char c) {
		if (len + 1 >= out_cap) {
			return false;
		}
		out[len++] = c;
		return true;
	};
	if (!put('"')) {
		return -1;
	}
	for (const char *p = text ? text : ""; *p; p++) {
		unsigned char c = (unsigned char)*p;
		bool ok = true;
		if (c == '"' || c == '\\') {
			ok = put('\\') && put((char)c);
		} else if (c == '\n') {
			ok = put('\\') && put('n');
		} else if (c == '\r') {
			ok = put('\\') && put('r');
		} else if (c == '\t') {
			ok = put('\\') && put('t');
		} else if (c < 0x20) {
			char hex[8];
			snprintf(hex, sizeof(hex), "\\u%04x", c);
			for (const char *h = hex; *h && ok; h++) {
				ok = put(*h);
			}
		} else {
			// Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is.
			ok = put((char)c);
		}
		if (!ok) {
			return -1;
		}
	}
	if (!put('"')) {
		return -1;
	}
	out[len] = '\0';
	return (s64)len;
}

s32 weaponGraphArchiveFormatNestedPayloadsJson(const char *asset_id, const weapon_graph_archive_inventory_t *inventory,
	char *out, u32 out_cap)
{
	if (!out || !out_cap) {
		return -1;
	}
	out[0] = '\0';
	// The count is used to index the payload array, so one outside its range is refused before the
	// loop.
	if (!inventory || inventory->count < 0 || inventory->count > WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS) {
		return -1;
	}
	s64 len = 0;
	bool ok = true;
	auto raw = [&](const char *t) {
		// Once a piece does not fit, ok stays false and all later pieces are skipped. The calls
		// below can therefore run in a row with one check at the end.
		if (!ok) {
			return;
		}
		size_t n = strlen(t);
		if ((u64)len + n + 1 > out_cap) {
			ok = false;
			return;
		}
		// Copies the terminator too, so the text so far is a valid string after each piece.
		memcpy(out + len, t, n + 1);
		len += (s64)n;
	};
	auto str = [&](const char *t) {
		if (!ok) {
			return;
		}
		s64 n = weaponGraphJsonAppendString(out, out_cap, (u64)len, t);
		if (n < 0) {
			ok = false;
		} else {
			len = n;
		}
	};
	raw("{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n  \"asset_id\": ");
	str(asset_id);
	raw(",\n  \"payloads\": [");
	for (s32 i = 0; i < inventory->count; i++) {
		const weapon_graph_archive_payload_t &p = inventory->payloads[i];
		if (i > 0) {
			raw(",");
		}
		raw("\n    {\n      \"type\": ");
		str(weaponGraphArchiveTypeName(p.type));
		raw(",\n      \"local_slug\": ");
		str(p.local_slug);
		raw(",\n      \"catalog_id\": ");
		str(p.catalog_id);
		raw(",\n      \"archive\": ");
		str(p.archive_entry);
		raw(",\n      \"canonical_sha256\": ");
		str(p.canonical_sha256);
		raw("\n    }");
	}
	// With no payloads the bracket closes on the same line, giving "payloads": [].
	raw(inventory->count > 0 ? "\n  ]\n}\n" : "]\n}\n");
	if (!ok) {
		// len still marks the end of the last complete piece, so this cuts off a half-written
		// string. What remains is incomplete JSON, and the -1 tells the caller so.
		out[std::min<u64>((u64)len, out_cap - 1)] = '\0';
		return -1;
	}
	return 0;
}
