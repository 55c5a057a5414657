/*
 * The stage scene's loader: a strict subset of binary glTF 2.0 (one JSON and
 * one BIN chunk, float positions, one or two UV sets, optional float vertex
 * colours, embedded images, a private material extension for a second
 * texture) read into one flat vertex array with a draw group per triangle
 * primitive. Indices are expanded, so every index gets its own vertex.
 *
 * The file is outside data: every offset, count and stride is checked
 * against the BIN chunk before it is read, the JSON's nesting is limited
 * before it is parsed, image sizes are checked before decoding, and the
 * expanded vertex count is capped.
 */
#include <math.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "fs.h"
#include "scenario_scene_internal.h"
#include "system.h"

namespace qvscene {

namespace {

using json = nlohmann::json;

// [SECTION] JSON member reading (a member counts only with the expected kind)

const json *member(const json &obj, const char *key)
{
	if (!obj.is_object()) {
		return nullptr;
	}
	auto it = obj.find(key);
	return it == obj.end() ? nullptr : &*it;
}

long long intMember(const json &obj, const char *key, long long def)
{
	const json *m = member(obj, key);
	if (!m || !m->is_number()) {
		return def;
	}
	const double d = m->get<double>();
	if (!std::isfinite(d) || d > 9.0e18 || d < -9.0e18) {
		return def;
	}
	return (long long)d; // truncated toward zero
}

uint32_t u32Member(const json &obj, const char *key)
{
	const long long v = intMember(obj, key, 0);
	// Values outside 32 bits cannot name anything in a file this reader accepts.
	return v < 0 || v > 0xffffffffll ? 0xffffffffu : (uint32_t)v;
}

std::string strMember(const json &obj, const char *key)
{
	const json *m = member(obj, key);
	return m && m->is_string() ? m->get<std::string>() : std::string();
}

const json *objMember(const json &obj, const char *key)
{
	const json *m = member(obj, key);
	return m && m->is_object() ? m : nullptr;
}

const json *arrMember(const json &obj, const char *key)
{
	const json *m = member(obj, key);
	return m && m->is_array() ? m : nullptr;
}

/* The deepest nesting of arrays and objects, strings skipped. */
int nestingDepth(const char *text, size_t len)
{
	int depth = 0, deepest = 0;
	bool inString = false;
	for (size_t i = 0; i < len; i++) {
		const char c = text[i];
		if (inString) {
			if (c == '\\') {
				i++;
			} else if (c == '"') {
				inString = false;
			}
		} else if (c == '"') {
			inString = true;
		} else if (c == '[' || c == '{') {
			deepest = ++depth > deepest ? depth : deepest;
		} else if (c == ']' || c == '}') {
			depth--;
		}
	}
	return deepest;
}

// [SECTION] records

struct BufferView {
	uint32_t offset = 0, length = 0, stride = 0;
};

struct Accessor {
	int view = -1;
	uint32_t offset = 0;
	int component_type = 0;
	uint32_t count = 0;
	std::string type;
};

uint32_t componentSize(int type)
{
	switch (type) {
	case 5121: return 1;
	case 5123: return 2;
	case 5125: return 4;
	case 5126: return 4;
	}
	return 0;
}

uint32_t componentCount(const std::string &type)
{
	if (type == "SCALAR") return 1;
	if (type == "VEC2") return 2;
	if (type == "VEC3") return 3;
	if (type == "VEC4") return 4;
	return 0;
}

int wrapMode(long long v)
{
	return v == 33071 || v == 33648 ? (int)v : 10497;
}

/* Copies len bytes (a multiple of 16) from the 16-byte aligned src to the
 * 16-byte aligned dst, bypassing the caches where the processor can. */
inline void streamStore(void *dst, const void *src, size_t len)
{
#if defined(__SSE2__)
	__m128i *d = (__m128i *)dst;
	const __m128i *s = (const __m128i *)src;
	for (size_t i = 0; i < len / 16; i++) {
		_mm_stream_si128(d + i, _mm_load_si128(s + i));
	}
#else
	memcpy(dst, src, len);
#endif
}

/* Orders the streaming stores before anything that follows. */
inline void streamFence()
{
#if defined(__SSE2__)
	_mm_sfence();
#endif
}

/* How many slices fill cuts n vertices into: one below a size where starting
 * threads pays, else up to eight (beyond that memory, not the cores, limits). */
uint32_t fillSlices(uint32_t n)
{
	constexpr uint32_t kMinSlice = 1u << 16;
	const unsigned cores = std::thread::hardware_concurrency();
	uint32_t slices = n / kMinSlice;
	slices = slices > 8 ? 8 : slices;
	return cores && slices > cores ? cores : (slices ? slices : 1);
}

struct Reader {
	const uint8_t *bin = nullptr;
	uint32_t binLen = 0;
	std::vector<BufferView> views;
	std::vector<Accessor> accessors;
	const json *textures = nullptr;
	const json *samplers = nullptr;
	Scene *scene = nullptr;

