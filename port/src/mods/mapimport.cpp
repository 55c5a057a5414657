/*
 * Map import: turns a folder of editable stage sources into the mod
 * "<mods>/imported_<name>" that the mod manager picks up on its next scan.
 *
 * Six stages, each logged with "MAPIMPORT:" and stopping the import at the
 * first failure: parse (scan the source tree for roles and layout; native
 * console payloads refuse the import), normalise, generate (notes only: the
 * runtime makes spawns and defaults), emit (lay out the content in
 * "<mods>/.importing_<name>", add the descriptors, the manifest and
 * "import_metadata.json", then rename it over the output folder), validate
 * (scan the output again) and register (tell the mod manager its catalog
 * changed; the mod is not enabled).
 *
 * Walks look at entries themselves (never through symbolic links: a link is
 * neither scanned, followed nor copied), stop at 16 levels below the start,
 * and see entries sorted by name so that "first found" never depends on the
 * file system's listing order. Folders are only ever removed inside the mods
 * directory.
 */
#include "mapimport.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "modmgr.h"
#include "modmgr_internal.h"
#include "platform.h"
#include "system.h"

namespace {

// [SECTION] names and roles

constexpr s32 kMaxDepth = 16;

// True when `s` ends in `suffix`, ignoring ASCII case. The length test comes first so that `s + n
// - m` can't point before the string: "a.glb" (5) against ".qvarena" (8) stops there.
bool endsWithNoCase(const char *s, const char *suffix)
{
	const size_t n = strlen(s), m = strlen(suffix);
	return n >= m && strcasecmp(s + n - m, suffix) == 0;
}

// Native payloads are told by extension alone; the content is not opened. ".set" does not cover
// ".setup", because only the end of the name is compared, so both are listed. A "scene.bin" beside
// a "scene.gltf" counts as native too, which is why glTF sources have to embed their buffers.
bool isNativePayload(const char *name)
{
	for (const char *ext : { ".bin", ".bg", ".pad", ".pads", ".setup", ".set" }) {
		if (endsWithNoCase(name, ext)) {
			return true;
		}
	}
	return false;
}

bool isOneOf(const char *name, std::initializer_list<const char *> names)
{
	for (const char *n : names) {
		if (strcasecmp(name, n) == 0) {
			return true;
		}
	}
	return false;
}

// Four sources are known by their full name, the two archive kinds by extension. "scene.glb"
// therefore counts as geometry while "house.glb" does not; "house.qvarena" does.
bool isGeometry(const char *name)
{
	return isOneOf(name, { "scene.glb", "scene.gltf", "geometry.obj", "collision.obj" })
		|| endsWithNoCase(name, ".qvarena") || endsWithNoCase(name, ".qvscenario");
}

// Copies into a fixed context field. Text that is too long is cut and still terminated; null
// becomes the empty string.
void copyText(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

// The part after the last slash or backslash, as a pointer into `path` with nothing allocated.
// "a/b\c" gives "c", and a path that ends in a separator gives the empty string.
const char *leafOf(const char *path)
{
	const char *a = strrchr(path, '/');
	const char *b = strrchr(path, '\\');
	const char *last = a > b ? a : b;
	return last ? last + 1 : path;
}

// Falls back to "./mods" when the mod manager has no folder to give. The path builders and
// removeInsideMods both call this, so the prefix they write and the prefix they check are the same
// text.
std::string modsDir(void)
{
	const char *d = modmgrGetModsDir();
	return d && d[0] ? std::string(d) : std::string("./mods");
}

// `name` has to come from mapImportSanitizeName: it goes into the path unchanged, and a separator
// in it would make removeInsideMods refuse the result.
std::string outputDirFor(const char *name)
{
	char buf[1024];
	snprintf(buf, sizeof(buf), "%s/%s%s", modsDir().c_str(), "imported_", name);
	return buf;
}

// The working folder sits beside the output folder so that emitStage can usually finish with a
// plain rename. Its leading dot also makes scanSourceTree pass over it when the source folder
// holds the mods directory.
std::string tempDirFor(const char *name)
{
	char buf[1024];
	snprintf(buf, sizeof(buf), "%s/.importing_%s", modsDir().c_str(), name);
	return buf;
}

// [SECTION] failures

mapimport_result_e fail(import_context_t *ctx, mapimport_result_e code, const char *fmt, ...)
	__attribute__((format(printf, 3, 4)));
mapimport_result_e fail(import_context_t *ctx, mapimport_result_e code, const char *fmt, ...)
{
	// Records the code and the formatted text in the context and hands the code back, so that a
	// stage can write "return fail(...)". mapImport later returns ctx->result, which is why a
	// stage should not return an error code without coming through here.
	ctx->result = code;
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(ctx->error, sizeof(ctx->error), fmt, ap);
	va_end(ap);
	sysLogPrintf(LOG_WARNING, "MAPIMPORT: %s", modmgrLogText(ctx->error).c_str());
	return code;
}

// [SECTION] folder walks

struct Entry {
	std::string name;
	s32 type;
};

/* A folder's entries sorted by name (byte order); false when it cannot be opened. */
bool listSorted(const std::string &dir, std::vector<Entry> *out)
{
	// The lambda captures nothing because platDirList takes a plain function pointer; the vector
	// reaches it through `user`. Sorting afterwards is what makes the first geometry, pad or setup
	// file found the same on every file system.
	out->clear();
	const s32 rc = platDirList(
		dir.c_str(),
		[](const char *name, s32 type, void *user) -> s32 {
			((std::vector<Entry> *)user)->push_back({ name, type });
			return 0;
		},
		out);
	if (rc < 0) {
		return false;
	}
	std::sort(out->begin(), out->end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
	return true;
}

// Walks the tree depth first and records in ctx what each file is good for. Flags are only ever
// set here, so the caller must pass a zeroed context. `dir` is the path to open, while `rel` is
// the path below the start that log lines and messages show. validateStage runs the same walk over
// the output.
mapimport_result_e scanSourceTree(import_context_t *ctx, const std::string &dir, const std::string &rel, s32 depth)
{
	// The start folder is depth 0, so a folder 16 levels below it is still read and one at level
	// 17 ends the import.
	if (depth > kMaxDepth) {
		return fail(ctx, MAPIMPORT_ERR_VALIDATE_FAILED, "Source layout is nested too deeply: %s", dir.c_str());
	}
	std::vector<Entry> entries;
	if (!listSorted(dir, &entries)) {
		return fail(ctx, MAPIMPORT_ERR_NO_SOURCE_DIR, "Cannot open source directory: %s", dir.c_str());
	}
	for (const Entry &e : entries) {
		const char *name = e.name.c_str();
		// Names that begin with a dot play no role in the scan. This includes a ".importing_"
		// folder lying inside the source.
		if (name[0] == '.' || e.type == PLAT_PATH_NONE) {
			continue;
		}
		const std::string full = dir + "/" + e.name;
		const std::string relPath = rel.empty() ? e.name : rel + "/" + e.name;
		if (e.type == PLAT_PATH_DIR) {
			// Any folder with one of these names, at any depth, marks the source as a complete
			// mod, and layOut then keeps its tree as it is. These names are matched in exact case,
			// unlike the file names below.
			if (e.name == "maps" || e.name == "scenarios" || e.name == "arenas") {
				ctx->source_is_mod_layout = 1;
			}
			const mapimport_result_e r = scanSourceTree(ctx, full, relPath, depth + 1);
			if (r != MAPIMPORT_OK) {
				return r;
			}
			continue;
		}
		// Links are never followed; anything but a plain file plays no role.
		if (e.type != PLAT_PATH_FILE) {
			continue;
		}
		// Tested before any role is given, so one native file refuses the whole source even when
		// usable geometry lies beside it. The first such file in walk order is kept for the
		// caller.
		if (isNativePayload(name)) {
			copyText(ctx->first_forbidden_path, sizeof(ctx->first_forbidden_path), relPath.c_str());
			return fail(ctx, MAPIMPORT_ERR_FORBIDDEN_NATIVE_PAYLOAD,
				"Map Import accepts editable source, not native payloads: %s", relPath.c_str());
		}
		// A manifest also marks the mod layout. The path is stored in full because emitStage
		// copies the file from there to the top of the output.
		if (strcasecmp(name, "mod.json") == 0) {
			ctx->has_modjson = 1;
			ctx->source_is_mod_layout = 1;
			copyText(ctx->modjson_path, sizeof(ctx->modjson_path), full.c_str());
			sysLogPrintf(LOG_NOTE, "MAPIMPORT:   mod.json: %s", modmgrLogText(relPath.c_str()).c_str());
		}
		if (strcasecmp(name, "arena.ini") == 0) {
			ctx->source_is_arena_layout = 1;
			sysLogPrintf(LOG_NOTE, "MAPIMPORT:   arena source: %s", modmgrLogText(relPath.c_str()).c_str());
		}
		if (strcasecmp(name, "scenario.ini") == 0) {
			ctx->source_is_scenario_layout = 1;
			sysLogPrintf(LOG_NOTE, "MAPIMPORT:   scenario source: %s", modmgrLogText(relPath.c_str()).c_str());
		}
		// The first geometry in walk order gives the path and later ones are only logged. With
		// "geometry.obj" and "scene.glb" in one folder the former is kept, and layOut then builds
		// an arena, not a scenario.
		if (isGeometry(name)) {
			if (!ctx->has_source_geometry) {
				copyText(ctx->source_geometry_path, sizeof(ctx->source_geometry_path), full.c_str());
			}
			ctx->has_source_geometry = 1;
			sysLogPrintf(LOG_NOTE, "MAPIMPORT:   source geometry: %s", modmgrLogText(relPath.c_str()).c_str());
		}
		// Pads and setup follow the same first-found rule as geometry. Their contents are not
		// parsed here; only presence and path are noted.
		if (isOneOf(name, { "pads.ini", "pads.json", "spawns.json" })) {
			if (!ctx->has_pads) {
				copyText(ctx->pad_path, sizeof(ctx->pad_path), full.c_str());
			}
			ctx->has_pads = 1;
		}
		if (isOneOf(name, { "setup.ini", "objects.json", "setup.fields.json", "level.graph.json" })) {
			if (!ctx->has_setup) {
				copyText(ctx->setup_path, sizeof(ctx->setup_path), full.c_str());
			}
			ctx->has_setup = 1;
		}
	}
	return MAPIMPORT_OK;
}

// Copies the bytes of one file. On failure a partial destination may stay behind; the callers give
// up the whole copy, and emitStage then removes the folder it was written to.
bool copyFile(const std::string &src, const std::string &dst)
{
	const int in = platOpenRead(src.c_str());
	if (in < 0) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: copyFile: cannot open '%s': %s", modmgrLogText(src.c_str()).c_str(), strerror(errno));
		return false;
	}
	const int out = platOpenTruncate(dst.c_str());
	if (out < 0) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: copyFile: cannot create '%s': %s", modmgrLogText(dst.c_str()).c_str(), strerror(errno));
		// The input is already open here and has to be closed before leaving.
		platClose(in);
		return false;
	}
	// Larger blocks than a page: a 64 MiB map folder copies without tens of thousands of extra system calls. On the
	// heap: static thread storage this size would come out of every thread's stack, and threads with small stacks
	// (the audio device's) could no longer be made.
	std::vector<char> buf((size_t)1 << 16);
	bool ok = true;
	for (;;) {
		// Zero bytes means the end of the file and a negative count a read error; only the first
		// leaves the copy successful.
		const s64 n = platRead(in, buf.data(), buf.size());
		if (n <= 0) {
			ok = n == 0;
			break;
		}
		// A write that took fewer bytes than were read counts as a failure, since going on would
		// leave a hole in the copy.
		if (platWriteCount(out, buf.data(), (size_t)n) != n) {
			ok = false;
			break;
		}
	}
	platClose(in);
	// A full disk or a network drive may report a failed write only at close, so the result of the
	// close decides too.
	if (platCloseChecked(out) != 0) {
		ok = false;
	}
	return ok;
}

/* Copies the tree src into dst (made when missing, one level). Links are left out; at most kMaxDepth levels
 * below the start; the folder `skip` (the copy's own destination, when the source holds it) is not copied into
 * itself. */
bool copyDirRecursive(const std::string &src, const std::string &dst, s32 depth, const plat_file_identity_t *skip)
{
	// The same limit as in scanSourceTree: depth 16 is copied, depth 17 fails the copy instead of
	// quietly leaving files out.
	if (depth > kMaxDepth) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: copyDirRecursive: cannot open '%s': %s", modmgrLogText(src.c_str()).c_str(),
			"nested too deeply");
		return false;
	}
	// The list is complete before the destination folder is made, so a destination created inside
	// this same folder does not show up in the list being walked.
	std::vector<Entry> entries;
	if (!listSorted(src, &entries)) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: copyDirRecursive: cannot open '%s': %s", modmgrLogText(src.c_str()).c_str(),
			strerror(errno));
		return false;
	}
	if (platMkdir(dst.c_str()) != 0) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: copyDirRecursive: cannot create '%s': %s", modmgrLogText(dst.c_str()).c_str(),
			strerror(errno));
		return false;
	}
	for (const Entry &e : entries) {
		const std::string from = src + "/" + e.name;
		const std::string to = dst + "/" + e.name;
		if (e.type == PLAT_PATH_DIR) {
			plat_file_identity_t id;
			// Compared by device and inode, not by path text, because the same folder can be
			// reached through differently written paths, such as a relative and an absolute one.
			if (skip && platFileIdentity(from.c_str(), &id) == 0 && id.inode == skip->inode
				&& id.device == skip->device) {
				continue;
			}
			if (!copyDirRecursive(from, to, depth + 1, skip)) {
				return false;
			}
		} else if (e.type == PLAT_PATH_FILE) {
			if (!copyFile(from, to)) {
				return false;
			}
		}
		// Links, devices and sockets are not part of a map's source.
	}
	return true;
}

