# Read by cpack for each package it makes: chooses between the full package
# (the default), the command-line tool alone (-D ZELMORA_PACKAGE=convert),
# and the library's packages (-D ZELMORA_PACKAGE=lib, dev or python).
# Without the desktop program in the build, the full package cannot be made.

set(cli_description [=[
zelmora-convert converts text files written in legacy Arabic DOS and Mac-era
code pages (NAFITHA, SAKHR, ADOS, IBM, APTEC, ASMO406, AWORD) into the Windows
Arabic code page, Windows-1256, or into UTF-8, byte for byte. It reads files
or standard input, writes standard output, one joined file, or each copy next
to its file or into a folder, and never modifies its inputs.]=])

set(same_version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(library_description [=[
libzelmora converts text from legacy Arabic code pages (NAFITHA, SAKHR, ADOS,
IBM, APTEC, ASMO406, AWORD, and the standard ones) into Windows-1256 or UTF-8,
detects a sample's code page, and converts dBASE tables with their memo files,
through a small C interface.]=])

if(ZELMORA_PACKAGE STREQUAL "lib")
  # The shared library and its glibc iconv module.
  set(CPACK_COMPONENTS_ALL lib)
  set(CPACK_DEBIAN_PACKAGE_NAME libzelmora1)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${CMAKE_CURRENT_LIST_DIR}/libzelmora1/postinst ${CMAKE_CURRENT_LIST_DIR}/libzelmora1/postrm
      ${CMAKE_CURRENT_LIST_DIR}/libzelmora1/triggers)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${library_description}
.
This package holds the shared library and a glibc iconv module, so iconv(1)
and every program using glibc's iconv decode the seven vendor pages
(iconv -f NAFITHA -t UTF-8).")
elseif(ZELMORA_PACKAGE STREQUAL "dev")
  set(CPACK_COMPONENTS_ALL dev)
  set(CPACK_DEBIAN_PACKAGE_NAME libzelmora-dev)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libzelmora1 (= ${same_version})")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${library_description}
.
This package holds the header zelmora.h, the link name and the pkg-config
file (pkg-config --cflags --libs zelmora).")
elseif(ZELMORA_PACKAGE STREQUAL "python")
  set(CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PACKAGE_NAME python3-zelmora)
  set(CPACK_DEBIAN_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, libzelmora1 (= ${same_version})")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${library_description}
.
This package holds the Python 3 module zelmora: codecs for the vendor pages
(b.decode(\"nafitha\"), open(path, encoding=\"nafitha\")), zelmora.detect and
zelmora.convert_table.")
elseif(ZELMORA_PACKAGE STREQUAL "convert" OR NOT CPACK_ZELMORA_HAS_GUI)
  set(CPACK_COMPONENTS_ALL convert)
  set(CPACK_DEBIAN_PACKAGE_NAME zelmora-convert)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${cli_description}
.
This package holds the command-line tool alone, without Qt; the package
zelmora holds it too, with the desktop program.")
  # Either package replaces the other: they install the same files.
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS zelmora)
  set(CPACK_DEBIAN_PACKAGE_REPLACES zelmora)
else()
  # Every component the build installs but the library's packages.
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL lib dev python)
  set(CPACK_DEBIAN_PACKAGE_NAME zelmora)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelmora rescues Arabic text written in legacy code pages. Open or drop a
file in the desktop program, pick its code page and read the converted text
at once; Save As writes the converted copy of the whole file. The interface
is in English or, mirrored, in Arabic.
.
${cli_description}")
  # Qt loads its X11/Wayland plugins at run time, so they are not found
  # among the program's libraries.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-noto-core")
  set(CPACK_DEBIAN_PACKAGE_PROVIDES zelmora-convert)
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS zelmora-convert)
  set(CPACK_DEBIAN_PACKAGE_REPLACES zelmora-convert)
endif()