	/* Where element i of accessor a lies in the BIN chunk, or null. */
	const uint8_t *element(const Accessor &a, uint32_t i) const
	{
		if (a.view < 0 || (size_t)a.view >= views.size()) {
			return nullptr;
		}
		const BufferView &v = views[(size_t)a.view];
		const uint64_t elem = (uint64_t)componentSize(a.component_type) * componentCount(a.type);
		if (elem == 0) {
			return nullptr;
		}
		const uint64_t stride = v.stride ? v.stride : elem;
		if (stride < elem) {
			return nullptr;
		}
		const uint64_t start = (uint64_t)v.offset + a.offset;
		if (start + stride * a.count > binLen || a.offset > v.length) {
			return nullptr;
		}
		if (i >= a.count) {
			return nullptr;
		}
		return bin + start + stride * i;
	}

	/* An accessor checked once for all its elements: where element 0 lies, the stride and the count. */
	struct Stream {
		const uint8_t *base = nullptr;
		uint64_t stride = 0;
		uint32_t count = 0;
		int component_type = 0;
	};

	bool stream(int acc, const char *type, bool floats, Stream *out) const
	{
		const Accessor &a = accessors[(size_t)acc];
		if (a.type != type || (floats && a.component_type != 5126)) {
			return false;
		}
		const uint8_t *p = a.count ? element(a, 0) : nullptr;
		if (a.count && !p) {
			return false;
		}
		const BufferView &v = views[(size_t)(a.view >= 0 ? a.view : 0)];
		const uint64_t elem = (uint64_t)componentSize(a.component_type) * componentCount(a.type);
		out->base = p;
		out->stride = v.stride ? v.stride : elem;
		out->count = a.count;
		out->component_type = a.component_type;
		return true;
	}

	/* A material's texture binding; true when it named an image. */
	bool bindTexture(long long index, int *image, int *wrapS, int *wrapT) const
	{
		if (!textures || index < 0 || (size_t)index >= textures->size()) {
			return false;
		}
		const json &t = (*textures)[(size_t)index];
		if (!t.is_object()) {
			return false;
		}
		const long long src = intMember(t, "source", -1);
		*image = src < -1 || src > 0x7fffffff ? -1 : (int)src;
		const long long s = intMember(t, "sampler", -1);
		if (samplers && s >= 0 && (size_t)s < samplers->size() && (*samplers)[(size_t)s].is_object()) {
			const json &smp = (*samplers)[(size_t)s];
			*wrapS = wrapMode(intMember(smp, "wrapS", 10497));
			*wrapT = wrapMode(intMember(smp, "wrapT", 10497));
		}
		return *image >= 0;
	}

	struct Streams {
		Stream pos, tc0, tc1, col;
		bool has0, has1, hasCol;
	};

	/* Element e of every stream into v (e was checked against the count).
	 * Every field is written: the array grows without zeroing. */
	[[gnu::always_inline]] static inline void vertex(const Streams &st, uint32_t e, Vertex *v)
	{
		memcpy(&v->x, st.pos.base + st.pos.stride * e, 12);
		if (st.has0) {
			memcpy(&v->u0, st.tc0.base + st.tc0.stride * e, 8);
		}
		if (st.has1) {
			memcpy(&v->u1, st.tc1.base + st.tc1.stride * e, 8);
		}
		if (!st.has0) {
			v->u0 = v->u1;
			v->v0 = v->v1;
		}
		if (!st.has1) {
			v->u1 = v->u0;
			v->v1 = v->v0;
		}
		if (st.hasCol) {
			memcpy(&v->r, st.col.base + st.col.stride * e, 16);
		} else {
			v->r = v->g = v->b = v->a = 1.0f;
		}
	}

