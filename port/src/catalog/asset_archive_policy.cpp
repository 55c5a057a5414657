/*
 * Typed asset archive policy: the one place that fixes the container.
 *
 * A typed asset archive is a ZIP that carries exactly one asset. Its kind
 * follows from its file extension alone, through the family rules below;
 * each rule names the root descriptor the archive must carry (a component
 * INI file) and the catalog type it provides. Around the descriptor lie the
 * machine metadata (under "_meta/", written by asset_archive_writer), the
 * public payload, and, under "dependencies/assets/", complete typed archives
 * of other assets, nested whole.
 *
 * Validation has two modes. Migration mode is what the catalog scanner uses
 * to find descriptors: it accepts legacy descriptor names and tolerates
 * metadata at the root and ".tsv" members. Release mode is the full contract
 * that the mod manager and the packer apply to untrusted mods.
 *
 * Validation of one archive runs in this order, and the first failing rule
 * wins (the message goes into the caller's buffer, the result is -1):
 *   1. the path or name itself (empty, deprecated ".qvwpn", no family rule);
 *   2. the descriptor and the name rules of every entry (".bin" anywhere;
 *      in release mode ".tsv" and root metadata; embedded ".qvwpn");
 *   3. release mode: the dependency list of the manifest;
 *   4. references: every file reference inside text members must be safe and
 *      resolve to a member; every nested typed archive is validated the same
 *      way, in memory, one level deeper (at most eight levels below).
 * The opened path (an archive on disk) checks the descriptor before the
 * entry walk, the in-memory path after it; both apply the same rules.
 *
 * Nested archives are read whole, so validation caps their size: each one
 * and all of one validation together (see assetArchiveSetNestedCapBytes).
 * The text members it scans count against a budget of their own, so many
 * small members cannot add up to gigabytes of inflating and scanning.
 * Archives in memory are indexed by one walk; every lookup after it is a
 * hash probe, so validation time follows the member count.
 *
 * Index:
 *   [SECTION] family rules
 *   [SECTION] member names
 *   [SECTION] archive views
 *   [SECTION] validation
 */
#include "asset_archive_policy.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "asset_archive_policy_internal.h"

// [SECTION] family rules

static const asset_archive_family_rule s_FamilyRules[ASSET_ARCHIVE_FAMILY_COUNT] = {
	{ ".qvweapon", "weapon.ini", nullptr, ASSET_WEAPON },
	{ ".qvprojectile", "projectile.ini", nullptr, ASSET_PROJECTILE },
	{ ".qventity", "entity.ini", nullptr, ASSET_ENTITY },
	{ ".qvmaterial", "material.ini", nullptr, ASSET_MATERIAL },
	{ ".qvtexture", "texture.ini", nullptr, ASSET_TEXTURE },
	{ ".qvcharacter", "character.ini", nullptr, ASSET_CHARACTER },
	{ ".qvhead", "head.ini", nullptr, ASSET_HEAD },
	{ ".qvbody", "body.ini", nullptr, ASSET_BODY },
	{ ".qvarena", "arena.ini", nullptr, ASSET_ARENA },
	{ ".qvscenario", "scenario.ini", nullptr, ASSET_SCENARIO },
	{ ".qvmesh", "mesh.ini", "model.ini", ASSET_MODEL },
	{ ".qvanim", "animation.ini", nullptr, ASSET_ANIMATION },
	{ ".qvsfx", "sound.ini", nullptr, ASSET_AUDIO },
	{ ".qvvoice", "voice.ini", nullptr, ASSET_AUDIO },
	{ ".qvsong", "music.ini", nullptr, ASSET_AUDIO },
	{ ".qvui", "ui.ini", nullptr, ASSET_UI },
	{ ".qvfont", "font.ini", nullptr, ASSET_FONT },
	{ ".qvlang", "lang.ini", nullptr, ASSET_LANG },
	{ ".qvskin", "skin.ini", nullptr, ASSET_SKIN },
	{ ".qveffect", "effect.ini", nullptr, ASSET_EFFECT },
	{ ".qvprop", "prop.ini", nullptr, ASSET_PROP },
	{ ".qvvehicle", "vehicle.ini", nullptr, ASSET_VEHICLE },
	{ ".qvmission", "mission.ini", nullptr, ASSET_MISSION },
	{ ".qvgamemode", "gamemode.ini", nullptr, ASSET_GAMEMODE },
	{ ".qvbotprofile", "botprofile.ini", nullptr, ASSET_BOT_PROFILE },
	{ ".qvhud", "hud.ini", nullptr, ASSET_HUD },
	{ ".qvtheme", "theme.ini", nullptr, ASSET_THEME },
};

