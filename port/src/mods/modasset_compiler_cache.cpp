/*
 * The mod asset compiler's front door and its readable cache.
 *
 * External sources are ".gltf", ".glb" and ".obj" files (any case). Before
 * the catalog activates an entry that names one, the source is compiled
 * readably: loaded (at most 64 MiB), hashed, parsed for the asset's kind,
 * and a normalised JSON copy of the parse plus a descriptor (".qvmc") are
 * written under "$S/mod-cache/<mod>/<asset>/" ("$B/mod-cache" when the save
 * folder cannot hold it). Nothing reads the cache back: it is an audit
 * trail. A descriptor (and its normalised file) already present for the
 * same bytes is a cache hit and nothing is parsed or written.
 *
 * File names carry the schema version and the source digest, so a changed
 * source or compiler never mistakes old files for current ones. Each cache
 * file is written to a temporary name and renamed, without waiting for the
 * disk: a hit needs both files whole (ending with their closing "}\n"), so
 * a file a crash left empty or cut short is compiled again, never taken.
 *
 * Compile modes by source and asset kind:
 *   obj  + model/head/body/weapon/prop  model      ".qvmodel.json" v9
 *   obj  + anything else                mesh       ".qvmesh.json"  v7
 *   gltf/glb + the model kinds          model
 *   gltf/glb + "animation"              animation  ".qvanimation.json" v7
 *   gltf/glb + anything else            mesh
 *
 * [SECTION] kinds and paths
 * [SECTION] JSON writers
 * [SECTION] compile
 */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "fs.h"
#include "modasset_compiler.h"
#include "modasset_gltf.h"
#include "modasset_mesh.h"
#include "modvfs.h"
#include "platform.h"
#include "sha256.h"
#include "system.h"

// [SECTION] kinds and paths

namespace {

enum CompileMode { MODE_MESH, MODE_MODEL, MODE_ANIMATION };

const s32 kDescriptorVersion = 7;
const s32 kMeshVersion = 7;
const s32 kModelVersion = 9;
const s32 kAnimationVersion = 7;

void s_sanitizePathPart(const char *in, char *out, size_t outSize)
{
	size_t n = 0;
	for (const char *p = in ? in : ""; *p && n + 1 < outSize; p++) {
		const char c = *p;
		const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
			c == '_';
		out[n++] = keep ? c : '_';
	}
	out[n] = '\0';
	if (!n) {
		snprintf(out, outSize, "unknown");
	}
}

bool s_ensureCacheDirs(const char *root, const char *mod, const char *asset)
{
	char path[1024];
	if (!fsCreateDir(root)) {
		return false;
	}
	snprintf(path, sizeof(path), "%s/%s", root, mod);
	if (!fsCreateDir(path)) {
		return false;
	}
	snprintf(path, sizeof(path), "%s/%s/%s", root, mod, asset);
	return fsCreateDir(path) != 0;
}

/* True when the asset's cache folder exists under root (it may still hold nothing current). */
bool s_cacheFolderExists(const char *root, const char *mod, const char *asset)
{
	char path[1024], full[4096];
	snprintf(path, sizeof(path), "%s/%s/%s", root, mod, asset);
	const char *resolved = fsFullPath(path, full, sizeof(full));
	return resolved && resolved[0] && platPathType(resolved) == PLAT_PATH_DIR;
}

/*
 * A cache file that was written whole: every one ends with its closing
 * "}\n", which no shorter piece of it does. Cache files are renamed into
 * place without waiting for the disk (they can always be compiled again),
 * so after a crash one may be empty or cut short; such a file is no hit.
 */
bool s_cacheFileComplete(const char *path)
{
	if (!path[0]) {
		return false;
	}
	FILE *f = fsFileOpenRead(path);
	if (!f) {
		return false;
	}
	char tail[2] = {};
	const bool whole = fseek(f, -2, SEEK_END) == 0 && fread(tail, 1, 2, f) == 2 && tail[0] == '}' && tail[1] == '\n';
	fclose(f);
	return whole;
}

/* Creates every missing parent folder of a cache file (outcome ignored: the write reports). */
void s_ensureCacheFileParentDirs(const char *path)
{
	const char *slash = strrchr(path, '/');
	const char *back = strrchr(path, '\\');
	if (back > slash) {
		slash = back;
	}
	if (!slash) {
		return;
	}
	std::string prefix(path, (size_t)(slash - path));
	for (size_t i = 1; i <= prefix.size(); i++) {
		if (i == prefix.size() || prefix[i] == '/' || prefix[i] == '\\') {
			const std::string part = prefix.substr(0, i);
			const bool dollar = part.size() == 2 && part[0] == '$';
			const bool drive = part.size() == 2 && part[1] == ':';
			if (!dollar && !drive) {
				fsCreateDir(part.c_str());
			}
		}
	}
}

/*
 * A cache file's text in pieces, made while it is written. A piece is
 * either fixed text or a job that formats it; jobs run on a few helper
 * threads (rows do not depend on one another) while the writer takes the
 * pieces in order, each as soon as it is done. A job nobody has taken yet
 * is run by the writer itself, so the text is complete even when no
 * helper thread could be started.
 */
class TextPieces {
public:
	typedef std::function<void(std::string &)> Fill;

