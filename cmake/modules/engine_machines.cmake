# Machinery and shared drawing services: autoguns, CCTV cameras and fans,
# TV screens, tinted glass, the beam pass, radial shadows, and the alarm,
# gas and countdown with the end-of-frame housekeeping. A library of its
# own so the object, prop walk and setup tests keep their fakes of these.
qv_library(qv_machines APP
  SOURCES
    src/game/alarm.cpp
    src/game/autogun.cpp
    src/game/cctv.cpp
    src/game/glass.cpp
    src/game/propobj_type.cpp
    src/game/tvscreen.cpp
    # STANDIN: aim limits, hit sparks, the firing range, the HUD's numeric text and the alarm message.
    src/game/machines_standins.cpp
  DEPS qv_core)
