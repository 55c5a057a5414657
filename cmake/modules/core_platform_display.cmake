# The window system's connection as the platform layer sees it: a broken X11
# connection ends the run through the program instead of hanging in Xlib's exit.
find_package(X11 REQUIRED)
target_sources(qv_core PRIVATE port/src/platform/display_x11.cpp)
target_link_libraries(qv_core PUBLIC X11::X11)