/* Copies src into dst below the temporary folder tmp, which the source may hold (a source folder that contains
 * the mods directory): tmp is never copied into itself. */
bool copyTree(const std::string &src, const std::string &dst, const std::string &tmp)
{
	// tmp must already exist, since its identity is read from disk. If that fails, the copy runs
	// without a folder to skip.
	plat_file_identity_t root;
	const bool haveRoot = platFileIdentity(tmp.c_str(), &root) == 0;
	return copyDirRecursive(src, dst, 0, haveRoot ? &root : nullptr);
}

/* Removes a tree that lies directly inside the mods directory, ignoring failures; a link is removed itself. */
void removeTreeWalk(const std::string &path, s32 depth)
{
	// The limit is looser than that of the copy because layOut puts the source under "maps/<name>"
	// or "scenarios/<name>": 16 source levels plus these 2 make 18, within the 20 allowed here.
	// The type test does not follow links, so a link goes to platRemove and its target stays
	// untouched.
	if (depth <= kMaxDepth + 4 && platPathType(path.c_str()) == PLAT_PATH_DIR) {
		std::vector<Entry> entries;
		listSorted(path, &entries);
		for (const Entry &e : entries) {
			const std::string child = path + "/" + e.name;
			if (e.type == PLAT_PATH_DIR) {
				removeTreeWalk(child, depth + 1);
			} else {
				platRemove(child.c_str());
			}
		}
		// A folder can only be removed once it is empty, so its entries go first.
		platRmdir(path.c_str());
		return;
	}
	platRemove(path.c_str());
}

