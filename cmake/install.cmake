# `cmake --install build --prefix P`: the command in P/bin, the module and the support library
# in P/lib/zelvane where the command looks for them from its own location, the frei0r plug-in
# in P/lib/frei0r-1 (adapters/frei0r), Kdenlive's generator description, the Shotcut template and
# the OBS plug-in folder (adapters/kdenlive, shotcut, obs, which install themselves), the
# documentation in P/share/doc/zelvane and the man page in P/share/man/man1. The prefix can be moved whole: nothing holds an absolute path.
if(WIN32)
    # Windows finds a program's DLLs beside it.
    set(ZELVANE_MODULE_DESTINATION bin)
else()
    set(ZELVANE_MODULE_DESTINATION lib/zelvane)
    set_target_properties(zelvane PROPERTIES INSTALL_RPATH "$ORIGIN/../${ZELVANE_MODULE_DESTINATION}")
endif()

install(TARGETS zelvane RUNTIME DESTINATION bin)
# `zelvane view` runs zelvane-view, looked for beside zelvane and then in lib/zelvane.
if(TARGET zelvane-view)
    set_target_properties(zelvane-view PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS zelvane-view RUNTIME DESTINATION ${ZELVANE_MODULE_DESTINATION})
endif()
install(TARGETS zelvane_module kel
    LIBRARY DESTINATION ${ZELVANE_MODULE_DESTINATION}
    RUNTIME DESTINATION ${ZELVANE_MODULE_DESTINATION})
install(FILES README.md DESTINATION share/doc/zelvane)
install(DIRECTORY docs/ DESTINATION share/doc/zelvane/docs)

# The man page is the command's own help, so it cannot drift from it; a cross build cannot run
# the command and goes without.
if(NOT CMAKE_CROSSCOMPILING)
    set(ZELVANE_MAN_PAGE ${CMAKE_BINARY_DIR}/zelvane.1)
    add_custom_command(OUTPUT ${ZELVANE_MAN_PAGE}
        COMMAND ${CMAKE_COMMAND} -DZELVANE=$<TARGET_FILE:zelvane> -DOUTPUT=${ZELVANE_MAN_PAGE}
                -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/make-man-page.cmake
        DEPENDS zelvane zelvane_module ${PROJECT_SOURCE_DIR}/cmake/make-man-page.cmake
        COMMENT "Man page from the command's help")
    add_custom_target(zelvane_man_page ALL DEPENDS ${ZELVANE_MAN_PAGE})
    install(FILES ${ZELVANE_MAN_PAGE} DESTINATION share/man/man1)
endif()