	explicit TextPieces(std::string first = std::string()) { text(std::move(first)); }
	~TextPieces() { stopHelpers(); }

	/* Fixed text, appended to the last piece when that is fixed too. */
	void text(std::string t)
	{
		if (!m_Pieces.empty() && !m_Pieces.back().job) {
			m_Pieces.back().text += t;
			return;
		}
		m_Pieces.emplace_back();
		m_Pieces.back().text = std::move(t);
	}
	void job(Fill fill)
	{
		m_Pieces.emplace_back();
		m_Pieces.back().job = std::make_unique<Fill>(std::move(fill));
	}
	/* Starts up to `count` helpers on the jobs (none for a short text). */
	void startHelpers(s32 count)
	{
		for (s32 i = 0; i < count; i++) {
			try {
				m_Helpers.emplace_back([this] {
					for (size_t k = 0; k < m_Pieces.size(); k++) {
						run(k);
					}
				});
			} catch (const std::system_error &) {
				break; // the writer runs what is left
			}
		}
	}
	/* plat_piece_fn: the next piece in order, waiting for its job. */
	static s32 next(void *ctx, const void **data, size_t *len)
	{
		TextPieces *t = (TextPieces *)ctx;
		if (t->m_Next >= t->m_Pieces.size()) {
			return 0;
		}
		const size_t k = t->m_Next++;
		Piece &p = t->m_Pieces[k];
		if (p.job && !t->run(k)) {
			std::unique_lock<std::mutex> lock(t->m_Mutex);
			t->m_Done.wait(lock, [&] { return p.state.load() == 2; });
		}
		*data = p.text.data();
		*len = p.text.size();
		return 1;
	}

private:
	struct Piece {
		std::string text;
		std::unique_ptr<Fill> job;
		std::atomic<s32> state{0}; // 0 waiting, 1 running, 2 done
		Piece() = default;
		Piece(Piece &&o) noexcept : text(std::move(o.text)), job(std::move(o.job)), state(o.state.load()) {}
	};

	/* Runs the piece's job unless another thread took it; true when this thread ran it. */
	bool run(size_t k)
	{
		Piece &p = m_Pieces[k];
		s32 expected = 0;
		if (!p.job || !p.state.compare_exchange_strong(expected, 1)) {
			return false;
		}
		(*p.job)(p.text);
		{
			std::lock_guard<std::mutex> lock(m_Mutex);
			p.state.store(2);
		}
		m_Done.notify_all();
		return true;
	}
	void stopHelpers()
	{
		for (std::thread &t : m_Helpers) {
			t.join();
		}
		m_Helpers.clear();
	}

	std::deque<Piece> m_Pieces;
	size_t m_Next = 0;
	std::vector<std::thread> m_Helpers;
	std::mutex m_Mutex;
	std::condition_variable m_Done;
};

bool s_writeCacheFile(const char *label, const char *path, TextPieces &pieces)
{
	s_ensureCacheFileParentDirs(path);
	char full[4096];
	const char *resolved = fsFullPath(path, full, sizeof(full));
	errno = 0;
	if (!resolved || !resolved[0] || platWriteFileAtomicStream(resolved, TextPieces::next, &pieces, 0) != 0) {
		const int err = errno;
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: could not open %s cache '%s' for write full='%s' errno=%d", label,
			path, resolved && resolved[0] ? resolved : "(unresolved)", err);
		return false;
	}
	return true;
}

bool s_writeCacheFile(const char *label, const char *path, const std::string &text)
{
	TextPieces pieces(text);
	return s_writeCacheFile(label, path, pieces);
}