	/* Vertex k of out, for k in [k, end), from element elementOf(k) of the
	 * streams; false when elementOf refuses an element (out is then partly
	 * written). Millions of vertices go to memory no cache holds: whole chunks
	 * built in a small buffer are written with streaming stores, which skip
	 * reading every destination line before overwriting it. */
	template <typename ElementOf>
	static bool fillRange(const Streams &st, uint32_t k, uint32_t end, Vertex *out, const ElementOf &elementOf)
	{
		uint32_t e = 0;
		for (; k < end && ((uintptr_t)(out + k) & 15) != 0; k++) {
			if (!elementOf(k, &e)) {
				return false;
			}
			vertex(st, e, out + k);
		}
		constexpr uint32_t kChunk = 64; // a multiple of 4 vertices keeps the 16-byte alignment
		alignas(16) Vertex chunk[kChunk];
		for (; end - k >= kChunk; k += kChunk) {
			for (uint32_t j = 0; j < kChunk; j++) {
				if (!elementOf(k + j, &e)) {
					streamFence();
					return false;
				}
				vertex(st, e, chunk + j);
			}
			streamStore(out + k, chunk, sizeof chunk);
		}
		streamFence();
		for (; k < end; k++) {
			if (!elementOf(k, &e)) {
				return false;
			}
			vertex(st, e, out + k);
		}
		return true;
	}

	/* out[0..n) as fillRange builds it. One core cannot write a large scene
	 * as fast as memory takes it, so a large one is cut into slices that a
	 * few helper threads build beside the caller; a helper that cannot be
	 * started leaves its slice to the caller. */
	template <typename ElementOf> static bool fill(const Streams &st, uint32_t n, Vertex *out, const ElementOf &elementOf)
	{
		const uint32_t slices = fillSlices(n);
		if (slices <= 1) {
			return fillRange(st, 0, n, out, elementOf);
		}
		std::atomic<bool> ok{true};
		auto slice = [&](uint32_t s) {
			const uint32_t a = (uint32_t)((uint64_t)n * s / slices), b = (uint32_t)((uint64_t)n * (s + 1) / slices);
			if (!fillRange(st, a, b, out, elementOf)) {
				ok.store(false, std::memory_order_relaxed);
			}
		};
		std::vector<std::thread> helpers;
		helpers.reserve(slices - 1);
		std::vector<uint32_t> inline_slices;
		for (uint32_t s = 1; s < slices; s++) {
			try {
				helpers.emplace_back(slice, s);
			} catch (const std::system_error &) {
				inline_slices.push_back(s);
			}
		}
		slice(0);
		for (uint32_t s : inline_slices) {
			slice(s);
		}
		for (std::thread &t : helpers) {
			t.join();
		}
		return ok.load();
	}

	/* The vertices of an indexed primitive, one per index; false when an
	 * index is not below count. */
	template <typename Index>
	static bool expand(const Streams &st, const Stream &is, uint32_t count, Vertex *out)
	{
		return fill(st, is.count, out, [&](uint32_t k, uint32_t *e) {
			const uint8_t *p = is.base + is.stride * k;
			if constexpr (sizeof(Index) == 1) {
				*e = p[0];
			} else if constexpr (sizeof(Index) == 2) {
				*e = (uint32_t)p[0] | (uint32_t)p[1] << 8;
			} else {
				*e = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
			}
			return *e < count;
		});
	}

	static int attr(const json &attrs, const char *key)
	{
		const json *m = member(attrs, key);
		if (!m || !m->is_number()) {
			return -1;
		}
		const long long v = intMember(attrs, key, -1);
		return v < -1 || v > 0x7fffffff ? -1 : (int)v;
	}

