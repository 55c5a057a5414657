/*
 * Material sidecar directives: "model.mtl" beside a model source binds game
 * textures to the materials the source already uses. A material is selected
 * by "newmtl" (an unknown name selects nothing, so its lines are skipped);
 * "qv_texture_catalog" / "qv_secondary_texture_catalog" name a texture by
 * catalog id, "map_Kd" by path (resolved against the catalog's textures),
 * and the "qv_texture_*" integer keys carry the texture command's fields.
 * "Kd" (three values 0 to 1) and "d" (the opacity, 0 to 1; "Tr" is one
 * less it) make a material with an opacity below 1 translucent: the flat
 * build draws it in that colour, blended over what lies behind it.
 * Binding never fails the build: a texture that does not resolve is
 * reported and the material stays as it was.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "assetcatalog.h"
#include "assetprovider.h"
#include "modasset_mesh.h"
#include "system.h"

namespace {

bool s_space(char c)
{
	return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

/* The OBJ token rule: skip white space, take non-white-space up to a "#", cut to cap-1. */
void s_token(const char *p, const char *end, char *out, size_t cap)
{
	while (p < end && s_space(*p)) {
		p++;
	}
	size_t n = 0;
	while (p < end && !s_space(*p) && *p != '#' && n + 1 < cap) {
		out[n++] = *p++;
	}
	out[n] = '\0';
}

bool s_startsWith(const char *p, const char *end, const char *key)
{
	const size_t n = strlen(key);
	return (size_t)(end - p) >= n && memcmp(p, key, n) == 0;
}

/* A directive word followed by white space. */
bool s_word(const char *p, const char *end, const char *key)
{
	const size_t n = strlen(key);
	return s_startsWith(p, end, key) && p + n < end && s_space(p[n]);
}

/* The integer after the first "=" (spaces, tabs and further "=" skipped), as a C literal. */
bool s_intValue(const char *p, const char *end, s32 *out)
{
	const char *eq = (const char *)memchr(p, '=', (size_t)(end - p));
	if (!eq) {
		return false;
	}
	const char *q = eq + 1;
	while (q < end && (*q == ' ' || *q == '\t' || *q == '=')) {
		q++;
	}
	char buf[32];
	size_t n = 0;
	while (q < end && n + 1 < sizeof(buf) && !s_space(*q)) {
		buf[n++] = *q++;
	}
	buf[n] = '\0';
	char *stop = nullptr;
	const long long v = strtoll(buf, &stop, 0);
	if (stop == buf) {
		return false;
	}
	// Fields are 32 bits (the target's long): clamp what does not fit.
	*out = v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF - 1 ? -0x7FFFFFFF - 1 : (s32)v;
	return true;
}

/* The numbers after a directive word: up to `cap` of them, each clamped to 0 to 1; how many were read. */
s32 s_unitValues(const char *p, const char *end, f32 *out, s32 cap)
{
	s32 n = 0;
	while (n < cap) {
		while (p < end && s_space(*p)) {
			p++;
		}
		char buf[32];
		size_t len = 0;
		while (p < end && !s_space(*p) && *p != '#' && len + 1 < sizeof(buf)) {
			buf[len++] = *p++;
		}
		buf[len] = '\0';
		char *stop = nullptr;
		const double v = strtod(buf, &stop);
		if (len == 0 || stop != buf + len || !(v == v)) {
			break;
		}
		out[n++] = v < 0 ? 0.0f : v > 1 ? 1.0f : (f32)v;
	}
	return n;
}

u8 s_unitByte(f32 v)
{
	return (u8)(v * 255.0f + 0.5f);
}

std::string s_normalise(const char *text)
{
	std::string s = text ? text : "";
	if (s.size() > 1024) {
		s.resize(1024);
	}
	for (char &c : s) {
		if (c == '\\') {
			c = '/';
		}
	}
	return s;
}