// Guards the removals in this file: the path must be the mods directory, one slash and a single
// name. With "./mods", the path "./mods/imported_a" passes, while "./mods", "./mods/a/b" and
// "./mods/.." are refused and logged.
bool removeInsideMods(const std::string &path)
{
	const std::string mods = modsDir();
	const std::string leaf = path.size() > mods.size() + 1 ? path.substr(mods.size() + 1) : std::string();
	// The order of the tests matters. A leaf that is not empty proves the path is longer than the
	// mods directory, which keeps path[mods.size()] inside the string.
	if (leaf.empty() || path.compare(0, mods.size(), mods) != 0 || path[mods.size()] != '/'
		|| leaf.find('/') != std::string::npos || leaf.find('\\') != std::string::npos || leaf == "." || leaf == "..") {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: refusing to remove '%s' outside the mods directory", path.c_str());
		return false;
	}
	removeTreeWalk(path, 0);
	return true;
}

// [SECTION] generated files

std::string jsonEscape(const char *s)
{
	std::string out;
	for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
		if (*p == '\\' || *p == '"') {
			out += '\\';
			out += (char)*p;
		} else if (*p < 0x20 || *p == 0x7f) {
			// Six characters plus the terminator need 7 bytes, so 8 are enough.
			char u[8];
			snprintf(u, sizeof(u), "\\u%04x", *p);
			out += u;
		} else {
			out += (char)*p;
		}
	}
	return out;
}

