#ifndef QV_MODASSET_ANIM_INTERNAL_H
#define QV_MODASSET_ANIM_INTERNAL_H
/*
 * The animation reader's sampling steps, for the clip payload builder: it
 * samples every frame in order and resumes each channel's key search where
 * the previous frame left it instead of starting at key 0.
 */
#include "modasset_gltf.h"

/* Key time and value component; 0 outside the keys (or the path's components). */
f32 gltfAnimKeyTime(const gltf_anim_channel *channel, s32 index);
f32 gltfAnimKeyValue(const gltf_anim_channel *channel, s32 index, s32 component);
/*
 * The key search from index start: exact when no index below start can
 * match, which holds when start came from a search for an earlier time.
 */
void gltfAnimFindFrom(const gltf_anim_channel *channel, f32 time, s32 start, s32 *outIndex, f32 *outBlend);
f32 gltfAnimBlendFloat(const gltf_anim_channel *channel, s32 index, f32 blend, s32 component);
void gltfAnimBlendQuat(const gltf_anim_channel *channel, s32 index, f32 blend, f32 out[4]);

#endif