void s_hexDigest(const void *data, size_t size, char *hex)
{
	u8 digest[32];
	sha256Hash(data, size, digest);
	sha256ToHex(digest, hex);
}

/*
 * SHA-256 of a plain file read in blocks, with its size; false for nested
 * archive members, files of mounted mods, files above the cap and read
 * failures, which the whole-file load handles (and reports).
 */
bool s_hashPlainSource(const char *path, char *hex, u32 *outSize)
{
	if (fsNestedArchiveSeparator(path) || modVfsGetSize(path) >= 0) {
		return false;
	}
	const s32 size = fsFileSize(path);
	if (size < 0 || (u32)size > MODASSET_SOURCE_MAX) {
		return false;
	}
	FILE *f = fsFileOpenRead(path);
	if (!f) {
		return false;
	}
	std::vector<u8> block(1u << 18);
	sha256_ctx ctx;
	sha256Init(&ctx);
	u64 total = 0;
	size_t n;
	while ((n = fread(block.data(), 1, block.size(), f)) > 0) {
		sha256Update(&ctx, block.data(), n);
		total += n;
	}
	const bool ok = !ferror(f) && total <= MODASSET_SOURCE_MAX;
	fclose(f);
	u8 digest[32];
	sha256Final(&ctx, digest);
	if (!ok || ctx.failed) {
		return false;
	}
	sha256ToHex(digest, hex);
	*outSize = (u32)total;
	return true;
}

// [SECTION] JSON writers

} // namespace

namespace {

/* 10^0 .. 10^30 as 128-bit integers. */
struct Pow10Table {
	unsigned __int128 v[31];
	constexpr Pow10Table() : v()
	{
		v[0] = 1;
		for (int i = 1; i < 31; i++) {
			v[i] = v[i - 1] * 10;
		}
	}
};
constexpr Pow10Table k_Pow10;

/*
 * The nine significant digits of a positive normal float, rounded as printf
 * rounds (to nearest, ties to even, on the exact binary value), with its
 * decimal exponent. False for values outside the range done in 128-bit
 * integers (below about 1e-19); the caller then uses the general formatter.
 */
bool s_nineDigits(u32 bits, u32 *outDigits, s32 *outExp)
{
	typedef unsigned __int128 u128;
	const u32 biased = bits >> 23;
	const u64 m = (bits & 0x7fffff) | 0x800000;
	const s32 e2 = (s32)biased - 150; // value = m * 2^e2
	// floor(log10(value)) give or take one: corrected below.
	s32 x = (s32)floor((e2 + 23) * 0.30102999566398120);
	for (int tries = 0; tries < 4; tries++) {
		const s32 k = 8 - x; // digits = value * 10^k
		u128 q, r = 0, half = 0;
		bool exact = false;
		if (k >= 0) {
			if (k > 27) {
				return false;
			}
			const u128 num = (u128)m * k_Pow10.v[k];
			if (e2 >= 0) {
				q = num << e2; // e2 <= 6 here: the value is below 1e9
				exact = true;
			} else {
				const s32 sh = -e2;
				if (sh >= 127) {
					return false;
				}
				q = num >> sh;
				r = num & (((u128)1 << sh) - 1);
				half = (u128)1 << (sh - 1);
			}
		} else {
			if (-k > 30) {
				return false;
			}
			const u128 whole = (u128)m << e2; // at least 1e9: a whole number below 2^128
			const u128 d = k_Pow10.v[-k];
			q = whole / d;
			r = (whole % d) * 2;
			half = d; // compared doubled
		}
		if (q < 100000000u) {
			x--;
			continue;
		}
		if (q >= 1000000000u) {
			x++;
			continue;
		}
		if (!exact && (r > half || (r == half && (q & 1)))) {
			q++;
			if (q == 1000000000u) {
				q = 100000000u;
				x++;
			}
		}
		*outDigits = (u32)q;
		*outExp = x;
		return true;
	}
	return false;
}

} // namespace