/* The path equals the text or ends with it right after a "/" or "::". */
bool s_pathEqualsOrSuffix(const std::string &path, const std::string &text)
{
	if (text.empty() || path.size() < text.size()) {
		return false;
	}
	if (path == text) {
		return true;
	}
	if (path.compare(path.size() - text.size(), text.size(), text) != 0) {
		return false;
	}
	const size_t at = path.size() - text.size();
	return path[at - 1] == '/' || (at >= 2 && path[at - 1] == ':' && path[at - 2] == ':');
}

struct MapSearch {
	const std::string *texts[3];
	const asset_entry *found;
};

void s_visitTexture(const asset_entry *e, void *user)
{
	MapSearch *s = (MapSearch *)user;
	if (s->found || !e) {
		return;
	}
	const char *path = nullptr;
	if (e->source.primary.provider == fileProvider()) {
		path = fileProviderPath(e->source.primary);
	}
	if (!path || !path[0]) {
		path = e->ext.texture.file_path[0] ? e->ext.texture.file_path : nullptr;
	}
	if (!path) {
		return;
	}
	const std::string norm = s_normalise(path);
	for (const std::string *t : s->texts) {
		if (t && s_pathEqualsOrSuffix(norm, *t)) {
			s->found = e;
			return;
		}
	}
}

} // namespace

extern "C" {

void objMaterialSetTextureEntry(obj_material *material, const asset_entry *entry, s32 secondary)
{
	const s32 num = entry->source_texnum >= 0 ? entry->source_texnum : entry->ext.texture.texture_id;
	if (num < 0) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: material '%s' references texture catalog id '%s' without a texture table id",
			material->name, entry->id);
		return;
	}
	if (secondary) {
		snprintf(material->secondary_texture_catalog_id, sizeof(material->secondary_texture_catalog_id), "%.63s",
			entry->id);
		material->secondary_texture_num = num;
	} else {
		snprintf(material->texture_catalog_id, sizeof(material->texture_catalog_id), "%.63s", entry->id);
		material->texture_num = num;
	}
}

void objMaterialSetTextureCatalog(obj_material *material, const char *value, s32 secondary)
{
	char id[64];
	s_token(value, value + strlen(value), id, sizeof(id));
	const asset_entry *e = id[0] ? assetCatalogResolve(id) : nullptr;
	if (!e || e->type != ASSET_TEXTURE) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: material '%s' references unknown texture catalog id '%s'",
			material->name, id);
		return;
	}
	objMaterialSetTextureEntry(material, e, secondary);
}

const asset_entry *objResolveTextureMapPath(const char *sourcePath, const char *mapPath)
{
	char token[64];
	s_token(mapPath, mapPath + strlen(mapPath), token, sizeof(token));
	if (!token[0]) {
		return nullptr;
	}
	const asset_entry *direct = assetCatalogResolve(token);
	if (direct && direct->type == ASSET_TEXTURE) {
		return direct;
	}
	const std::string raw = s_normalise(token);
	std::string candidate;
	const bool relative = raw.find("::") == std::string::npos && raw.find(':') == std::string::npos && raw[0] != '/';
	const std::string src = s_normalise(sourcePath);
	if (relative && src.find("::") != std::string::npos) {
		candidate = src.substr(0, src.find("::") + 2) + raw;
	} else if (relative && src.find('/') != std::string::npos) {
		candidate = src.substr(0, src.rfind('/') + 1) + raw;
	} else {
		candidate = raw;
	}
	if (candidate.size() >= 1024) {
		return nullptr;
	}
	std::string member;
	const char *ext = ".qvtexture";
	if (candidate.size() >= 10 && strcasecmp(candidate.c_str() + candidate.size() - 10, ext) == 0) {
		member = candidate + "::texture.png";
	}
	MapSearch s{{&candidate, member.empty() ? nullptr : &member, &raw}, nullptr};
	assetCatalogIterateByType(ASSET_TEXTURE, s_visitTexture, &s);
	return s.found;
}

