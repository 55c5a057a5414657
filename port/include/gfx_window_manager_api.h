#ifndef QV_GFX_WINDOW_MANAGER_API_H
#define QV_GFX_WINDOW_MANAGER_API_H
/*
 * The table of window operations through which the renderer reaches the
 * operating system's window, its OpenGL context, events and clock. The frame
 * driver and the video layer call it; the SDL2 back-end (gfx_sdl.h) is the
 * real implementation, the headless one (no window) is chosen at start when
 * a headless run is requested. Every operation runs on the main thread.
 */
#include <stdint.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GfxWindowInitSettings {
	const char *title;
	uint32_t width;
	uint32_t height;
	int32_t x;
	int32_t y;
	bool fullscreen;
	bool fullscreen_is_exclusive;
	bool maximized;
	bool centered;
	bool allow_hidpi;
	/* When no window of width x height can open: the size to try once more
	 * (0 x 0: none), and where to report that it was used (may be null). */
	uint32_t fallback_width;
	uint32_t fallback_height;
	bool *used_fallback;
} GfxWindowInitSettings;

/* The operations in slot order. */
typedef struct GfxWindowManagerAPI {
	void (*init)(const GfxWindowInitSettings *settings);
	void (*close)(void);
	bool (*get_display_mode)(int index, int *width, int *height);
	bool (*get_current_display_mode)(int *width, int *height);
	int (*get_num_display_modes)(void);
	bool (*get_fullscreen_state)(void);
	void (*set_fullscreen_changed_callback)(void (*on_fullscreen_changed)(bool is_now_fullscreen));
	void (*set_fullscreen)(bool enable);
	void (*set_fullscreen_exclusive)(bool enable);
	void (*set_fullscreen_flag)(int mode);
	int (*get_fullscreen_flag_mode)(void);
	bool (*get_maximized_state)(void);
	void (*set_maximize)(bool enable);
	bool (*get_active_window_refresh_rate)(uint32_t *refresh_rate);
	void (*set_cursor_visibility)(bool visible);
	void (*set_closest_resolution)(int32_t width, int32_t height, bool should_center);
	void (*set_dimensions)(uint32_t width, uint32_t height, int32_t x, int32_t y);
	void (*get_dimensions)(uint32_t *width, uint32_t *height, int32_t *x, int32_t *y);
	void (*get_centered_positions)(int32_t width, int32_t height, int32_t *x, int32_t *y);
	void (*handle_events)(void);
	bool (*start_frame)(void);
	void (*swap_buffers_begin)(void);
	void (*swap_buffers_end)(void);
	double (*get_time)(void);
	int (*get_target_fps)(void);
	void (*set_target_fps)(int fps);
	bool (*can_disable_vsync)(void);
	void *(*get_window_handle)(void);
	void (*set_window_title)(const char *title);
	int (*get_swap_interval)(void);
	bool (*set_swap_interval)(int interval);
} GfxWindowManagerAPI;

#ifdef __cplusplus
}
#endif

#endif