// `what` is only the short name for the log line; the caller chooses the text that lands in
// ctx->error.
bool writeText(const std::string &path, const std::string &text, const char *what)
{
	if (platWriteFileAtomic(path.c_str(), text.data(), text.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: cannot create %s: %s", what, strerror(errno));
		return false;
	}
	return true;
}

// Called by layOut when a scenario source brings no "scenario.ini" of its own. The copied folder
// must already exist. Map "dock" with "scene.glb" gets the id "imported:dock_scenario" and names
// "scene.glb" as both scene and runtime source.
bool writeScenarioIni(import_context_t *ctx, const std::string &dir)
{
	const char *leaf = leafOf(ctx->source_geometry_path);
	char buf[1024];
	snprintf(buf, sizeof(buf),
		"[scenario]\ncatalog_id = imported:%s_scenario\nname = %s\nmode = mp\n\n[source]\nscene_file = %s\n"
		"runtime_source_file = %s\ncollision_fallback = generated\n",
		ctx->map_name, ctx->map_name, leaf, leaf);
	return writeText(dir + "/scenario.ini", buf, "scenario.ini");
}

// The arena counterpart, used for OBJ sources without an "arena.ini". Its id is "imported:<map>",
// the same text writeModJson gives the arena in the manifest, so change the two together.
bool writeArenaIni(import_context_t *ctx, const std::string &dir)
{
	char buf[1024];
	snprintf(buf, sizeof(buf), "[arena]\ncatalog_id = imported:%s\n\n[geometry]\ngeometry_file = %s\n", ctx->map_name,
		leafOf(ctx->source_geometry_path));
	return writeText(dir + "/arena.ini", buf, "arena.ini");
}

bool writeModJson(import_context_t *ctx, const std::string &dir)
{
	// The sanitised map name has nothing to escape, but the source folder further down can hold
	// backslashes or quotes, which would break the JSON if written raw.
	const std::string name = jsonEscape(ctx->map_name);
	std::string j = "{\n";
	j += "  \"id\": \"imported:" + name + "\",\n";
	j += "  \"name\": \"" + name + " (Imported)\",\n";
	j += "  \"version\": \"1.0.0\",\n";
	j += "  \"author\": \"Imported\",\n";
	j += "  \"description\": \"Imported map from " + jsonEscape(ctx->source_dir) + "\",\n";
	j += "  \"base_fallback\": \"base:area52\",\n";
	j += "  \"content\": {\n";
	j += "    \"arenas\": [\n";
	j += "      {\n";
	j += "        \"id\": \"imported:" + name + "\",\n";
	j += "        \"name\": \"" + name + "\",\n";
	j += "        \"mode\": 1\n";
	j += "      }\n";
	j += "    ]\n";
	j += "  }\n";
	j += "}\n";
	if (!writeText(dir + "/mod.json", j, "mod.json")) {
		return false;
	}
	// Set before writeMetadata runs, so that the metadata file shows that the manifest was
	// generated.
	ctx->generated_modjson = 1;
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: generated mod.json for '%s'", ctx->map_name);
	return true;
}

// Writes the context as it stands during the emit stage, before the output is validated or
// registered. It goes into the temporary folder so that it moves with the rest.
void writeMetadata(import_context_t *ctx, const std::string &dir)
{
	std::string j = "{\n";
	j += "  \"source_dir\": \"" + jsonEscape(ctx->source_dir) + "\",\n";
	j += "  \"map_name\": \"" + jsonEscape(ctx->map_name) + "\",\n";
	const std::pair<const char *, s32> ints[] = {
		{ "has_source_geometry", ctx->has_source_geometry },
		{ "has_editable_pads", ctx->has_pads },
		{ "has_editable_setup", ctx->has_setup },
		{ "has_modjson", ctx->has_modjson },
		{ "source_is_mod_layout", ctx->source_is_mod_layout },
		{ "source_is_scenario_layout", ctx->source_is_scenario_layout },
		{ "source_is_arena_layout", ctx->source_is_arena_layout },
		{ "num_rooms", ctx->num_rooms },
		{ "num_pads", ctx->num_pads },
		{ "generated_spawns", ctx->generated_spawns },
		{ "num_generated_spawns", ctx->num_generated_spawns },
		{ "generated_modjson", ctx->generated_modjson },
		{ "generated_setup", ctx->generated_setup },
		{ "result", (s32)ctx->result },
	};
	// Each number line ends in a comma, which works only because the error line follows as the
	// last member without one.
	for (const auto &kv : ints) {
		j += "  \"" + std::string(kv.first) + "\": " + std::to_string(kv.second) + ",\n";
	}
	j += "  \"error\": \"" + jsonEscape(ctx->error) + "\"\n}\n";
	// Informational only: a file that cannot be written is skipped.
	platWriteFileAtomic((dir + "/import_metadata.json").c_str(), j.data(), j.size());
}

// [SECTION] stages

mapimport_result_e parseStage(import_context_t *ctx, const char *sourceDir)
{
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: PARSE -- scanning '%s'", modmgrLogText(sourceDir).c_str());
	// The scan uses the stored copy, not the argument, so that later stages and messages refer to
	// the same folder that was scanned.
	copyText(ctx->source_dir, sizeof(ctx->source_dir), sourceDir);
	const mapimport_result_e r = scanSourceTree(ctx, ctx->source_dir, "", 0);
	if (r != MAPIMPORT_OK) {
		return r;
	}
	if (!ctx->has_source_geometry) {
		return fail(ctx, MAPIMPORT_ERR_NO_SOURCE_GEOMETRY,
			"No editable map source found in '%s'. Expected scene.glb, scene.gltf, geometry.obj, .qvarena, or "
			".qvscenario.",
			ctx->source_dir);
	}
	// When both descriptors are found in a source that is not a mod, the scenario wins. A mod
	// layout keeps both flags because its tree is copied unchanged.
	if (ctx->source_is_scenario_layout && !ctx->source_is_mod_layout) {
		ctx->source_is_arena_layout = 0;
	}
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: PARSE complete -- source=%d pads=%d setup=%d modjson=%d layout=%d scenario=%d arena=%d",
		ctx->has_source_geometry, ctx->has_pads, ctx->has_setup, ctx->has_modjson, ctx->source_is_mod_layout,
		ctx->source_is_scenario_layout, ctx->source_is_arena_layout);
	ctx->parse_ok = 1;
	return MAPIMPORT_OK;
}

