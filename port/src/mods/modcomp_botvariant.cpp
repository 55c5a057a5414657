/*
 * Bot variants: the slug of a name, saving "bot.ini" with its registration,
 * and the scan of the saved variant folders.
 */
#include "botvariant.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "modcomp_internal.h"
#include "modfiles_internal.h"
#include "modmgr.h"
#include "platform.h"
#include "system.h"

namespace {

// Saving reduces a display name to a folder slug, writes the settings to bot.ini in that folder,
// then registers the same slug and values in the catalog without waiting for a scan. The scan goes
// the other way: it reads the saved folders back and hands each descriptor to registerComponent.
// Text from the caller passes through iniValue before it enters the file, and the three skill
// numbers are held to 0 to 1 first.
f32 clamp01(f32 v)
{
	return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; // NaN lands on 0
}

/* A value for one INI line: control characters would end the line or forge another. */
std::string iniValue(const char *v)
{
	std::string out;
	for (const char *p = v ? v : ""; *p; p++) {
		// The cast keeps UTF-8 text: where char is signed, bytes from 0x80 up are negative and
		// would fail the 0x20 test.
		if ((unsigned char)*p >= 0x20 && *p != 0x7f) {
			out += *p;
		}
	}
	return out;
}

const char *orDefault(const char *v, const char *def)
{
	return v && v[0] ? v : def;
}

} // namespace

// Letters are lowered, a run of spaces and underscores becomes one underscore, and other
// characters vanish without a separator: "Dark  Sim-2_" gives "dark_sim2". The limit of 63
// characters plus the terminator fits the 64-byte buffer in botVariantSave. Names with equal slugs
// share one folder, so a later save replaces the earlier bot.ini.
void botVariantSlug(const char *name, char *out, u32 outCap)
{
	std::string slug;
	for (const char *p = name ? name : ""; *p && slug.size() < 63; p++) {
		const char c = *p;
		if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
			slug += c;
		} else if (c >= 'A' && c <= 'Z') {
			slug += (char)(c - 'A' + 'a');
		} else if ((c == ' ' || c == '_') && !slug.empty() && slug.back() != '_') {
			slug += '_';
		}
	}
	// An underscore is added before it is known whether a letter or digit follows, so one left at
	// the end comes off here.
	while (!slug.empty() && slug.back() == '_') {
		slug.pop_back();
	}
	if (outCap) {
		snprintf(out, outCap, "%s", slug.c_str());
	}
}

s32 botVariantSave(const char *name, const char *baseType, f32 accuracy, f32 reactionTime, f32 aggression,
	const char *category, const char *description, const char *author)
{
	const char *modsDir = modmgrGetModsDir();
	if (!modsDir || !modsDir[0]) {
		sysLogPrintf(LOG_ERROR, "botVariantSave: no mods directory");
		return 0;
	}
	if (!name || !name[0]) {
		sysLogPrintf(LOG_ERROR, "botVariantSave: empty name");
		return 0;
	}
	char slug[64];
	botVariantSlug(name, slug, sizeof(slug));
	if (!slug[0]) {
		sysLogPrintf(LOG_ERROR, "botVariantSave: slug empty after sanitizing name '%s'", iniValue(name).c_str());
		return 0;
	}
	accuracy = clamp01(accuracy);
	reactionTime = clamp01(reactionTime);
	aggression = clamp01(aggression);
	const std::string folder = std::string(modsDir) + "/bot_variants";
	const std::string dir = folder + "/" + slug;
	const std::string path = dir + "/bot.ini";
	platMkdir(folder.c_str());
	platMkdir(dir.c_str());

	const std::string cat = iniValue(orDefault(category, "custom"));
	const std::string base = iniValue(orDefault(baseType, "NormalSim"));
	char nums[128];
	// Clamped values print as five characters each, so the three lines take 58 bytes of the 128.
	snprintf(nums, sizeof(nums), "accuracy = %.3f\nreaction_time = %.3f\naggression = %.3f\n", accuracy, reactionTime,
		aggression);
	std::string text = "[bot_variant]\nname = " + iniValue(name) + "\ncategory = " + cat + "\nbase_type = " + base
			+ "\n" + nums;
	if (description && description[0]) {
		text += "description = " + iniValue(description) + "\n";
	}
	text += "author = " + iniValue(orDefault(author, "Player")) + "\nversion = 1.0.0\n";
	// The file comes first: a failed write registers nothing, while a failed registration leaves
	// the file for a later scan.
	if (!modWriteFileAtomic(path.c_str(), text.data(), text.size())) {
		sysLogPrintf(LOG_ERROR, "botVariantSave: cannot write '%s'", path.c_str());
		return 0;
	}
	asset_entry *e = assetCatalogRegisterBotVariant(slug, base.c_str(), accuracy, reactionTime, aggression);
	if (!e) {
		sysLogPrintf(LOG_ERROR, "botVariantSave: catalog registration failed for '%s'", slug);
		return 0;
	}
	e->enabled = 1;
	e->bundled = 0;
	e->temporary = 0;
	snprintf(e->category, sizeof(e->category), "%s", cat.c_str());
	snprintf(e->dirpath, sizeof(e->dirpath), "%s", dir.c_str());
	sysLogPrintf(LOG_NOTE, "botVariantSave: '%s' \xE2\x86\x92 '%s' (acc=%.2f rt=%.2f agg=%.2f)", slug, path.c_str(),
		accuracy, reactionTime, aggression);
	return 1;
}

s32 assetCatalogScanBotVariants(const char *modsDir)
{
	if (!modsDir || !modsDir[0]) {
		return 0;
	}
	const std::string folder = std::string(modsDir) + "/bot_variants";
	std::vector<ModDirEntry> list;
	if (modDirListSorted(folder.c_str(), &list) != 0) {
		return 0;
	}
	s32 count = 0;
	for (const ModDirEntry &e : list) {
		// A symbolic link has its own type, so a linked variant folder is skipped too.
		if (e.name[0] == '.' || e.type != PLAT_PATH_DIR) {
			continue;
		}
		const std::string dir = folder + "/" + e.name;
		ini_section rec;
		if (!modcompFindDescriptor(dir.c_str(), &rec)) {
			sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: no valid .ini in bot_variants/%s", e.name.c_str());
			continue;
		}
		// Each call adds 1 only when an entry was registered, so rejected descriptors are not
		// counted.
		count += registerComponent(&rec, dir.c_str(), "custom");
	}
	if (count > 0) {
		sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: bot_variants: %d variant(s) registered", count);
	}
	return count;
}