const char *const g_AssetArchiveDependencyFields[ASSET_ARCHIVE_DEPENDENCY_FIELD_COUNT] = {
	"role", "type", "id", "archive", "required", "version", "sha256", "fallback.id", "fallback.reason",
};

static char s_lower(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool aapEndsWithNoCase(const char *s, const char *suffix)
{
	if (!s || !suffix) {
		return false;
	}
	size_t n = strlen(s);
	size_t m = strlen(suffix);
	if (m > n) {
		return false;
	}
	for (size_t i = 0; i < m; i++) {
		if (s_lower(s[n - m + i]) != s_lower(suffix[i])) {
			return false;
		}
	}
	return true;
}

bool aapStartsWithNoCase(const std::string &s, const char *prefix)
{
	size_t m = strlen(prefix);
	if (s.size() < m) {
		return false;
	}
	for (size_t i = 0; i < m; i++) {
		if (s_lower(s[i]) != s_lower(prefix[i])) {
			return false;
		}
	}
	return true;
}

const asset_archive_family_rule *assetArchiveFamilyRuleForPath(const char *path)
{
	if (!path || !path[0]) {
		return nullptr;
	}
	for (const asset_archive_family_rule &rule : s_FamilyRules) {
		if (aapEndsWithNoCase(path, rule.extension)) {
			return &rule;
		}
	}
	return nullptr;
}

s32 assetArchivePathIsTyped(const char *path)
{
	return assetArchiveFamilyRuleForPath(path) ? 1 : 0;
}

s32 assetArchivePathIsDeprecated(const char *path)
{
	return aapEndsWithNoCase(path, ".qvwpn") ? 1 : 0;
}

asset_type_e assetArchiveTypeForPath(const char *path)
{
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(path);
	return rule ? rule->type : ASSET_NONE;
}

const char *assetArchiveDescriptorForPath(const char *path)
{
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(path);
	return rule ? rule->descriptor : nullptr;
}

const char *assetArchiveLegacyDescriptorForPath(const char *path)
{
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(path);
	return rule ? rule->legacy_descriptor : nullptr;
}

const char *assetArchiveDependencyTypeName(asset_type_e type)
{
	switch (type) {
	case ASSET_MAP: return "map";
	case ASSET_CHARACTER: return "character";
	case ASSET_SKIN: return "skin";
	case ASSET_BOT_VARIANT: return "bot-variant";
	case ASSET_WEAPON: return "weapon";
	case ASSET_TEXTURES: return "texture-pack";
	case ASSET_SFX: return "sfx";
	case ASSET_MUSIC: return "music";
	case ASSET_PROP: return "prop";
	case ASSET_VEHICLE: return "vehicle";
	case ASSET_MISSION: return "mission";
	case ASSET_UI: return "ui";
	case ASSET_TOOL: return "tool";
	case ASSET_ARENA: return "arena";
	case ASSET_BODY: return "body";
	case ASSET_HEAD: return "head";
	case ASSET_ANIMATION: return "animation";
	case ASSET_TEXTURE: return "texture";
	case ASSET_GAMEMODE: return "gamemode";
	case ASSET_AUDIO: return "audio";
	case ASSET_HUD: return "hud";
	case ASSET_EFFECT: return "effect";
	case ASSET_MODEL: return "model";
	case ASSET_LANG: return "lang";
	case ASSET_BOT_PROFILE: return "botprofile";
	case ASSET_PROJECTILE: return "projectile";
	case ASSET_ENTITY: return "entity";
	case ASSET_MATERIAL: return "material";
	case ASSET_FONT: return "font";
	case ASSET_SCENARIO: return "scenario";
	case ASSET_THEME: return "theme";
	default: return "asset";
	}
}

s32 assetArchiveDependencyIdForPath(const char *memberPath, char *out, u32 outCap)
{
	if (!out || outCap == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!memberPath) {
		return 0;
	}
	const char *leaf = memberPath;
	for (const char *p = memberPath; *p; p++) {
		if (*p == '/' || *p == '\\') {
			leaf = p + 1;
		}
	}
	const char *dot = strrchr(leaf, '.');
	size_t stemLen = dot ? (size_t)(dot - leaf) : strlen(leaf);
	std::string stem(leaf, stemLen);
	if (stem.rfind("base_", 0) == 0) {
		stem = "base:" + stem.substr(5);
	} else if (stem.rfind("mod_", 0) == 0) {
		stem = "mod:" + stem.substr(4);
	}
	if (stem.size() >= outCap) {
		return 0;
	}
	memcpy(out, stem.c_str(), stem.size() + 1);
	return 1;
}

// [SECTION] member names

void assetArchiveMetaPath(const char *leaf, char *out, u32 outCap)
{
	if (!out || outCap == 0) {
		return;
	}
	out[0] = '\0';
	if (!leaf || !leaf[0]) {
		return;
	}
	if (strncmp(leaf, "_meta/", 6) == 0) {
		snprintf(out, outCap, "%s", leaf);
	} else {
		snprintf(out, outCap, "_meta/%s", leaf);
	}
}

s32 assetArchiveFindMetadataEntry(const mod_archive_t *arc, const char *leaf)
{
	if (!arc || !leaf || !leaf[0]) {
		return -1;
	}
	char path[128];
	assetArchiveMetaPath(leaf, path, sizeof(path));
	// A leaf that does not fit the metadata path is not looked up cut short.
	if (strlen(leaf) + 6 < sizeof(path) || strncmp(leaf, "_meta/", 6) == 0) {
		s32 idx = modArchiveFindEntry(arc, path);
		if (idx >= 0) {
			return idx;
		}
	}
	return modArchiveFindEntry(arc, leaf);
}

s32 assetArchiveFindDescriptorEntry(const mod_archive_t *arc, const char *archivePath,
	asset_archive_validation_mode mode, const char **outEntryName)
{
	if (outEntryName) {
		*outEntryName = nullptr;
	}
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(archivePath);
	if (!arc || !rule) {
		return -1;
	}
	s32 idx = modArchiveFindEntry(arc, rule->descriptor);
	if (idx >= 0) {
		if (outEntryName) {
			*outEntryName = rule->descriptor;
		}
		return idx;
	}
	if (mode == ASSET_ARCHIVE_VALIDATE_MIGRATION && rule->legacy_descriptor) {
		idx = modArchiveFindEntry(arc, rule->legacy_descriptor);
		if (idx >= 0) {
			if (outEntryName) {
				*outEntryName = rule->legacy_descriptor;
			}
			return idx;
		}
	}
	return -1;
}

void *assetArchiveExtractDescriptorMemAlloc(const void *bytes, u32 size, const char *archiveName,
	asset_archive_validation_mode mode, u32 *outSize, const char **outEntryName)
{
	if (outSize) {
		*outSize = 0;
	}
	if (outEntryName) {
		*outEntryName = nullptr;
	}
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(archiveName);
	if (!bytes || size == 0 || !rule) {
		return nullptr;
	}
	const char *names[2] = { rule->descriptor,
		mode == ASSET_ARCHIVE_VALIDATE_MIGRATION ? rule->legacy_descriptor : nullptr };
	for (const char *name : names) {
		if (!name) {
			continue;
		}
		u32 got = 0;
		void *data = modArchiveExtractMemAlloc(bytes, size, name, &got);
		if (data) {
			if (outSize) {
				*outSize = got;
			}
			if (outEntryName) {
				*outEntryName = name;
			}
			return data;
		}
	}
	return nullptr;
}

s32 assetArchiveEntryIsForbiddenBinPayload(const char *name)
{
	if (!name) {
		return 0;
	}
	for (const char *p = strchr(name, '.'); p; p = strchr(p + 1, '.')) {
		if (s_lower(p[1]) == 'b' && s_lower(p[2]) == 'i' && s_lower(p[3]) == 'n') {
			char after = p[4];
			if (after == '\0' || after == '.' || after == '/' || after == '\\') {
				return 1;
			}
		}
	}
	return 0;
}

s32 assetArchiveEntryIsForbiddenTsvPayload(const char *name)
{
	return aapEndsWithNoCase(name, ".tsv") ? 1 : 0;
}

s32 assetArchiveEntryIsRootMachineMetadata(const char *name)
{
	if (!name || strchr(name, '/') || strchr(name, '\\')) {
		return 0;
	}
	static const char *const s_rootNames[] = {
		"manifest.json", "inventory.json", "provenance.json", "validation.json", "hashes.json", "source-format.json",
	};
	for (const char *root : s_rootNames) {
		if (strcmp(name, root) == 0) {
			return 1;
		}
	}
	return aapEndsWithNoCase(name, ".sha256") ? 1 : 0;
}

// [SECTION] archive views

const char *aapName(const char *name)
{
	return (name && name[0]) ? name : "(archive)";
}

s32 aapFail(aap_context *ctx, const char *fmt, ...)
{
	if (ctx->err && ctx->errCap > 0) {
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(ctx->err, ctx->errCap, fmt, ap);
		va_end(ap);
		// Names and references come from mods; callers log this text.
		for (char *p = ctx->err; *p; p++) {
			if ((u8)*p < 0x20 || (u8)*p == 0x7F) {
				*p = '?';
			}
		}
	}
	return -1;
}

static s32 s_collectEntry(const char *entryName, u32 uncompressedSize, void *user)
{
	((std::vector<aap_entry> *)user)->push_back({ entryName, uncompressedSize });
	return 0;
}

bool aapListEntries(const aap_source *src, std::vector<aap_entry> *out)
{
	out->clear();
	if (src->arc) {
		s32 count = modArchiveGetEntryCount(src->arc);
		for (s32 i = 0; i < count; i++) {
			out->push_back({ modArchiveGetEntryName(src->arc, i), modArchiveGetEntrySize(src->arc, i) });
		}
		return true;
	}
	return modArchiveMemForEachEntry(src->bytes, src->size, s_collectEntry, out) == 0;
}

static s32 s_indexRecord(const char *name, const mod_archive_mem_entry *e, s32 usable, void *user)
{
	auto *index = (std::unordered_map<std::string, aap_source::mem_record> *)user;
	index->emplace(name, aap_source::mem_record { *e, usable != 0 }); // the first record of a name wins
	return 0;
}

/* One walk indexes an archive in memory, so each lookup costs a hash probe, not a walk. */
static const aap_source::mem_record *s_memRecord(const aap_source *src, const char *name)
{
	if (!src->memIndexed) {
		src->memIndexed = true;
		src->memIndexFailed = modArchiveMemForEachRecord(src->bytes, src->size, s_indexRecord, &src->memIndex) < 0;
	}
	auto it = src->memIndex.find(name);
	return (src->memIndexFailed || it == src->memIndex.end()) ? nullptr : &it->second;
}

void *aapExtract(const aap_source *src, const char *name, u32 *outSize)
{
	if (src->arc) {
		s32 idx = modArchiveFindEntry(src->arc, name);
		return idx >= 0 ? modArchiveExtractAlloc(src->arc, idx, outSize) : nullptr;
	}
	const aap_source::mem_record *r = s_memRecord(src, name);
	if (!r || !r->usable) {
		return nullptr;
	}
	return modArchiveExtractMemEntryAlloc(src->bytes, src->size, &r->entry, outSize);
}

bool aapHasMember(const aap_source *src, const char *name)
{
	auto it = src->known.find(name);
	if (it != src->known.end()) {
		return it->second;
	}
	bool present;
	if (src->arc) {
		present = modArchiveFindEntry(src->arc, name) >= 0;
	} else {
		u32 size = 0;
		void *data = aapExtract(src, name, &size);
		present = data != nullptr;
		free(data);
	}
	src->known.emplace(name, present);
	return present;
}

// [SECTION] validation

static std::atomic<u64> s_NestedCapBytes { ASSET_ARCHIVE_NESTED_CAP_DEFAULT };

u64 assetArchiveGetNestedCapBytes(void)
{
	return s_NestedCapBytes.load();
}

void assetArchiveSetNestedCapBytes(u64 bytes)
{
	s_NestedCapBytes.store(bytes ? bytes : ASSET_ARCHIVE_NESTED_CAP_DEFAULT);
}

static std::atomic<u64> s_TextBudgetBytes { ASSET_ARCHIVE_TEXT_BUDGET_DEFAULT };

u64 assetArchiveGetTextBudgetBytes(void)
{
	return s_TextBudgetBytes.load();
}

void assetArchiveSetTextBudgetBytes(u64 bytes)
{
	s_TextBudgetBytes.store(bytes ? bytes : ASSET_ARCHIVE_TEXT_BUDGET_DEFAULT);
}

static void s_contextInit(aap_context *ctx, asset_archive_validation_mode mode, char *err, u32 errCap)
{
	ctx->mode = mode;
	ctx->err = err;
	ctx->errCap = errCap;
	ctx->nestedCap = assetArchiveGetNestedCapBytes();
	ctx->nestedBudget = ctx->nestedCap * 4;
	ctx->textBudget = assetArchiveGetTextBudgetBytes();
	if (err && errCap > 0) {
		err[0] = '\0';
	}
}

s32 aapCheckEntryName(aap_context *ctx, const char *archiveName, const char *entryName)
{
	const char *an = aapName(archiveName);
	if (assetArchiveEntryIsForbiddenBinPayload(entryName)) {
		return aapFail(ctx, "%s contains forbidden authored .bin payload: %s", an, entryName);
	}
	if (ctx->mode == ASSET_ARCHIVE_VALIDATE_RELEASE) {
		if (assetArchiveEntryIsForbiddenTsvPayload(entryName)) {
			return aapFail(ctx, "%s contains forbidden public TSV payload: %s", an, entryName);
		}
		if (assetArchiveEntryIsRootMachineMetadata(entryName)) {
			return aapFail(ctx, "%s keeps machine metadata at archive root: %s", an, entryName);
		}
	}
	if (assetArchivePathIsDeprecated(entryName)) {
		return aapFail(ctx, "%s embeds deprecated .qvwpn: %s", an, entryName);
	}
	return 0;
}

static s32 s_checkManifestMember(aap_context *ctx, const aap_source *src, const char *first, const char *second)
{
	u32 size = 0;
	void *data = aapExtract(src, first, &size);
	if (!data && second) {
		data = aapExtract(src, second, &size);
	}
	if (!data) {
		return 0;
	}
	std::string text((const char *)data, size);
	free(data);
	return aapCheckManifestDependencies(ctx, src, text);
}

s32 assetArchiveValidateOpened(mod_archive_t *arc, const char *archivePath,
	asset_archive_validation_mode mode, char *err, u32 errCap)
{
	aap_context ctx;
	s_contextInit(&ctx, mode, err, errCap);
	if (!archivePath || !archivePath[0]) {
		return aapFail(&ctx, "typed archive path is empty");
	}
	if (assetArchivePathIsDeprecated(archivePath)) {
		return aapFail(&ctx, "%s uses deprecated .qvwpn", archivePath);
	}
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(archivePath);
	if (!rule) {
		return aapFail(&ctx, "%s is not a known typed asset archive", archivePath);
	}
	if (!arc) {
		return aapFail(&ctx, "%s is not a zip-openable typed archive", archivePath);
	}
	if (assetArchiveFindDescriptorEntry(arc, archivePath, mode, nullptr) < 0) {
		return aapFail(&ctx, "%s is missing root descriptor %s", archivePath, rule->descriptor);
	}
	s32 count = modArchiveGetEntryCount(arc);
	for (s32 i = 0; i < count; i++) {
		if (aapCheckEntryName(&ctx, archivePath, modArchiveGetEntryName(arc, i)) != 0) {
			return -1;
		}
	}
	aap_source src = { arc, nullptr, 0, archivePath };
	if (mode == ASSET_ARCHIVE_VALIDATE_RELEASE) {
		s32 idx = assetArchiveFindMetadataEntry(arc, "manifest.json");
		const char *manifestName = idx >= 0 ? modArchiveGetEntryName(arc, idx) : nullptr;
		if (manifestName && s_checkManifestMember(&ctx, &src, manifestName, nullptr) != 0) {
			return -1;
		}
	}
	return aapCheckReferences(&ctx, &src, 0);
}

s32 assetArchiveValidateFile(const char *archivePath, asset_archive_validation_mode mode, char *err, u32 errCap)
{
	aap_context ctx;
	s_contextInit(&ctx, mode, err, errCap);
	if (!archivePath || !archivePath[0]) {
		return aapFail(&ctx, "typed archive path is empty");
	}
	if (assetArchivePathIsDeprecated(archivePath)) {
		return aapFail(&ctx, "%s uses deprecated .qvwpn", archivePath);
	}
	if (!assetArchivePathIsTyped(archivePath)) {
		return aapFail(&ctx, "%s is not a known typed asset archive", archivePath);
	}
	mod_archive_t *arc = modArchiveOpen(archivePath);
	if (!arc) {
		return aapFail(&ctx, "%s is not a zip-openable typed archive", archivePath);
	}
	s32 rc = assetArchiveValidateOpened(arc, archivePath, mode, err, errCap);
	modArchiveClose(arc);
	return rc;
}

struct s_MemWalk {
	aap_context *ctx;
	const char *name;
	const asset_archive_family_rule *rule;
	bool sawDescriptor;
	bool sawLegacy;
};

static s32 s_memWalkEntry(const char *entryName, u32 uncompressedSize, void *user)
{
	s_MemWalk *w = (s_MemWalk *)user;
	if (strcmp(entryName, w->rule->descriptor) == 0) {
		w->sawDescriptor = true;
	}
	if (w->rule->legacy_descriptor && strcmp(entryName, w->rule->legacy_descriptor) == 0) {
		w->sawLegacy = true;
	}
	return aapCheckEntryName(w->ctx, w->name, entryName) != 0 ? 1 : 0;
}

s32 aapValidateMem(aap_context *ctx, const u8 *bytes, u32 size, const char *name, s32 depth)
{
	if (!name || !name[0]) {
		return aapFail(ctx, "typed archive name is empty");
	}
	if (assetArchivePathIsDeprecated(name)) {
		return aapFail(ctx, "%s uses deprecated .qvwpn", name);
	}
	const asset_archive_family_rule *rule = assetArchiveFamilyRuleForPath(name);
	if (!rule) {
		return aapFail(ctx, "%s is not a known typed asset archive", name);
	}
	if (!bytes || size == 0) {
		return aapFail(ctx, "%s is empty", name);
	}
	s_MemWalk walk = { ctx, name, rule, false, false };
	s32 rc = modArchiveMemForEachEntry(bytes, size, s_memWalkEntry, &walk);
	if (rc > 0) {
		return -1; // a rule failed; its message is in err
	}
	if (rc < 0) {
		return aapFail(ctx, "%s is not a zip-openable typed archive", name);
	}
	bool legacyCounts = ctx->mode == ASSET_ARCHIVE_VALIDATE_MIGRATION && walk.sawLegacy;
	if (!walk.sawDescriptor && !legacyCounts) {
		return aapFail(ctx, "%s is missing root descriptor %s", name, rule->descriptor);
	}
	aap_source src = { nullptr, bytes, size, name };
	if (ctx->mode == ASSET_ARCHIVE_VALIDATE_RELEASE
			&& s_checkManifestMember(ctx, &src, ASSET_ARCHIVE_MANIFEST_PATH, "manifest.json") != 0) {
		return -1;
	}
	return aapCheckReferences(ctx, &src, depth);
}

s32 assetArchiveValidateBytes(const void *bytes, u32 size, const char *archiveName,
	asset_archive_validation_mode mode, char *err, u32 errCap)
{
	aap_context ctx;
	s_contextInit(&ctx, mode, err, errCap);
	return aapValidateMem(&ctx, (const u8 *)bytes, size, archiveName, 0);
}