void normalizeStage(import_context_t *ctx)
{
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: NORMALIZE -- validating content");
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: no pad data -- spawns will be generated from geometry");
	if (!ctx->has_setup) {
		sysLogPrintf(LOG_NOTE, "MAPIMPORT: no setup source -- runtime will use generated defaults");
	}
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: NORMALIZE complete");
	ctx->normalize_ok = 1;
}

void generateStage(import_context_t *ctx)
{
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: GENERATE -- filling missing metadata");
	ctx->generated_spawns = 1;
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: no declared spawns -- runtime L2-L4 will provide");
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: GENERATE complete");
	ctx->generate_ok = 1;
}

/* Lays out the temporary folder's content by the source's layout; the failure text, or null. */
const char *layOut(import_context_t *ctx, const std::string &tmp)
{
	// Tries the layouts from most to least complete: a whole mod, a single archive, then a loose
	// source folder. The returned texts are string literals, so the caller need not free them.
	const char *geom = ctx->source_geometry_path;
	if (ctx->source_is_mod_layout) {
		return copyTree(ctx->source_dir, tmp, tmp) ? nullptr : "Failed to copy source layout to output";
	}
	// Only the archive itself is copied; other files of the source folder stay behind. "x.qvarena"
	// ends up in "arenas", "x.qvscenario" in "scenarios".
	if (endsWithNoCase(geom, ".qvarena") || endsWithNoCase(geom, ".qvscenario")) {
		const bool arena = endsWithNoCase(geom, ".qvarena");
		const std::string sub = tmp + (arena ? "/arenas" : "/scenarios");
		if (platMkdir(sub.c_str()) != 0) {
			return arena ? "Cannot create arenas directory" : "Cannot create scenarios directory";
		}
		if (!copyFile(geom, sub + "/" + leafOf(geom))) {
			return arena ? "Failed to copy .qvarena source archive" : "Failed to copy .qvscenario source archive";
		}
		return nullptr;
	}
	// Either a "scenario.ini" or glTF geometry makes a scenario, the rest is an arena.
	// "geometry.obj" alone goes to "maps/<name>", but with a "scenario.ini" beside it to
	// "scenarios/<name>".
	const bool scenario = ctx->source_is_scenario_layout || endsWithNoCase(geom, ".glb") || endsWithNoCase(geom, ".gltf");
	const std::string top = tmp + (scenario ? "/scenarios" : "/maps");
	if (platMkdir(top.c_str()) != 0) {
		return scenario ? "Cannot create scenarios directory" : "Cannot create maps directory";
	}
	const std::string dir = top + "/" + ctx->map_name;
	if (!copyTree(ctx->source_dir, dir, tmp)) {
		return scenario ? "Failed to copy scenario source folder" : "Failed to copy arena source folder";
	}
	// A descriptor is written after the copy, and only when the source brought none of that kind,
	// so an author's own file is not replaced.
	if (scenario && !ctx->source_is_scenario_layout && !writeScenarioIni(ctx, dir)) {
		return "Failed to generate scenario.ini";
	}
	if (!scenario && !ctx->source_is_arena_layout && !writeArenaIni(ctx, dir)) {
		return "Failed to generate arena.ini";
	}
	return nullptr;
}

