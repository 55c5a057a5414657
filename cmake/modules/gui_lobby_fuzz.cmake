# The public-address answer as the lobby reads it (dotted IPv4 text) and the
# connect code it feeds.
qv_fuzz(qv_gui_lobby_address_fuzz SOURCES tests/fuzz/qvgui_lobby_address_fuzz.cpp DEPS ${QV_GUI_DEPS})
