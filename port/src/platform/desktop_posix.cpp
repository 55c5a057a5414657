/*
 * Desktop conveniences of the POSIX platform layer: message boxes with a
 * choice of buttons, and showing a folder in the file browser. The Windows
 * form shows the box with MessageBoxW and opens the folder (its slashes
 * turned into backslashes) with ShellExecuteW's "open" verb.
 */
#include "platform.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char **environ;

s32 platMessageBoxChoice(const char *title, const char *text, const char *const *buttons, s32 count,
		s32 returnDefault, s32 escapeDefault)
{
	if (!platIsHeadless() && buttons && count > 0) {
		std::vector<SDL_MessageBoxButtonData> data((size_t)count);
		for (s32 i = 0; i < count; i++) {
			Uint32 flags = 0;
			if (i == returnDefault) {
				flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
			}
			if (i == escapeDefault) {
				flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
			}
			data[(size_t)i] = { flags, i, buttons[i] };
		}
		SDL_MessageBoxData box = {};
		box.flags = SDL_MESSAGEBOX_ERROR;
		box.title = title;
		box.message = text;
		box.numbuttons = count;
		box.buttons = data.data();
		int hit = -1;
		if (SDL_ShowMessageBox(&box, &hit) == 0) {
			// Closing the box without a button counts as escape.
			return hit >= 0 && hit < count ? hit : escapeDefault;
		}
	}
	fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
	fflush(stderr);
	return escapeDefault;
}

s32 platOpenFolder(const char *path)
{
	if (!path || !*path) {
		return -1;
	}
	posix_spawnattr_t attr;
	posix_spawnattr_init(&attr);
	posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
	char opener[] = "xdg-open";
	char *argv[] = { opener, (char *)path, NULL };
	pid_t pid;
	const int rc = posix_spawnp(&pid, opener, NULL, &attr, argv, environ);
	posix_spawnattr_destroy(&attr);
	if (rc != 0) {
		return -1;
	}
	// The opener ends on its own; someone has to collect it, or every
	// folder shown leaves a finished process behind until we exit.
	std::thread([pid] { waitpid(pid, NULL, 0); }).detach();
	return 0;
}