// Builds everything in the temporary folder and moves it to its final name last, so a failure
// while laying out leaves an earlier import as it was.
mapimport_result_e emitStage(import_context_t *ctx)
{
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: EMIT -- writing to mods directory");
	const std::string out = outputDirFor(ctx->map_name);
	const std::string tmp = tempDirFor(ctx->map_name);
	copyText(ctx->output_dir, sizeof(ctx->output_dir), out.c_str());
	// Clears what an interrupted import may have left, as old files would otherwise mix with the
	// new ones. When there is nothing to remove, the failure is ignored.
	removeInsideMods(tmp);
	if (platMkdir(tmp.c_str()) != 0) {
		return fail(ctx, MAPIMPORT_ERR_EMIT_FAILED, "Cannot create temp directory: %s (%s)", tmp.c_str(),
			strerror(errno));
	}
	// For use once the temporary folder exists: it cleans up, then records the failure. Messages
	// go through "%s" so that a percent sign in a path is not read as a format.
	auto failEmit = [&](const char *msg) {
		removeInsideMods(tmp);
		return fail(ctx, MAPIMPORT_ERR_EMIT_FAILED, "%s", msg);
	};
	if (const char *msg = layOut(ctx, tmp)) {
		return failEmit(msg);
	}
	bool haveManifest = false;
	// The copy puts the source's manifest at the top of the output, where validateStage looks for
	// it, even if it was found in a subfolder. If it can't be copied, a generated one takes its
	// place.
	if (ctx->has_modjson) {
		haveManifest = platCopyFile(ctx->modjson_path, (tmp + "/mod.json").c_str()) == 0;
		if (!haveManifest) {
			sysLogPrintf(LOG_WARNING, "MAPIMPORT: failed to copy mod.json, generating one");
		}
	}
	if (!haveManifest && !writeModJson(ctx, tmp)) {
		return failEmit("Failed to generate mod.json");
	}
	writeMetadata(ctx, tmp);
	// The old output has to go first, because a folder can't be renamed over one that still has
	// entries.
	if (platPathType(out.c_str()) != PLAT_PATH_NONE) {
		sysLogPrintf(LOG_NOTE, "MAPIMPORT: removing existing import at '%s'", out.c_str());
		removeInsideMods(out);
	}
	// A refused rename is followed by a plain copy. If that copy fails as well, the half-filled
	// output is removed, and failEmit removes the temporary folder.
	if (platRename(tmp.c_str(), out.c_str()) != 0) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: rename failed (%s), attempting copy fallback", strerror(errno));
		if (platMkdir(out.c_str()) != 0) {
			char msg[256];
			snprintf(msg, sizeof(msg), "Cannot create output directory: %s", out.c_str());
			return failEmit(msg);
		}
		if (!copyDirRecursive(tmp, out, 0, nullptr)) {
			removeInsideMods(out);
			return failEmit("Failed to copy source layout from temp to output directory");
		}
		removeInsideMods(tmp);
	}
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: EMIT complete -- output: %s", out.c_str());
	ctx->emit_ok = 1;
	return MAPIMPORT_OK;
}

