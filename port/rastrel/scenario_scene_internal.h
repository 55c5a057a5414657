#ifndef QV_SCENARIO_SCENE_INTERNAL_H
#define QV_SCENARIO_SCENE_INTERNAL_H
/*
 * The stage scene's CPU-side records and its loader, shared by the reader,
 * the drawing and the tests. Main thread only.
 */
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvscene {

struct Vertex {
	float x, y, z;
	float u0, v0;
	float u1, v1;
	float r, g, b, a;
};
static_assert(sizeof(Vertex) == 44, "uploaded unchanged");

/* Grows a vector without zeroing the new elements: the loader writes every
 * field of every vertex it adds, and a scene holds millions of them. */
template <typename T> struct UninitAllocator : std::allocator<T> {
	template <typename U> struct rebind {
		using other = UninitAllocator<U>;
	};
	UninitAllocator() = default;
	template <typename U> UninitAllocator(const UninitAllocator<U> &) noexcept {}
	template <typename U> void construct(U *p) noexcept { ::new ((void *)p) U; }
	template <typename U, typename... Args> void construct(U *p, Args &&...args)
	{
		::new ((void *)p) U(std::forward<Args>(args)...);
	}
};
using VertexArray = std::vector<Vertex, UninitAllocator<Vertex>>;

struct DrawGroup {
	int material = -1;
	uint32_t first = 0;
	uint32_t count = 0;
};

struct Material {
	int image = -1;
	int secondary_image = -1;
	int primary_texcoord = 0;
	int wrap_s = 10497, wrap_t = 10497;
	int secondary_wrap_s = 10497, secondary_wrap_t = 10497;
	int secondary_texcoord = 1;
	bool has_secondary = false;
	bool uses_alpha = false;
};

struct Image {
	const uint8_t *bytes = nullptr;
	uint32_t size = 0;
	std::string name;
	int width = 0, height = 0;
	uint8_t *rgba = nullptr; // released with the decoder's own routine
	unsigned gl = 0;
	bool has_nonopaque_alpha = false;
};

/* Past these the file is refused like a malformed one. */
constexpr int kMaxImageSide = 8192;
constexpr size_t kMaxVertices = 16u * 1024 * 1024;
constexpr int kMaxJsonDepth = 64;

struct Scene {
	std::string scenario_id;
	std::string source_path;
	VertexArray vertices;
	std::vector<DrawGroup> groups;
	std::vector<Material> materials;
	std::vector<Image> images;
	unsigned vao = 0, vbo = 0, shader = 0, white_tex = 0;
	bool gpu_ready = false, active = false, logged_render = false, logged_camera_ready = false,
	     logged_camera_invalid = false, logged_missing_camera = false, logged_waiting_camera = false,
	     logged_transform = false, logged_gpu_unavailable = false, shader_failed = false, has_camera = false,
	     camera_ever_valid = false;
	size_t alpha_texture_count = 0, alpha_material_count = 0, secondary_material_count = 0;
	float view_projection[16] = {};

	Scene() = default;
	Scene(const Scene &) = delete;
	Scene &operator=(const Scene &) = delete;
	Scene(Scene &&) = default;
	Scene &operator=(Scene &&) = default;
};

/* Releases every image's decoded pixels (not the GL objects). */
void releaseImagePixels(Scene &scene);
/* Reads the GLB file at path into out (fresh); false (out left empty) on any fault. */
bool buildCpuScene(const char *scenario_id, const char *path, Scene &out);
/* The same from bytes in memory (the file loader's buffer, or a fuzzer's). */
bool buildCpuSceneFromBytes(const char *scenario_id, const char *path, const uint8_t *data, size_t size, Scene &out);
bool probeLoggingEnabled();

} // namespace qvscene

#endif