char *modAssetFormatFloat(char *p, f32 v)
{
	if (!isfinite(v)) {
		memcpy(p, "null", 4);
		return p + 4;
	}
	// whole numbers below 1e9 print as their digits under "%.9g"
	if (fabsf(v) < 1e9f && v == (f32)(s32)v) {
		if (v == 0.0f && signbit(v)) {
			*p++ = '-';
		}
		return std::to_chars(p, p + 16, (s32)v).ptr;
	}
	u32 bits;
	memcpy(&bits, &v, sizeof(bits));
	u32 digits;
	s32 x;
	if ((bits & 0x7f800000) == 0 || !s_nineDigits(bits & 0x7fffffff, &digits, &x)) {
		return std::to_chars(p, p + 32, v, std::chars_format::general, 9).ptr;
	}
	if (bits >> 31) {
		*p++ = '-';
	}
	char d[9];
	for (int i = 8; i >= 0; i--) {
		d[i] = (char)('0' + digits % 10);
		digits /= 10;
	}
	int nd = 9; // "%g" drops trailing zeros of the fraction
	while (nd > 1 && d[nd - 1] == '0') {
		nd--;
	}
	if (x < -4 || x >= 9) {
		*p++ = d[0];
		if (nd > 1) {
			*p++ = '.';
			memcpy(p, d + 1, (size_t)nd - 1);
			p += nd - 1;
		}
		*p++ = 'e';
		*p++ = x < 0 ? '-' : '+';
		const s32 ax = x < 0 ? -x : x;
		if (ax < 10) {
			*p++ = '0';
		}
		return std::to_chars(p, p + 4, ax).ptr;
	}
	if (x >= 0) {
		const int whole = x + 1;
		memcpy(p, d, (size_t)whole);
		p += whole;
		if (nd > whole) {
			*p++ = '.';
			memcpy(p, d + whole, (size_t)(nd - whole));
			p += nd - whole;
		}
		return p;
	}
	*p++ = '0';
	*p++ = '.';
	for (int i = 0; i < -x - 1; i++) {
		*p++ = '0';
	}
	memcpy(p, d, (size_t)nd);
	return p + nd;
}

namespace {

void s_escaped(std::string &out, const char *text)
{
	for (const char *p = text ? text : ""; *p; p++) {
		switch (*p) {
		case '\t': out += "\\t"; break;
		case '\n': out += "\\n"; break;
		case '\r': out += "\\r"; break;
		case '"': out += "\\\""; break;
		case '\\': out += "\\\\"; break;
		default: out += *p; break;
		}
	}
}

void s_keyString(std::string &out, const char *key, const char *value, bool last = false)
{
	out += "  \"";
	out += key;
	out += "\": \"";
	s_escaped(out, value);
	out += last ? "\"\n" : "\",\n";
}

void s_keyNumber(std::string &out, const char *key, long long value)
{
	out += "  \"";
	out += key;
	out += "\": ";
	out += std::to_string(value);
	out += ",\n";
}

char *s_int(char *p, s32 v)
{
	return std::to_chars(p, p + 12, v).ptr;
}

/* One "    [a, b, c]" row of up to three values at p; returns the end. */
template <typename T>
char *s_row(char *p, const T *values, int n, bool last, char *(*put)(char *, T))
{
	memcpy(p, "    [", 5);
	p += 5;
	for (int i = 0; i < n; i++) {
		if (i) {
			*p++ = ',';
			*p++ = ' ';
		}
		p = put(p, values[i]);
	}
	*p++ = ']';
	if (!last) {
		*p++ = ',';
	}
	*p++ = '\n';
	return p;
}

/* The longest row a value type can give: 3 values of 15 characters ("-1.23456789e-38"), or 11 ("-2147483648"). */
constexpr size_t kFloatRowMax = 5 + 3 * 15 + 2 * 2 + 3;
constexpr size_t kIntRowMax = 5 + 3 * 11 + 2 * 2 + 3;

/* Rows per formatting job: enough to outweigh the hand-over, few enough to balance the helpers. */
constexpr s32 kSliceRows = 8192;

/* An array of rows: its key line, then its rows as jobs of a slice each. */
template <typename T, typename Get>
void s_rows(TextPieces &doc, const char *key, s32 count, bool last, int n, char *(*put)(char *, T), Get get)
{
	doc.text(std::string("  \"") + key + "\": [\n");
	const size_t rowMax = T(0.5) == 0 ? kIntRowMax : kFloatRowMax;
	for (s32 begin = 0; begin < count; begin += kSliceRows) {
		const s32 end = std::min(count, begin + kSliceRows);
		doc.job([=](std::string &text) {
			text.resize((size_t)(end - begin) * rowMax);
			char *const base = &text[0];
			char *p = base;
			T v[3];
			for (s32 i = begin; i < end; i++) {
				get(i, v);
				p = s_row(p, v, n, i + 1 == count, put);
			}
			text.resize((size_t)(p - base));
		});
	}
	doc.text(last ? "  ]\n" : "  ],\n");
}

/* The normalised mesh file as pieces; `m` must outlive the writing. */
void s_meshJson(TextPieces &doc, bool model, const char *assetId, const char *kind, const char *source,
	const char *sha, const obj_mesh &m)
{
	std::string out = "{\n";
	s_keyString(out, "schema", model ? "qv2.modasset.model.v1" : "qv2.modasset.mesh.v1");
	s_keyNumber(out, "compiler_version", model ? kModelVersion : kMeshVersion);
	s_keyString(out, "asset_id", assetId);
	s_keyString(out, "kind", kind && kind[0] ? kind : (model ? "model" : "asset"));
	s_keyString(out, "source", source);
	s_keyString(out, "source_sha256", sha);
	if (model) {
		s_keyString(out, "runtime_boundary", "modeldef");
	}
	s_keyNumber(out, "vertex_count", m.vertex_count);
	s_keyNumber(out, "texcoord_count", m.texcoord_count);
	s_keyNumber(out, "triangle_count", m.triangle_count);
	doc.text(std::move(out));
	s_rows<f32>(doc, "vertices", m.vertex_count, false, 3, modAssetFormatFloat, [&](s32 i, f32 *v) {
		v[0] = m.vertices[i].x;
		v[1] = m.vertices[i].y;
		v[2] = m.vertices[i].z;
	});
	s_rows<f32>(doc, "texcoords", m.texcoord_count, false, 2, modAssetFormatFloat, [&](s32 i, f32 *v) {
		v[0] = m.texcoords[i].u;
		v[1] = m.texcoords[i].v;
	});
	s_rows<s32>(doc, "triangles", m.triangle_count, false, 3, s_int, [&](s32 i, s32 *v) {
		v[0] = m.triangles[i].a;
		v[1] = m.triangles[i].b;
		v[2] = m.triangles[i].c;
	});
	s_rows<s32>(doc, "triangle_texcoords", m.triangle_count, true, 3, s_int, [&](s32 i, s32 *v) {
		v[0] = m.triangles[i].ta;
		v[1] = m.triangles[i].tb;
		v[2] = m.triangles[i].tc;
	});
	doc.text("}\n");
	const s64 rows = (s64)m.vertex_count + m.texcoord_count + 2 * (s64)m.triangle_count;
	if (rows >= 2 * kSliceRows) {
		doc.startHelpers((s32)std::min<s64>(std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1),
			rows / kSliceRows));
	}
}

