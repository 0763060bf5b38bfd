# What `cmake --install` puts where.
set(CMAKE_INSTALL_DOCDIR share/doc/sublexa)
include(GNUInstallDirs)
if(WIN32)
    # One folder that runs from anywhere (Program Files, a USB stick): the programs, exactly what
    # they load (Qt, its Windows platform and style, the MinGW runtime) and Qt's French texts.
    install(TARGETS Sublexa sublexa-convert RUNTIME DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
    foreach(library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(path ${path} REALPATH)
        install(FILES ${path} DESTINATION .)
    endforeach()
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
    # The same on every platform: Debian's (qt6-translations-l10n) serve.
    find_file(SUBLEXA_QT_FRENCH qtbase_fr.qm PATHS /usr/share/qt6/translations
        NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    install(FILES ${SUBLEXA_QT_FRENCH} DESTINATION translations)
    install(FILES packaging/windows/qt.conf DESTINATION .)
    return()
endif()

# The programs, the icon in the usual sizes, a desktop entry for the two types, the metainfo
# software centres read.
install(TARGETS Sublexa sublexa-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(size 16 32 48 64 128 256)
    install(FILES src/images/icon-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sublexa.png)
endforeach()
configure_file(packaging/linux/sublexa.desktop.in sublexa.desktop @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sublexa.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/linux/fr.korvane.Sublexa.metainfo.xml.in fr.korvane.Sublexa.metainfo.xml @ONLY)
configure_file(packaging/linux/copyright copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(page Sublexa.1 sublexa-convert.1)
    configure_file(packaging/linux/${page}.in ${page} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fr.korvane.Sublexa.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
