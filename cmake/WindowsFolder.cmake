# The window for Windows runs from a folder of its own, as a player unzips it: the programs,
# Qt's DLLs with the platform plugin and the style, Qt's German words, the mingw runtime that
# Qt's DLLs need (the programs link it statically), a qt.conf that makes the folder Qt's
# prefix, the read-me and the licences. The same folder is assembled in the build folder,
# where the window's tests run, and installed for the zip (scripts/package-windows).

set(qt_dlls Qt6::Core Qt6::Gui Qt6::Widgets)
set(qt_plugins "Qt6::QWindowsIntegrationPlugin\;platforms"
               "Qt6::QWindowsVistaStylePlugin\;styles")

# The runtime of the compiler, where the compiler itself finds it.
set(runtime_dlls)
set(installed_dlls)  # where the install puts each DLL, for the stripped install
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    file(REAL_PATH "${found}" found)
    list(APPEND runtime_dlls ${found})
    get_filename_component(name ${found} NAME)
    list(APPEND installed_dlls ${name})
endforeach()

# Qt's German words for its own dialogs, from the build machine's Qt of the same version
# (a cross build's Qt leaves out its translations).
find_file(KELVANE_QTBASE_DE qtbase_de.qm
          PATHS /usr/share/qt6/translations ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KELVANE_QTBASE_DE)
    message(FATAL_ERROR "Qt's German translation qtbase_de.qm was not found "
                        "(Debian's qt6-translations-l10n has it)")
endif()

# The licences of what the folder holds besides the program: Qt's, gathered beside the Qt
# build (scripts/test-windows), and the mingw runtime's, from Debian's packages.
set(KELVANE_QT_LICENCES "${QT6_INSTALL_PREFIX}/licences" CACHE PATH
    "The licences of the Qt build the window for Windows ships with")
if(NOT EXISTS ${KELVANE_QT_LICENCES}/LGPL-3.0-only.txt)
    message(FATAL_ERROR "The licences of Qt are not in ${KELVANE_QT_LICENCES}")
endif()

set(qt_conf ${CMAKE_CURRENT_BINARY_DIR}/qt.conf)
file(WRITE ${qt_conf} "[Paths]\nPrefix = .\n")

# The same folder in the build folder, beside the programs and their tests.
set(folder $<TARGET_FILE_DIR:kelvane-sse>)
set(copies)
foreach(target IN LISTS qt_dlls)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}>
                               ${folder}/)
    install(FILES $<TARGET_FILE:${target}> DESTINATION .)
    list(APPEND installed_dlls $<TARGET_FILE_NAME:${target}>)
endforeach()
foreach(plugin IN LISTS qt_plugins)
    list(GET plugin 0 target)
    list(GET plugin 1 kind)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/plugins/${kind}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}>
                               ${folder}/plugins/${kind}/)
    install(FILES $<TARGET_FILE:${target}> DESTINATION plugins/${kind})
    list(APPEND installed_dlls plugins/${kind}/$<TARGET_FILE_NAME:${target}>)
endforeach()
add_custom_target(kelvane_windows_folder ALL
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${runtime_dlls} ${qt_conf} ${folder}/
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELVANE_QTBASE_DE} ${folder}/translations/
    VERBATIM)
add_dependencies(kelvane_windows_folder kelvane-sse)

install(FILES ${runtime_dlls} ${qt_conf} DESTINATION .)
# A stripped install (the zip's) strips these DLLs too, not only the programs: their symbols
# are more than half of the folder (the runtime's libstdc++ alone, 23 of its 24 MB).
install(CODE "set(kelvane_strip \"${CMAKE_STRIP}\")
              set(kelvane_dlls \"${installed_dlls}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(dll IN LISTS kelvane_dlls)
            execute_process(COMMAND "${kelvane_strip}" --strip-unneeded
                                    "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dll}"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])
install(FILES ${KELVANE_QTBASE_DE} DESTINATION translations)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
              ${CMAKE_SOURCE_DIR}/packaging/windows/LIESMICH.txt DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION licences RENAME kelvane-sse.txt)
install(DIRECTORY ${KELVANE_QT_LICENCES}/ DESTINATION licences/qt)
# The program's source goes with it, with the scripts that built the folder and its Qt
# (licences/qt/how-qt-was-built.txt): the files of the git checkout it was built from, as
# they were, in source/kelvane-sse-<version>.tar.xz.
find_program(KELVANE_GIT git)
if(NOT KELVANE_GIT OR NOT EXISTS ${CMAKE_SOURCE_DIR}/.git)
    message(FATAL_ERROR "The folder for Windows carries the program's source, taken from the git "
                        "checkout it is built from: ${CMAKE_SOURCE_DIR} is none, or git is missing")
endif()
install(CODE "set(kelvane_git \"${KELVANE_GIT}\")
              set(kelvane_source \"${CMAKE_SOURCE_DIR}\")
              set(kelvane_name kelvane-sse-${PROJECT_VERSION})")
install(CODE [[
    set(out "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/source/${kelvane_name}.tar.xz")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/source")
    execute_process(COMMAND "${kelvane_git}" -C "${kelvane_source}" log -1 --format=%ct
                    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${kelvane_git}" -C "${kelvane_source}" ls-files -z --cached
                            --others --exclude-standard
                    COMMAND tar -C "${kelvane_source}" --no-recursion --sort=name --owner=0
                            --group=0 --numeric-owner --mtime=@${time}
                            "--transform=s,^,${kelvane_name}/," -cJf "${out}" --null -T -
                    COMMAND_ERROR_IS_FATAL ANY)
]])
# Debian's copyright files of the runtime and of the libraries compiled into the programs.
foreach(licence gcc-mingw-w64-base:gcc-runtime mingw-w64-common:mingw-w64-winpthreads
                libz-mingw-w64-dev:zlib libzstd-dev:zstd libcli11-dev:cli11
                nlohmann-json3-dev:nlohmann-json libxxhash-dev:xxhash)
    string(REPLACE ":" ";" licence ${licence})
    list(GET licence 0 package)
    list(GET licence 1 name)
    set(file /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: Debian's ${package} is not installed")
    endif()
    install(FILES ${file} DESTINATION licences RENAME ${name}.txt)
endforeach()

# A zip of the folder, named for the version.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelvane-sse)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kelvane-sse-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