std::string s_animationJson(const char *assetId, const char *kind, const char *source, const char *sha,
	const gltf_animation_info &info, s32 frames)
{
	std::string out = "{\n";
	s_keyString(out, "schema", "qv2.modasset.animation.v1");
	s_keyNumber(out, "compiler_version", kAnimationVersion);
	s_keyString(out, "asset_id", assetId);
	s_keyString(out, "kind", kind && kind[0] ? kind : "animation");
	s_keyString(out, "source", source);
	s_keyString(out, "source_sha256", sha);
	s_keyString(out, "runtime_boundary", "animtableentry");
	s_keyString(out, "clip_name", info.name);
	s_keyNumber(out, "animation_count", info.animation_count);
	s_keyNumber(out, "channel_count", info.channel_count);
	s_keyNumber(out, "sampler_count", info.sampler_count);
	s_keyNumber(out, "frame_count", frames);
	const bool channels = info.channel_count > 0;
	s_keyNumber(out, "header_length", channels ? -1 : 1);
	s_keyNumber(out, "bytes_per_frame", channels ? -1 : 0);
	if (channels) {
		s_keyString(out, "transform_policy", "gltf_skeletal_channel_pack");
		out += "  \"packed_channels\": [\"translation\", \"rotation\", \"scale\"]\n";
	} else {
		s_keyString(out, "transform_policy", "identity_static_clip", true);
	}
	out += "}\n";
	return out;
}

