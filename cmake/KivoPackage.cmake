# The module as host teams get it: libkivo_module.so (the whole module, its QML, assets and
# fonts; only the C interface exported, each function under its version node, KIVO_1.0),
# the public headers under include/kivo/, a CMake package (find_package(KivoModule 1.0),
# target Kivo::Module), a pkg-config file, bin/kivo-host (the stdio host) and the release
# files (CHANGELOG.md, LICENSE, THIRD_PARTY_NOTICES) beside PROTOCOL.md.
#
#   cmake --install build --prefix P

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KIVO_PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/package)
set(KIVO_PUBLIC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)

# kivo_stage_public_headers(<target>)
# Copies the public headers into <build>/include/kivo/, the same layout as installed, so that
# in the tree too they include each other as "kivo/...", never by a path of this repository.
function(kivo_stage_public_headers target)
    set(dir ${KIVO_PUBLIC_INCLUDE_DIR}/kivo)
    configure_file(${KIVO_PACKAGE_DIR}/kivo_version.h.in ${dir}/kivo_version.h @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packages/platform/src/platform/channel/kivo_channel.h
        ${dir}/kivo_channel.h COPYONLY)
    configure_file(${PROJECT_SOURCE_DIR}/kivo_module/src/host/kivo_module.h
        ${dir}/kivo_module.h COPYONLY)
    configure_file(${PROJECT_SOURCE_DIR}/kivo_module/src/host/kivo_module.hpp
        ${dir}/kivo_module.hpp COPYONLY)
    set(KIVO_PUBLIC_HEADERS ${dir}/kivo_channel.h ${dir}/kivo_module.h ${dir}/kivo_module.hpp
        ${dir}/kivo_version.h PARENT_SCOPE)
    target_include_directories(${target} PUBLIC ${KIVO_PUBLIC_INCLUDE_DIR})
endfunction()

# The fonts fetched into <build>/fonts, as one resource (":/Kivo/fonts/<file>") compiled
# straight into an object file: a 3 MB array through the C++ compiler costs seconds.
# Italic faces are left out: no text style asks for them.
function(kivo_font_resource out_var)
    file(GLOB fonts CONFIGURE_DEPENDS ${CMAKE_BINARY_DIR}/fonts/*.ttf ${CMAKE_BINARY_DIR}/fonts/*.otf)
    list(FILTER fonts EXCLUDE REGEX "Italic")
    if(NOT fonts)
        message(WARNING "No fonts in ${CMAKE_BINARY_DIR}/fonts (./kivo setup fetches them): "
            "libkivo_module.so will draw with the system's fonts.")
        set(${out_var} "" PARENT_SCOPE)
        return()
    endif()
    set(qrc "<RCC>\n  <qresource prefix=\"/Kivo/fonts\">\n")
    foreach(font IN LISTS fonts)
        get_filename_component(name ${font} NAME)
        string(APPEND qrc "    <file alias=\"${name}\">${font}</file>\n")
    endforeach()
    string(APPEND qrc "  </qresource>\n</RCC>\n")
    set(qrc_file ${CMAKE_CURRENT_BINARY_DIR}/kivo_fonts.qrc)
    # Written only when it changes, so that the resource is not rebuilt at every configure.
    file(CONFIGURE OUTPUT ${qrc_file} CONTENT "${qrc}" @ONLY)
    qt_add_big_resources(objects ${qrc_file})
    set(${out_var} ${objects} PARENT_SCOPE)
endfunction()

# kivo_add_shared_module(<target>)
# libkivo_module.so.<version> (soname libkivo_module.so.<major>) from the module's static
# libraries, its QML plugins and resources, exporting only kivo_* (kivo_module.map).
function(kivo_add_shared_module target)
    # The C interface (the module's and the channel's) is compiled into the library itself:
    # every symbol that comes from an archive is hidden (--exclude-libs below), and the linker
    # only takes from an archive what something already needs.
    file(GLOB c_interface_sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/kivo_module/src/host/*.cpp
        ${PROJECT_SOURCE_DIR}/packages/platform/src/platform/channel/kivo_channel*.cpp)
    kivo_font_resource(font_objects)
    # The installed kivo-host carries the same fonts.
    set(KIVO_FONT_OBJECTS ${font_objects} PARENT_SCOPE)
    add_library(${target} SHARED ${c_interface_sources} ${font_objects})
    target_link_libraries(${target} PRIVATE kivo_module_lib kivo_module_libplugin)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME kivo_module
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        LINK_DEPENDS ${KIVO_PACKAGE_DIR}/kivo_module.map)
    # The version script alone leaves g++'s "unique" symbols exported (static locals and type
    # names of inline templates): --exclude-libs hides those of the archives, -fno-gnu-unique
    # makes the library's own plain weak symbols that the script hides.
    target_link_options(${target} PRIVATE
        "LINKER:--version-script=${KIVO_PACKAGE_DIR}/kivo_module.map"
        "LINKER:--exclude-libs,ALL")
    # Everything resolved at link time (not with the sanitizers: clang leaves their runtime
    # to the executable).
    if(NOT KIVO_SANITIZE)
        target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endif()
    kivo_warnings(${target})

    install(TARGETS ${target}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES ${KIVO_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kivo)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/PROTOCOL.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # CMake package: Kivo::Module is the shared library with the public headers. It carries
    # no link interface: the module's own dependencies are the library's, not the host's.
    set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KivoModule)
    set(KIVO_LIBRARY_FILE libkivo_module.so.${PROJECT_VERSION})
    set(KIVO_LIBRARY_SONAME libkivo_module.so.${PROJECT_VERSION_MAJOR})
    configure_package_config_file(${KIVO_PACKAGE_DIR}/KivoModuleConfig.cmake.in
        ${CMAKE_CURRENT_BINARY_DIR}/KivoModuleConfig.cmake
        INSTALL_DESTINATION ${cmake_dir}
        PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
    write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KivoModuleConfigVersion.cmake
        VERSION ${PROJECT_VERSION}
        COMPATIBILITY SameMajorVersion)
    install(FILES
        ${CMAKE_CURRENT_BINARY_DIR}/KivoModuleConfig.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/KivoModuleConfigVersion.cmake
        DESTINATION ${cmake_dir})

    # pkg-config, relocatable: the prefix is found from the .pc file's own folder.
    set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
    file(RELATIVE_PATH KIVO_PC_PREFIX_FROM_PCFILEDIR /_/${pc_dir} /_)
    string(REGEX REPLACE "/$" "" KIVO_PC_PREFIX_FROM_PCFILEDIR "${KIVO_PC_PREFIX_FROM_PCFILEDIR}")
    configure_file(${KIVO_PACKAGE_DIR}/kivo_module.pc.in
        ${CMAKE_CURRENT_BINARY_DIR}/kivo_module.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kivo_module.pc DESTINATION ${pc_dir})
endfunction()
