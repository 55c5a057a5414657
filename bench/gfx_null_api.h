// A rendering back-end that draws nothing: programs are described from their
// ids (as the recording back-end does) and kept, draws only counted, so a
// benchmark measures the interpreter's own cost.
#ifndef QV_BENCH_GFX_NULL_API_H
#define QV_BENCH_GFX_NULL_API_H

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <utility>

#include "gfx_recording_api.h"

namespace gfxnull {

inline std::map<std::pair<uint64_t, uint32_t>, GfxProgramLayout> s_programs;
inline size_t s_trianglesDrawn;

inline struct ShaderProgram *lookup(uint64_t id0, uint32_t id1)
{
	auto it = s_programs.find({id0, id1});
	return it == s_programs.end() ? nullptr : reinterpret_cast<struct ShaderProgram *>(&it->second);
}

inline struct ShaderProgram *create(uint64_t id0, uint32_t id1)
{
	GfxProgramLayout &p = s_programs[{id0, id1}];
	gfx_program_layout_init(&p, id0, id1);
	return reinterpret_cast<struct ShaderProgram *>(&p);
}

inline GfxRenderingAPI makeNullApi()
{
	GfxRenderingAPI api = gfx_recording_api;
	api.unload_shader = [](struct ShaderProgram *) {};
	api.load_shader = [](struct ShaderProgram *) {};
	api.create_and_load_new_shader = create;
	api.lookup_shader = lookup;
	api.shader_get_info = gfx_program_layout_info;
	api.set_sampler_parameters = [](int, bool, uint32_t, uint32_t) {};
	api.set_depth_mode = [](bool, bool, bool, bool, uint16_t) {};
	api.set_viewport = [](int, int, int, int) {};
	api.set_scissor = [](int, int, int, int) {};
	api.set_use_alpha = [](bool, bool, bool) {};
	api.draw_triangles = [](float *, size_t, size_t, const uint16_t *, size_t tris) { s_trianglesDrawn += tris; };
	return api;
}

} // namespace gfxnull

#endif