	bool primitive(const json &prim)
	{
		const json *attrs = objMember(prim, "attributes");
		if (!attrs) {
			return false;
		}
		const int n = (int)accessors.size();
		const int pos = attr(*attrs, "POSITION");
		const int tc0 = attr(*attrs, "TEXCOORD_0");
		const int tc1 = attr(*attrs, "TEXCOORD_1");
		int col = attr(*attrs, "COLOR_0");
		if (pos < 0 || (tc0 < 0 && tc1 < 0) || pos >= n || tc0 >= n || tc1 >= n) {
			return false;
		}
		if (col >= n) {
			col = -1;
		}
		const uint32_t count = accessors[(size_t)pos].count;
		for (int a : {tc0, tc1, col}) {
			if (a >= 0 && accessors[(size_t)a].count != count) {
				return false;
			}
		}
		const long long mat = intMember(prim, "material", -1);
		const long long idx = intMember(prim, "indices", -1);
		const size_t before = scene->vertices.size();
		// Every accessor is checked once; each element then lies inside the BIN chunk.
		Streams st{};
		st.has0 = tc0 >= 0;
		st.has1 = tc1 >= 0;
		st.hasCol = col >= 0;
		if (!stream(pos, "VEC3", true, &st.pos) || (st.has0 && !stream(tc0, "VEC2", true, &st.tc0)) ||
			(st.has1 && !stream(tc1, "VEC2", true, &st.tc1)) || (st.hasCol && !stream(col, "VEC4", true, &st.col))) {
			return false;
		}
		if (idx < 0) {
			if (count % 3 || before + count > kMaxVertices) {
				return false;
			}
			scene->vertices.resize(before + count);
			fill(st, count, scene->vertices.data() + before, [](uint32_t k, uint32_t *e) {
				*e = k;
				return true;
			});
		} else {
			if (idx >= n || accessors[(size_t)idx].count % 3) {
				return false;
			}
			Stream is;
			const int ct = accessors[(size_t)idx].component_type;
			if ((ct != 5121 && ct != 5123 && ct != 5125) || !stream((int)idx, "SCALAR", false, &is) ||
				before + is.count > kMaxVertices) {
				return false;
			}
			scene->vertices.resize(before + is.count);
			Vertex *out = scene->vertices.data() + before;
			const bool expanded = ct == 5121 ? expand<uint8_t>(st, is, count, out)
				: ct == 5123                 ? expand<uint16_t>(st, is, count, out)
											 : expand<uint32_t>(st, is, count, out);
			if (!expanded) {
				scene->vertices.resize(before);
				return false;
			}
		}
		const size_t added = scene->vertices.size() - before;
		if (added > 0) {
			DrawGroup g;
			g.material = mat < -1 || mat > 0x7fffffff ? -1 : (int)mat;
			g.first = (uint32_t)before;
			g.count = (uint32_t)added;
			scene->groups.push_back(g);
		}
		return added > 0;
	}
};

bool s_probe()
{
	return probeLoggingEnabled();
}

u32 le32(const uint8_t *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

constexpr uint64_t kDecodeHelperMinBin = 1u << 20;

/* Decodes a scene's images to RGBA, on a helper thread or on the caller.
 * Whatever way the reading ends, the helper is joined before the file's
 * buffer is released, and a refused file loses every decoded pixel. */
struct ImageDecoder {
	Scene &scene;
	std::vector<bool> decodable; // the image's header was read
	std::thread helper;
	bool done = false, succeeded = false;

	explicit ImageDecoder(Scene &s) : scene(s) {}
	ImageDecoder(const ImageDecoder &) = delete;
	ImageDecoder &operator=(const ImageDecoder &) = delete;
	~ImageDecoder()
	{
		if (helper.joinable()) {
			helper.join();
		}
		if (!succeeded) {
			releaseImagePixels(scene);
		}
	}

	void decodeAll()
	{
		for (size_t i = 0; i < scene.images.size(); i++) {
			decode(i);
		}
	}

	void decode(size_t i)
	{
		Image &img = scene.images[i];
		if (s_probe()) {
			sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: decode image index=%zu name='%s' bytes=%u", i,
				img.name.c_str(), img.size);
		}
		int w = 0, h = 0, comp = 0;
		img.rgba = decodable[i] ? stbi_load_from_memory(img.bytes, (int)img.size, &w, &h, &comp, 4) : nullptr;
		if (img.rgba) {
			img.width = w;
			img.height = h;
			// Every alpha byte ANDed together: a loop without an exit vectorises.
			uint8_t alphas = 255;
			for (size_t p = 0; p < (size_t)w * (size_t)h; p++) {
				alphas &= img.rgba[p * 4 + 3];
			}
			img.has_nonopaque_alpha = alphas != 255;
		}
		if (s_probe()) {
			sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: decoded image index=%zu name='%s' size=%dx%d ok=%d", i,
				img.name.c_str(), img.width, img.height, img.rgba ? 1 : 0);
		}
	}

	/* Starts decoding; inline is for the trace lines, and a helper that
	 * cannot be started leaves the work to finish. */
	void start(bool inlineDecode)
	{
		if (inlineDecode || scene.images.empty()) {
			return;
		}
		try {
			helper = std::thread([this] { decodeAll(); });
		} catch (const std::system_error &) {
		}
	}

