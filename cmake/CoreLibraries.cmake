# The game's two libraries below the front end, shared by the desktop and the
# browser builds. The includer sets GINRUMMY_HASH_LIBRARY (SHA-256 for the deal
# commitments) and links the D-Bus notifier, left out here, where it has one.

# The card rules: cards, deck, notation, meld finding, laying off and scoring as
# plain functions. Standard library only, and its sources see no folder but their
# own (they include each other by bare name), so an include of the seat, the engine
# or the table does not build here. The seat (Player*.cpp) belongs to the core.
file(GLOB CARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/cards/*.cpp)
set(SEAT_SOURCES ${CMAKE_SOURCE_DIR}/src/cards/Player.cpp ${CMAKE_SOURCE_DIR}/src/cards/PlayerLayOff.cpp)
list(REMOVE_ITEM CARD_SOURCES ${SEAT_SOURCES})
add_library(ginrummy_cards STATIC ${CARD_SOURCES})
target_include_directories(ginrummy_cards INTERFACE ${CMAKE_SOURCE_DIR}/src)

# Everything above the front end: no SDL, cairo or window library here.
set(CORE_DIRS engine common round opponent storage table screens menus services scene sim)
set(CORE_SOURCES ${SEAT_SOURCES})
foreach(dir ${CORE_DIRS})
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  list(APPEND CORE_SOURCES ${dir_sources})
endforeach()
# The D-Bus notifier builds on its own, below.
set(DBUS_NOTIFIER_SOURCE ${CMAKE_SOURCE_DIR}/src/services/DbusNotifier.cpp)
list(REMOVE_ITEM CORE_SOURCES ${DBUS_NOTIFIER_SOURCE})
add_library(ginrummy_core STATIC ${CORE_SOURCES})
target_include_directories(ginrummy_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ginrummy_core PUBLIC ginrummy_cards nlohmann_json::nlohmann_json PRIVATE ${GINRUMMY_HASH_LIBRARY})
target_compile_definitions(ginrummy_core PUBLIC GINRUMMY_VERSION="${PROJECT_VERSION}")