std::string s_descriptorJson(const asset_entry *e, const char *kind, const char *source, u32 size, const char *sha,
	const char *validation, const char *normalized, const obj_mesh *mesh)
{
	std::string out = "{\n";
	s_keyString(out, "schema", "qv2.modasset.cache.v1");
	s_keyNumber(out, "compiler_version", kDescriptorVersion);
	s_keyString(out, "asset_id", e->id);
	s_keyString(out, "mod_id", e->category[0] ? e->category : "mod");
	s_keyString(out, "kind", kind && kind[0] ? kind : "asset");
	s_keyString(out, "source", source);
	s_keyNumber(out, "source_size", size);
	s_keyString(out, "source_sha256", sha);
	s_keyString(out, "validation", validation);
	if (normalized && normalized[0]) {
		s_keyString(out, "normalized", normalized);
	}
	if (mesh) {
		s_keyNumber(out, "vertex_count", mesh->vertex_count);
		s_keyNumber(out, "triangle_count", mesh->triangle_count);
	}
	out += (mesh || (normalized && normalized[0])) ? "  \"runtime_payload\": \"readable-generated-cache\",\n"
												   : "  \"runtime_payload\": null,\n";
	s_keyString(out, "note",
		"External source verified; generated cache is readable, rebuildable, and never authored archive content.",
		true);
	out += "}\n";
	return out;
}

void s_copyText(char *dst, size_t dstSize, const char *src)
{
	snprintf(dst, dstSize, "%s", src ? src : "");
}

} // namespace

s32 assetKindUsesGeneratedModeldef(const char *kind)
{
	static const char *const kinds[] = { "model", "head", "body", "weapon", "prop" };
	for (const char *k : kinds) {
		if (kind && strcmp(kind, k) == 0) {
			return 1;
		}
	}
	return 0;
}

s32 assetKindUsesGeneratedAnimationClip(const char *kind)
{
	return kind && strcmp(kind, "animation") == 0;
}

void fillCompileResult(modasset_compiled_result *out, const char *descriptorPath, const char *normalizedPath,
	const char *sha256, u32 sourceSize, s32 vertexCount, s32 triangleCount, const char *validation)
{
	if (!out) {
		return;
	}
	memset(out, 0, sizeof(*out));
	out->ready = 1;
	s_copyText(out->descriptor_path, sizeof(out->descriptor_path), descriptorPath);
	s_copyText(out->normalized_path, sizeof(out->normalized_path), normalizedPath);
	s_copyText(out->source_sha256, sizeof(out->source_sha256), sha256);
	out->source_size = sourceSize;
	out->vertex_count = vertexCount;
	out->triangle_count = triangleCount;
	s_copyText(out->validation, sizeof(out->validation), validation);
}

s32 modAssetCompilerIsExternalSource(const char *path)
{
	return sourceKindForPath(path)[0] != '\0';
}

s32 modAssetCompilerIsAnimationSource(const char *path)
{
	return endsWithNoCase(path, ".gltf") || endsWithNoCase(path, ".glb");
}

void *modAssetCompilerLoadSource(const char *path, u32 *outSize)
{
	*outSize = 0;
	/* refused before it is copied: the size of a plain file is known without reading it */
	if (!fsNestedArchiveSeparator(path)) {
		const s32 size = fsFileSize(path);
		if (size > 0 && (u32)size > MODASSET_SOURCE_MAX) {
			sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: source_too_large %s (%d bytes, at most %u)", path, size,
				MODASSET_SOURCE_MAX);
			return nullptr;
		}
	}
	u32 size = 0;
	void *data = fsFileLoad(path, &size);
	if (data && size > MODASSET_SOURCE_MAX) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: source_too_large %s (%u bytes, at most %u)", path, size,
			MODASSET_SOURCE_MAX);
		free(data);
		return nullptr;
	}
	if (!data || !size) {
		free(data);
		return nullptr;
	}
	*outSize = size;
	return data;
}

// [SECTION] compile