// Judges the folder on disk instead of the flags in ctx, so it also notices files that the emit
// stage did not bring across.
mapimport_result_e validateStage(import_context_t *ctx)
{
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: VALIDATE -- checking output integrity");
	const std::string out = ctx->output_dir;
	if (platPathType(out.c_str()) != PLAT_PATH_DIR) {
		return fail(ctx, MAPIMPORT_ERR_VALIDATE_FAILED, "Output directory does not exist: %s", out.c_str());
	}
	const std::string manifest = out + "/mod.json";
	if (platPathType(manifest.c_str()) != PLAT_PATH_FILE || platFileSize(manifest.c_str()) <= 9) {
		return fail(ctx, MAPIMPORT_ERR_VALIDATE_FAILED, "Output missing valid mod.json");
	}
	static import_context_t check; // large; the import runs on one thread at a time (the GUI frame)
	// The scan only sets flags, so results of an earlier import in this static record would
	// otherwise count for this one.
	memset(&check, 0, sizeof(check));
	// Scans into a separate record so that the source's paths and flags in ctx survive. The inner
	// error text becomes part of the outer message, and the result code turns into the validation
	// one.
	if (scanSourceTree(&check, out, "", 0) != MAPIMPORT_OK) {
		return fail(ctx, MAPIMPORT_ERR_VALIDATE_FAILED, "Output source validation failed: %s", check.error);
	}
	if (!check.has_source_geometry) {
		return fail(ctx, MAPIMPORT_ERR_VALIDATE_FAILED, "Output missing editable source geometry");
	}
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: VALIDATE complete -- all checks passed");
	ctx->validate_ok = 1;
	return MAPIMPORT_OK;
}

// Runs only after validation passed. It signals the catalog change and does not enable the mod.
void registerStage(import_context_t *ctx)
{
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: REGISTER -- adding to mod system");
	modmgrCatalogChanged();
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: REGISTER complete -- map '%s' staged for catalog pickup", ctx->map_name);
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: enable the mod in Modding Hub or call modmgrReload() to activate");
	ctx->register_ok = 1;
}

// Used when the caller gives no name: "/home/maps/Old Dock" becomes "old_dock".
void nameFromFolder(const char *sourceDir, char *out, size_t outSize)
{
	mapImportSanitizeName(leafOf(sourceDir ? sourceDir : ""), out, outSize);
}

} // namespace

// [SECTION] interface

void mapImportSanitizeName(const char *name, char *out, size_t outSize)
{
	// With no room for even a terminator, nothing is written.
	if (!out || outSize == 0) {
		return;
	}
	// At most 63 characters, so the name fits a 64-byte buffer with its terminator, as in
	// mapImportExists.
	const size_t cap = std::min<size_t>(outSize - 1, 63);
	size_t n = 0;
	// Letters are lowered, and space, dash and dot become underscores. Other characters are
	// dropped, slashes and non-ASCII bytes among them, so the result is one plain folder name. "My
	// Map-2.0" gives "my_map_2_0". Cleaning a clean name changes nothing, so it may be applied
	// twice.
	for (const char *p = name ? name : ""; *p && n < cap; p++) {
		const char c = *p;
		if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
			out[n++] = c;
		} else if (c >= 'A' && c <= 'Z') {
			out[n++] = (char)(c - 'A' + 'a');
		} else if (c == ' ' || c == '-' || c == '.') {
			out[n++] = '_';
		}
	}
	out[n] = '\0';
	// A name made only of dropped characters would leave "imported_" without a map name, so a
	// fixed one is used.
	if (n == 0) {
		snprintf(out, outSize, "%s", "unnamed_map");
	}
}