	void finish()
	{
		if (done) {
			return;
		}
		done = true;
		if (helper.joinable()) {
			helper.join();
		} else {
			decodeAll();
		}
	}
};

/* The counts of images and materials with transparent texels (for the
 * activation line only). */
void materialAlpha(Scene &out)
{
	for (const Image &img : out.images) {
		out.alpha_texture_count += img.has_nonopaque_alpha ? 1 : 0;
	}
	auto alphaOf = [&](int index) {
		return index >= 0 && (size_t)index < out.images.size() && out.images[(size_t)index].has_nonopaque_alpha;
	};
	for (Material &m : out.materials) {
		m.uses_alpha = alphaOf(m.image) || alphaOf(m.secondary_image);
		out.alpha_material_count += m.uses_alpha ? 1 : 0;
		out.secondary_material_count += m.has_secondary ? 1 : 0;
	}
}

bool s_build(const char *scenario_id, const char *path, const uint8_t *data, size_t size, Scene &out)
{
	if (size < 28) {
		return false;
	}
	if (s_probe()) {
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: loaded source scenario='%s' source=%s bytes=%u",
			scenario_id ? scenario_id : "?", path ? path : "", (u32)size);
	}
	if (memcmp(data, "glTF", 4) != 0 || le32(data + 4) != 2) {
		return false;
	}
	const uint64_t J = le32(data + 12);
	if (le32(data + 16) != 0x4E4F534Au || J + 28 > size) {
		return false;
	}
	const char *text = (const char *)data + 20;
	const uint64_t B = le32(data + 20 + J);
	if (le32(data + 24 + J) != 0x004E4942u || J + B + 28 > size) {
		return false;
	}
	Reader r;
	r.bin = data + 28 + J;
	r.binLen = (uint32_t)B;
	r.scene = &out;
	if (s_probe()) {
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: parse json bytes=%u bin=%u", (u32)J, (u32)B);
	}
	if (nestingDepth(text, (size_t)J) > kMaxJsonDepth) {
		return false;
	}
	const json root = json::parse(text, text + J, nullptr, false);
	if (root.is_discarded() || !root.is_object()) {
		return false;
	}