void objMaterialSetTextureMapPath(obj_material *material, const char *sourcePath, const char *mapPath)
{
	char token[64];
	s_token(mapPath, mapPath + strlen(mapPath), token, sizeof(token));
	const asset_entry *e = objResolveTextureMapPath(sourcePath ? sourcePath : "", token);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: material '%s' map_Kd '%s' did not resolve to a catalog texture",
			material->name, token);
		return;
	}
	objMaterialSetTextureEntry(material, e, 0);
}

void objMeshApplyMaterialSidecar(obj_mesh *mesh, const char *sourcePath, const char *text, size_t size)
{
	if (!mesh || !text) {
		return;
	}
	static const struct {
		const char *key;
		size_t field;
	} k_IntKeys[] = {
		{"qv_texture_subcmd", offsetof(obj_material, subcmd)},
		{"qv_texture_smode", offsetof(obj_material, smode)},
		{"qv_texture_tmode", offsetof(obj_material, tmode)},
		{"qv_texture_offset", offsetof(obj_material, offset)},
		{"qv_texture_shifts", offsetof(obj_material, shifts)},
		{"qv_texture_shiftt", offsetof(obj_material, shiftt)},
		{"qv_texture_min", offsetof(obj_material, min)},
		{"qv_texture_flag", offsetof(obj_material, flag)},
	};
	obj_material *current = nullptr;
	const char *p = text, *end = text + size;
	while (p < end) {
		const char *eol = p;
		while (eol < end && *eol != '\n' && *eol != '\r') {
			eol++;
		}
		const char *line = p;
		p = eol < end && *eol == '\r' && eol + 1 < end && eol[1] == '\n' ? eol + 2 : eol + 1;
		while (line < eol && s_space(*line)) {
			line++;
		}
		if (s_word(line, eol, "newmtl")) {
			char name[64];
			s_token(line + 6, eol, name, sizeof(name));
			current = objMeshFindMaterial(mesh, name);
			continue;
		}
		if (!current) {
			continue;
		}
		// Keys as prefixes in this order: the secondary key would otherwise never match.
		const std::string rest(line, (size_t)(eol - line));
		auto afterEq = [&]() -> std::string {
			const size_t eq = rest.find('=');
			return eq == std::string::npos ? std::string() : rest.substr(eq + 1);
		};
		if (s_startsWith(line, eol, "qv_texture_catalog")) {
			if (rest.find('=') != std::string::npos) {
				objMaterialSetTextureCatalog(current, afterEq().c_str(), 0);
			}
		} else if (s_word(line, eol, "Kd")) {
			f32 rgb[3];
			if (s_unitValues(line + 2, eol, rgb, 3) == 3) {
				for (s32 i = 0; i < 3; i++) {
					current->colour[i] = s_unitByte(rgb[i]);
				}
			}
		} else if (s_word(line, eol, "d") || s_word(line, eol, "Tr")) {
			f32 v;
			if (s_unitValues(line + (line[0] == 'd' ? 1 : 2), eol, &v, 1) == 1) {
				const f32 opacity = line[0] == 'd' ? v : 1.0f - v;
				current->colour[3] = s_unitByte(opacity);
				current->translucent = current->colour[3] < 255;
			}
		} else if (s_word(line, eol, "map_Kd")) {
			objMaterialSetTextureMapPath(current, sourcePath, rest.substr(6).c_str());
		} else if (s_startsWith(line, eol, "qv_secondary_texture_catalog")) {
			if (rest.find('=') != std::string::npos) {
				objMaterialSetTextureCatalog(current, afterEq().c_str(), 1);
			}
		} else {
			for (const auto &k : k_IntKeys) {
				if (s_startsWith(line, eol, k.key)) {
					s32 v;
					if (s_intValue(line, eol, &v)) {
						memcpy((char *)current + k.field, &v, sizeof(v));
					}
					break;
				}
			}
		}
	}
}

} // extern "C"