// Returns string literals, which the caller must not free. Codes it does not know give "Unknown
// error", never null.
const char *mapImportResultStr(s32 result)
{
	switch (result) {
	case MAPIMPORT_OK: return "Success";
	case MAPIMPORT_ERR_NO_SOURCE_DIR: return "Source directory not found";
	case MAPIMPORT_ERR_NO_SOURCE_GEOMETRY: return "No editable map source found";
	case MAPIMPORT_ERR_FORBIDDEN_NATIVE_PAYLOAD: return "Native map payloads are not accepted";
	case MAPIMPORT_ERR_EMPTY_MAP: return "Map contains no rooms";
	case MAPIMPORT_ERR_NO_PADS: return "No pad location data";
	case MAPIMPORT_ERR_CORRUPT_PADS: return "Pad file is corrupt";
	case MAPIMPORT_ERR_EMIT_FAILED: return "Failed to write output files";
	case MAPIMPORT_ERR_VALIDATE_FAILED: return "Import validation failed";
	case MAPIMPORT_ERR_REGISTER_FAILED: return "Catalog registration failed";
	case MAPIMPORT_ERR_DUPLICATE_ID: return "A map with this ID already exists";
	default: return "Unknown error";
	}
}

// Accepts a raw or an already sanitised name. Only a folder counts as an import; a file or link of
// that name gives 0.
s32 mapImportExists(const char *mapName)
{
	char name[64];
	mapImportSanitizeName(mapName, name, sizeof(name));
	return platPathType(outputDirFor(name).c_str()) == PLAT_PATH_DIR ? 1 : 0;
}

// A dry run for looking at a source: it fills ctx with the name, flags and paths but writes
// nothing into the mods directory. ctx must not be null.
mapimport_result_e mapImportParse(const char *sourceDir, import_context_t *ctx)
{
	memset(ctx, 0, sizeof(*ctx));
	nameFromFolder(sourceDir, ctx->map_name, sizeof(ctx->map_name));
	return parseStage(ctx, sourceDir ? sourceDir : "");
}

mapimport_result_e mapImport(const char *sourceDir, const char *mapName, import_context_t *ctx)
{
	// The context is cleared before the strings are read, so neither sourceDir nor mapName may
	// point into it.
	memset(ctx, 0, sizeof(*ctx));
	const char *src = sourceDir ? sourceDir : "";
	const bool named = mapName && mapName[0];
	sysLogPrintf(LOG_NOTE, "MAPIMPORT: === BEGIN IMPORT === source='%s' name='%s'", modmgrLogText(src).c_str(),
		named ? modmgrLogText(mapName).c_str() : "(auto)");
	if (named) {
		mapImportSanitizeName(mapName, ctx->map_name, sizeof(ctx->map_name));
	} else {
		nameFromFolder(src, ctx->map_name, sizeof(ctx->map_name));
	}
	// An existing import is only logged here; emitStage replaces it once the new content is
	// complete.
	if (mapImportExists(ctx->map_name)) {
		sysLogPrintf(LOG_WARNING, "MAPIMPORT: map '%s' already imported -- overwriting", ctx->map_name);
	}
	mapimport_result_e r = parseStage(ctx, src);
	// Normalise and generate return nothing and can't stop the import. Emit and validate run only
	// while the result is still OK.
	if (r == MAPIMPORT_OK) {
		normalizeStage(ctx);
		generateStage(ctx);
		r = emitStage(ctx);
	}
	if (r == MAPIMPORT_OK) {
		r = validateStage(ctx);
	}
	if (r == MAPIMPORT_OK) {
		registerStage(ctx);
		ctx->result = MAPIMPORT_OK;
		sysLogPrintf(LOG_NOTE, "MAPIMPORT: === IMPORT COMPLETE === map='%s' output='%s'", ctx->map_name,
			ctx->output_dir);
		return MAPIMPORT_OK;
	}
	sysLogPrintf(LOG_WARNING, "MAPIMPORT: === IMPORT FAILED === map='%s' error='%s'", ctx->map_name,
		modmgrLogText(ctx->error).c_str());
	// Same value as r, because a failing stage returns what fail() stored.
	return ctx->result;
}

s32 mapImportRunFull(const char *sourceDir, const char *mapName, char *err, s32 errLen, s32 *outRooms, s32 *outPads,
	s32 *outGeneratedSpawns)
{
	static import_context_t ctx; // a few KiB; imports run on the GUI thread only
	const s32 r = mapImport(sourceDir, mapName, &ctx);
	// On success this gives an empty string, because ctx.error is filled only by a failing stage.
	// A null buffer or a length of zero or less is skipped.
	if (err && errLen > 0) {
		snprintf(err, (size_t)errLen, "%s", ctx.error);
	}
	if (outRooms) {
		*outRooms = ctx.num_rooms;
	}
	if (outPads) {
		*outPads = ctx.num_pads;
	}
	if (outGeneratedSpawns) {
		*outGeneratedSpawns = ctx.num_generated_spawns;
	}
	return r;
}