	const json *views = arrMember(root, "bufferViews");
	if (!views || views->empty()) {
		return false;
	}
	for (const json &v : *views) {
		r.views.push_back({u32Member(v, "byteOffset"), u32Member(v, "byteLength"), u32Member(v, "byteStride")});
	}
	const json *accs = arrMember(root, "accessors");
	if (!accs || accs->empty()) {
		return false;
	}
	for (const json &a : *accs) {
		Accessor acc;
		const long long view = intMember(a, "bufferView", -1);
		acc.view = view < -1 || view > 0x7fffffff ? -1 : (int)view;
		acc.offset = u32Member(a, "byteOffset");
		const long long ct = intMember(a, "componentType", 0);
		acc.component_type = ct < 0 || ct > 0x7fffffff ? 0 : (int)ct;
		acc.count = u32Member(a, "count");
		acc.type = strMember(a, "type");
		r.accessors.push_back(std::move(acc));
	}
	if (s_probe()) {
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: parsed json views=%zu accessors=%zu", r.views.size(),
			r.accessors.size());
	}
	out.scenario_id = scenario_id ? scenario_id : "";
	out.source_path = path ? path : "";

	// Materials.
	if (s_probe()) {
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: begin materials");
	}
	r.samplers = arrMember(root, "samplers");
	r.textures = arrMember(root, "textures");
	if (const json *mats = arrMember(root, "materials")) {
		for (size_t i = 0; i < mats->size(); i++) {
			if (s_probe()) {
				sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: parse material index=%zu", i);
			}
			const json &m = (*mats)[i];
			Material mat;
			if (m.is_object()) {
				if (const json *pbr = objMember(m, "pbrMetallicRoughness")) {
					if (const json *bct = objMember(*pbr, "baseColorTexture")) {
						const long long tc = intMember(*bct, "texCoord", 0);
						mat.primary_texcoord = tc == 0 ? 0 : 1;
						r.bindTexture(intMember(*bct, "index", -1), &mat.image, &mat.wrap_s, &mat.wrap_t);
					}
				}
				if (const json *extras = objMember(m, "extras")) {
					if (const json *qv2 = objMember(*extras, "qv2_material")) {
						mat.primary_texcoord = 1;
						if (const json *sec = objMember(*qv2, "secondaryTexture")) {
							const long long tc = intMember(*sec, "texCoord", 1);
							mat.secondary_texcoord = tc == 0 ? 0 : 1;
							mat.has_secondary = r.bindTexture(intMember(*sec, "index", -1), &mat.secondary_image,
								&mat.secondary_wrap_s, &mat.secondary_wrap_t);
						}
					}
				}
			}
			out.materials.push_back(mat);
			if (s_probe()) {
				sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: parsed material index=%zu image=%d secondary=%d", i,
					mat.image, mat.secondary_image);
			}
		}
	}
	if (s_probe()) {
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: end materials count=%zu begin images", out.materials.size());
	}

	// Images: every size is checked first (one too large refuses the file
	// before anything is decoded); the decoding then runs beside the meshes
	// on a helper thread, except with the trace lines on, which keep their
	// order on this thread.
	ImageDecoder decoder(out);
	if (const json *imgs = arrMember(root, "images")) {
		for (size_t i = 0; i < imgs->size(); i++) {
			const json &e = (*imgs)[i];
			Image img;
			img.name = strMember(e, "name");
			const long long view = intMember(e, "bufferView", -1);
			if (view >= 0 && (size_t)view < r.views.size() &&
				(uint64_t)r.views[(size_t)view].offset + r.views[(size_t)view].length <= B) {
				img.bytes = r.bin + r.views[(size_t)view].offset;
				img.size = r.views[(size_t)view].length;
			}
			int w = 0, h = 0, comp = 0;
			const bool known = img.bytes && img.size > 0 && img.size <= 0x7fffffffu &&
				stbi_info_from_memory(img.bytes, (int)img.size, &w, &h, &comp);
			if (known && (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)) {
				sysLogPrintf(LOG_WARNING, "SCENARIO.RENDER: image %zu of %s is %dx%d, above %d a side -- refused", i,
					out.source_path.c_str(), w, h, kMaxImageSide);
				return false;
			}
			decoder.decodable.push_back(known);
			out.images.push_back(std::move(img));
		}
	}
	// A helper pays only beside a scene large enough to take a while.
	decoder.start(s_probe() || B < kDecodeHelperMinBin);
	if (s_probe()) {
		decoder.finish();
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: end images count=%zu begin material alpha", out.images.size());
		materialAlpha(out);
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: end material alpha begin meshes");
	}

	// Meshes.
	const json *meshes = arrMember(root, "meshes");
	bool ok = meshes != nullptr;
	for (size_t i = 0; ok && i < meshes->size(); i++) {
		const json *prims = arrMember((*meshes)[i], "primitives");
		for (size_t k = 0; ok && prims && k < prims->size(); k++) {
			const json &prim = (*prims)[k];
			ok = intMember(prim, "mode", 4) == 4 && r.primitive(prim);
		}
	}
	decoder.finish();
	if (!s_probe()) {
		materialAlpha(out);
	}
	if (s_probe()) {
		sysLogPrintf(LOG_NOTE, "SCENARIO.RENDER.CPU_PROBE: built vertices=%zu groups=%zu materials=%zu images=%zu",
			out.vertices.size(), out.groups.size(), out.materials.size(), out.images.size());
	}
	if (!ok || out.vertices.empty() || out.groups.empty()) {
		return false;
	}
	// Encoded bytes live only while the file is read.
	for (Image &img : out.images) {
		img.bytes = nullptr;
	}
	decoder.succeeded = true;
	return true;
}

} // namespace

void releaseImagePixels(Scene &scene)
{
	for (Image &img : scene.images) {
		if (img.rgba) {
			stbi_image_free(img.rgba);
			img.rgba = nullptr;
		}
	}
}

bool probeLoggingEnabled()
{
	static const bool on = sysArgCheck("--debug-scenario-render-probe") != 0;
	return on;
}

bool buildCpuSceneFromBytes(const char *scenario_id, const char *path, const uint8_t *data, size_t size, Scene &out)
{
	if (!s_build(scenario_id, path, data, size, out)) {
		out = Scene();
		return false;
	}
	return true;
}

bool buildCpuScene(const char *scenario_id, const char *path, Scene &out)
{
	if (!path) {
		out = Scene();
		return false;
	}
	u32 size = 0;
	void *buf = fsFileLoad(path, &size);
	if (!buf) {
		out = Scene();
		return false;
	}
	const bool ok = buildCpuSceneFromBytes(scenario_id, path, (const uint8_t *)buf, size, out);
	sysMemFree(buf);
	return ok;
}

} // namespace qvscene