s32 modAssetCompilerCompileReadable(const asset_entry *entry, const char *kind, const char *sourcePath,
	modasset_compiled_result *out)
{
	if (out) {
		memset(out, 0, sizeof(*out));
	}
	if (!modAssetCompilerIsExternalSource(sourcePath)) {
		return 0;
	}
	if (!entry || !entry->id[0] || !sourcePath[0]) {
		return -1;
	}
	const char *kindText = kind && kind[0] ? kind : "asset";
	char modPart[96], assetPart[96], kindPart[48];
	s_sanitizePathPart(entry->category[0] ? entry->category : "mod", modPart, sizeof(modPart));
	s_sanitizePathPart(entry->id, assetPart, sizeof(assetPart));
	s_sanitizePathPart(kindText, kindPart, sizeof(kindPart));
	// A plain file is hashed as it is read, so a cache hit never copies the
	// source. Without a cache folder for the asset under either root nothing
	// can be hit: the source is then loaded once and hashed while it is
	// parsed, instead of hashed, loaded and hashed again.
	const bool noCache = !s_cacheFolderExists("$S/mod-cache", modPart, assetPart)
		&& !s_cacheFolderExists("$B/mod-cache", modPart, assetPart);
	u32 size = 0;
	u8 *bytes = nullptr;
	char sha[65];
	sha[0] = '\0';
	std::thread hasher;
	bool hashing = false;
	if (noCache) {
		bytes = (u8 *)modAssetCompilerLoadSource(sourcePath, &size);
		if (bytes) {
			try {
				hasher = std::thread([&] { s_hexDigest(bytes, size, sha); });
				hashing = true;
			} catch (const std::system_error &) {
				s_hexDigest(bytes, size, sha);
			}
		} else {
			size = 0;
		}
	} else if (!s_hashPlainSource(sourcePath, sha, &size)) {
		bytes = (u8 *)modAssetCompilerLoadSource(sourcePath, &size);
		if (bytes) {
			s_hexDigest(bytes, size, sha);
		}
		if (!bytes) {
			size = 0;
		}
	}
	if (!size) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: source missing for '%s': %s", entry->id, sourcePath);
		return -1;
	}

	// Joins the hasher before the bytes go (a no-op when nothing hashes on the side).
	auto finishHash = [&]() {
		if (hashing) {
			hasher.join();
			hashing = false;
		}
	};
	const char *root = "$S/mod-cache";
	if (!s_ensureCacheDirs(root, modPart, assetPart)) {
		root = "$B/mod-cache";
		if (!s_ensureCacheDirs(root, modPart, assetPart)) {
			finishHash();
			free(bytes);
			sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: could not create private cache dirs for '%s'", entry->id);
			return -1;
		}
	}

	const char *sourceKind = sourceKindForPath(sourcePath);
	const bool obj = strcmp(sourceKind, "obj") == 0;
	CompileMode mode = MODE_MESH;
	if (assetKindUsesGeneratedModeldef(kindText)) {
		mode = MODE_MODEL;
	} else if (!obj && assetKindUsesGeneratedAnimationClip(kindText)) {
		mode = MODE_ANIMATION;
	}
	char descriptor[1024], normalized[1024];
	auto cachePaths = [&]() {
		char key32[33], key16[17];
		snprintf(key32, sizeof(key32), "%.32s", sha);
		snprintf(key16, sizeof(key16), "%.16s", sha);
		snprintf(descriptor, sizeof(descriptor), "%s/%s/%s/%s-v%d-%s.qvmc", root, modPart, assetPart, kindPart,
			kDescriptorVersion, key32);
		if (mode == MODE_MODEL) {
			snprintf(normalized, sizeof(normalized), "%s/%s/%s/%s-v%d-%s.qvmodel.json", root, modPart, assetPart,
				kindPart, kModelVersion, key32);
		} else if (mode == MODE_ANIMATION) {
			snprintf(normalized, sizeof(normalized), "%s/%s/%s/%s-v%d-%s.qvanimation.json", root, modPart, assetPart,
				kindPart, kAnimationVersion, key16);
		} else {
			snprintf(normalized, sizeof(normalized), "%s/%s/%s/%s-v%d-%s.qvmesh.json", root, modPart, assetPart,
				kindPart, kMeshVersion, key32);
		}
	};
	if (!noCache) {
		cachePaths();
	}

	if (!noCache && s_cacheFileComplete(descriptor) && s_cacheFileComplete(normalized)) {
		free(bytes);
		fillCompileResult(out, descriptor, normalized, sha, size, 0, 0, "cache_hit");
		sysLogPrintf(LOG_NOTE, "MODASSET.COMPILER: cache hit for external %s '%s' source=%s cache=%s", kindText,
			entry->id, sourcePath, descriptor);
		return 1;
	}
	if (!bytes) {
		bytes = (u8 *)modAssetCompilerLoadSource(sourcePath, &size);
		if (!bytes) {
			sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: source missing for '%s': %s", entry->id, sourcePath);
			return -1;
		}
		// the names follow the bytes compiled, should the file have changed since it was hashed
		s_hexDigest(bytes, size, sha);
		cachePaths();
	}

	char validation[160];
	obj_mesh mesh;
	memset(&mesh, 0, sizeof(mesh));
	gltf_animation_info info;
	memset(&info, 0, sizeof(info));
	s32 frames = 0;
	bool ok;
	const char *warning;
	if (mode == MODE_ANIMATION) {
		ok = parseGltfLikeAnimationInfo(sourcePath, bytes, size, &info) != 0;
		warning = "MODASSET.COMPILER: invalid external animation source for '%s': %s (%s)";
		if (ok) {
			frames = entry->type == ASSET_ANIMATION && entry->ext.anim.frame_count >= 1
				? entry->ext.anim.frame_count
				: (info.frame_count >= 1 ? info.frame_count : 1);
			snprintf(validation, sizeof(validation), "format=%s animtableentry clips=%d frames=%d channels=%d",
				sourceKind, info.animation_count, frames, info.channel_count);
		} else {
			snprintf(validation, sizeof(validation), "format=%s invalid %s", sourceKind,
				info.error[0] ? info.error : "parse_failed");
		}
	} else if (obj) {
		ok = parseObjSource(bytes, size, &mesh) != 0;
		warning = "MODASSET.COMPILER: invalid external source for '%s': %s (%s)";
		if (ok) {
			snprintf(validation, sizeof(validation), "format=obj vertices=%d triangles=%d", mesh.vertex_count,
				mesh.triangle_count);
		} else {
			snprintf(validation, sizeof(validation), "format=obj invalid %s", mesh.error[0] ? mesh.error : "parse_failed");
		}
	} else {
		ok = parseGltfLikeMeshSource(sourcePath, bytes, size, &mesh) != 0;
		warning = mode == MODE_MODEL ? "MODASSET.COMPILER: invalid external model source for '%s': %s (%s)"
									 : "MODASSET.COMPILER: invalid external mesh source for '%s': %s (%s)";
		if (ok) {
			snprintf(validation, sizeof(validation),
				mode == MODE_MODEL ? "format=%s modeldef vertices=%d triangles=%d" : "format=%s vertices=%d triangles=%d",
				sourceKind, mesh.vertex_count, mesh.triangle_count);
		} else {
			snprintf(validation, sizeof(validation), "format=%s invalid %s", sourceKind,
				mesh.error[0] ? mesh.error : "parse_failed");
		}
	}
	finishHash();
	free(bytes);
	if (noCache) {
		cachePaths(); // the digest is complete only now
	}
	if (!ok) {
		sysLogPrintf(LOG_WARNING, warning, entry->id, sourcePath, validation);
		objMeshFree(&mesh);
		return -1;
	}

	bool written;
	if (mode == MODE_ANIMATION) {
		written = s_writeCacheFile("animation", normalized,
			s_animationJson(entry->id, kind, sourcePath, sha, info, frames));
	} else {
		TextPieces doc;
		s_meshJson(doc, mode == MODE_MODEL, entry->id, kind, sourcePath, sha, mesh);
		written = s_writeCacheFile(mode == MODE_MODEL ? "model" : "mesh", normalized, doc);
	}
	if (!written) {
		sysLogPrintf(LOG_WARNING,
			mode == MODE_ANIMATION ? "MODASSET.COMPILER: could not write normalized animation cache '%s'"
			: mode == MODE_MODEL   ? "MODASSET.COMPILER: could not write normalized model cache '%s'"
								   : "MODASSET.COMPILER: could not write normalized mesh cache '%s'",
			normalized);
		objMeshFree(&mesh);
		return -1;
	}
	if (!s_writeCacheFile("descriptor", descriptor,
			s_descriptorJson(entry, kind, sourcePath, size, sha, validation, normalized,
				mode == MODE_ANIMATION ? nullptr : &mesh))) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: could not write cache descriptor '%s'", descriptor);
		objMeshFree(&mesh);
		return -1;
	}
	const bool counted = mode != MODE_ANIMATION;
	fillCompileResult(out, descriptor, normalized, sha, size, counted ? mesh.vertex_count : 0,
		counted ? mesh.triangle_count : 0, validation);
	sysLogPrintf(LOG_NOTE, "MODASSET.COMPILER: cached external %s '%s' source=%s cache=%s", kindText, entry->id,
		sourcePath, descriptor);
	objMeshFree(&mesh);
	return 1;
}

s32 modAssetCompilerEnsureCache(const asset_entry *entry, const char *kind, const char *sourcePath, char *out,
	size_t outSize)
{
	if (out && outSize > 0) {
		out[0] = '\0';
	}
	modasset_compiled_result result;
	const s32 r = modAssetCompilerCompileReadable(entry, kind, sourcePath, &result);
	if (r > 0 && out && outSize > 0) {
		s_copyText(out, outSize, result.descriptor_path);
	}
	return r;
}
